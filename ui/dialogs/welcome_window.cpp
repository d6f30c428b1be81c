/*
 * Builds the welcome dialog: a header, a browser that shows the shipped welcome page or a note
 * naming the missing path, and a command bar with the "Show on startup" box and Close. Each toggle
 * of the box writes its state to the in-memory options and to the saved configuration.
 * OfferBaselineWizard can later add a second button to the same bar. Choosing that button records
 * the choice and closes the dialog, so the caller reads BaselineWizardChosen only after the dialog
 * ends.
 */
#include "ui/dialogs/welcome_window.h"

#include "actions/launch_manager.h"
#include "base/configuration.h"
#include "base/options.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/panel_button.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>

namespace driftscope {

// The page is looked up from the folder that holds the running program file.
QString TfrmWelcome::PagePath() {
    return QString::fromStdString(TLaunchManager::ShippedPagePath(
        TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path()), "welcome.html"));
}

TfrmWelcome::TfrmWelcome(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWelcome");
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* caption = nullptr;
    layout->addWidget(TDialogParts::Header(this, " Welcome", nullptr, &caption));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("brwWelcome");
    // Links between the local pages stay inside; others open with the desktop.
    browser_->setOpenExternalLinks(true);
    const QString page = PagePath();
    // If the page is missing, the browser shows a plain-text note with the path it looked for, not
    // an empty view.
    if (QFileInfo::exists(page)) {
        browser_->setSource(QUrl::fromLocalFile(page));
    } else {
        browser_->setPlainText("The welcome pages were not found: " + page);
    }
    layout->addWidget(browser_, 1);
    QFrame* bar = TDialogParts::CommandBar(this);
    bar_ = bar;
    show_ = new QCheckBox("Show on startup", bar);
    show_->setObjectName("chkShowOnStartup");
    const TApplicationOptions* options = Services().options;
    // When no options are loaded, the box starts checked.
    show_->setChecked(options == nullptr || options->showWelcome);
    // Index 0 puts the box ahead of the bar's existing contents.
    static_cast<QBoxLayout*>(bar->layout())->insertWidget(0, show_);
    connect(show_, &QCheckBox::toggled, this, [](bool checked) {
        if (Services().options != nullptr) {
            Services().options->showWelcome = checked;
        }
        TConfiguration::SaveShowWelcome(checked);
    });
    TDialogParts::Button(bar, "Close", true, [this] { accept(); });
    layout->addWidget(bar);
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(caption);
}

void TfrmWelcome::OfferBaselineWizard(const std::string& offer) {
    // A second offer is ignored, so the bar never gets two wizard buttons.
    if (wizard_ != nullptr) {
        return;
    }
    wizard_ = TDialogParts::Button(bar_, "Baseline Wizard...", true, [this] {
        wizardChosen_ = true;
        accept();
    });
    // CRLF line ends in the offer's text become "\n" in the tooltip.
    wizard_->setToolTip(QString::fromStdString(offer).replace("\r\n", "\n"));
}

} // namespace driftscope
