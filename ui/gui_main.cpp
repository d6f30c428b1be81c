/*
 * Supplies the Qt side of start-up: a user-interface object that owns the QApplication, the Qt
 * user interface and the instance server, plus the splash factory and RunInteractive.
 * RunInteractive builds the main window on the stack and attaches the window and wizard commands.
 * It hands the window to the instance server only when the interface is the Qt one, queues the
 * after-show work, and then runs the event loop until the application quits.
 */
#include "app/entry.h"
#include "app/main_model.h"
#include "app/startup.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/services.h"
#include "ui/application/instance_server.h"
#include "ui/application/user_interface.h"
#include "ui/application/window_commands.h"
#include "ui/dialogs/exception_window.h"
#include "ui/dialogs/splash_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/wizards/wizard_commands.h"

#include <QApplication>
#include <QTimer>

namespace driftscope {
namespace {

// The Qt face of the user-interaction port with the application object it needs, and the
// ear of the running instance.
class TApplicationInterface final : public IUserInterface {
public:
    // argc is taken by reference because QApplication keeps a reference to it for as long as the
    // application lives.
    TApplicationInterface(int& argc, char** argv) : app_(argc, argv) {
        QApplication::setApplicationName("Driftscope");
    }
    // This and the calls below forward unchanged to the Qt user interface.
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return ui_.ShowMessage(request);
    }
    void ShowError(const TErrorReport& report) override { ui_.ShowError(report); }
    void ProcessEvents() override { ui_.ProcessEvents(); }
    bool ScreenSize(int& width, int& height) const override {
        return ui_.ScreenSize(width, height);
    }
    std::string SelectFolder(const std::string& initialFolder) override {
        return ui_.SelectFolder(initialFolder);
    }
    TTextExtent TextExtent(const TFont& font, const std::string& text) const override {
        return ui_.TextExtent(font, text);
    }
    bool IsApplicationMinimized() const override { return ui_.IsApplicationMinimized(); }
    void WhenEnded(std::unique_ptr<IStartedProgram> program,
                   std::function<void(int)> ended) override {
        ui_.WhenEnded(std::move(program), std::move(ended));
    }
    TInstanceServer& Server() { return server_; }

private:
    // Members are built in declaration order, so the QApplication exists before the Qt interface
    // and the server are constructed, and it is destroyed after them.
    QApplication app_;
    TQtUserInterface ui_;
    TInstanceServer server_;
};

} // namespace

std::unique_ptr<IUserInterface> CreateInteractiveUserInterface(int& argc, char** argv) {
    return std::make_unique<TApplicationInterface>(argc, argv);
}

std::unique_ptr<IStartupSplash> CreateStartupSplash() {
    return std::make_unique<TfrmSplash>();
}

void HandOverToRunningInstance() {
    TInstanceServer::Notify();
}

int RunInteractive(IUserInterface& ui, TMainModel& model) {
    // If the exception window has asked to quit, no main window is built and 0 is returned.
    if (TfrmException::ExitRequested()) {
        return 0;
    }
    TfrmMain window(model);
    TWindowCommands::Attach(window);
    TWizardCommands::Attach(window);
    window.show();
    // Only the Qt interface carries an instance server; any other IUserInterface skips this step.
    if (auto* application = dynamic_cast<TApplicationInterface*>(&ui)) {
        application->Server().SetWindow(&window);
    }
    // What follows the first show runs once the window is on the screen.
    QTimer::singleShot(
        0, &window, [&window] { TWindowCommands::AfterShow(window, TDateTimeUtilities::Now()); });
    // exec blocks until the event loop ends, and its result is returned to the caller; the stack
    // window lives until then.
    return QApplication::exec();
}

} // namespace driftscope
