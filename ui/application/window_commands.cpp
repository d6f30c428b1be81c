/*
 * Connects the main window's Log and update-check commands, and runs the start-up steps that
 * follow the window's first show. Attach must run before those commands are used. AfterShow reads
 * the options from Services and catches every failure, so no error from the welcome page, the
 * wizard or the update check reaches its caller.
 */
#include "ui/application/window_commands.h"

#include "actions/launch_manager.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/services.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/welcome_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/wizards/wizard_commands.h"
#include "update/update_check.h"

namespace driftscope {

void TWindowCommands::Attach(TfrmMain& window) {
    // The lambdas hold the window by reference.
    window.Connect(TCommand::Log, [&window] { TfrmApplicationLog::ShowLog(&window); });
    window.Connect(TCommand::CheckForUpdate, [&window] { CheckForUpdate(window, false); });
}

void TWindowCommands::AfterShow(TfrmMain& window, TDateTime now) {
    try {
        const TApplicationOptions* options = Services().options;
        // Without loaded options there is no welcome page, no wizard offer and no update check.
        if (options == nullptr) {
            return;
        }
        if (options->showWelcome) {
            TfrmWelcome welcome(&window);
            // An empty string means no offer; the welcome page is shown even then.
            if (const std::string offer = TWizardCommands::BaselineWizardOffer(window, now);
                !offer.empty()) {
                welcome.OfferBaselineWizard(offer);
            }
            welcome.exec();
            if (welcome.BaselineWizardChosen()) {
                // The wizard runs only after the welcome page has closed.
                TWizardCommands::BaselineWizard(window);
            }
        } else {
            TWizardCommands::OfferBaselineWizard(window, now);
        }
        if (options->checkForUpdate) {
            // The update check comes last and runs silently.
            CheckForUpdate(window, true);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TWindowCommands::CheckForUpdate(TfrmMain& window, bool silent) {
    // The progress window shows only around the download, not behind the question.
    if (!TUpdateCheck::MayProceed(silent)) {
        return;
    }
    std::string version;
    // The task writes into these locals by reference, so Run must have finished it before it
    // returns. The answer starts as Failed.
    TUpdateAnswer answer = TUpdateAnswer::Failed;
    TfrmProgress::Run(&window, true, [&](TProgress& progress) {
        answer = TUpdateCheck::AskServer(version, &progress, TUpdateServer::Configured());
    });
    if (TUpdateCheck::TellAnswer(answer, version, silent)) {
        // Only a true answer from TellAnswer opens the home page.
        TLaunchManager::OpenHomePage();
    }
}

} // namespace driftscope
