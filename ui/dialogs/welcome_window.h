#pragma once

#include <QDialog>

class QCheckBox;
class QTextBrowser;

namespace driftscope {

// The welcome page shown after the main window first shows: the local pages of the shipped
// "help" folder, and "Show on startup" (the "showWelcome" setting).
class TfrmWelcome final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmWelcome(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }
    QCheckBox* ShowOnStartup() const { return show_; }
    // The first page: the shipped help/welcome.html (beside the program or installed).
    static QString PagePath();

private:
    QTextBrowser* browser_ = nullptr;
    QCheckBox* show_ = nullptr;
};

} // namespace driftscope
