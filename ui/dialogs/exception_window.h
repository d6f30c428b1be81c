#pragma once

#include "base/user_interface.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace driftscope {

class TPanelButton;

// The error window behind the central error handler: the message, the error's class and
// address, and the commands Copy To Clipboard, Ignore and Exit, with the mail of the report
// and a copy of the log to the maker.
class TfrmException final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmException(const TErrorReport& report, QWidget* parent = nullptr);

    // Shows the error modally.
    static void ShowException(const TErrorReport& report);
    // Whether the user chose Exit: the program ends once control returns to its loop (or
    // before the loop starts).
    static bool ExitRequested();

    QPlainTextEdit* Memo() const { return memo_; }
    QLineEdit* ClassField() const { return class_; }
    QLineEdit* AddressField() const { return address_; }
    // Copy To Clipboard, Ignore, Exit, from left to right.
    TPanelButton* Command(int index) const { return commands_[index]; }
    // Sends the mail: the report, and the log's copy when it could be saved.
    void SendReport();

public slots:
    // Escape ignores the error.
    void reject() override;

private:
    TErrorReport report_;
    QPlainTextEdit* memo_ = nullptr;
    QLineEdit* class_ = nullptr;
    QLineEdit* address_ = nullptr;
    TPanelButton* commands_[3] = {};
};

} // namespace driftscope
