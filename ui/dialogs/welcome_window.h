#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QTextBrowser;

namespace driftscope {

class TPanelButton;

// The welcome page shown after the main window first shows: the local pages of the shipped
// "help" folder, "Show on startup" (the "showWelcome" setting) and, on a start that would
// offer it, the baseline wizard.
class TfrmWelcome final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmWelcome(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }
    QCheckBox* ShowOnStartup() const { return show_; }
    // Puts the baseline wizard's offer on the page (a button whose tip is the offer's text),
    // so that a start shows one page, not this one and then a question.
    void OfferBaselineWizard(const std::string& offer);
    TPanelButton* BaselineWizardButton() const { return wizard_; }
    bool BaselineWizardChosen() const { return wizardChosen_; }
    // The first page: the shipped help/welcome.html (beside the program or installed).
    static QString PagePath();

private:
    QTextBrowser* browser_ = nullptr;
    QCheckBox* show_ = nullptr;
    QFrame* bar_ = nullptr;
    TPanelButton* wizard_ = nullptr;
    bool wizardChosen_ = false;
};

} // namespace driftscope
