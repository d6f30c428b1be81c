#pragma once

#include "base/user_interface.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace driftscope {

class TPanelButton;

// The message window: a header for the kind, the text, the "Do not show this message again"
// strip of a numbered prompt, and the command bar (the mail button of an error and Copy at the
// left, the requested answers at the right). It ends only through its answers.
class TfrmMessage final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMessage(const TMessageRequest& request, QWidget* parent = nullptr);

    // Shows the request modally and returns the answer with the check box's state.
    static TMessageAnswer Execute(const TMessageRequest& request);

    QLabel* Header() const { return header_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QCheckBox* CheckBox() const { return check_; }
    // The answer buttons from left to right.
    const std::vector<TPanelButton*>& AnswerButtons() const { return answers_; }
    TPanelButton* CopyButton() const { return copy_; }
    // The lines the text takes in the memo after wrapping.
    int WrappedLines() const { return lines_; }

public slots:
    // Escape answers Cancel where Cancel was offered; otherwise only the buttons end it.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SizeToText(int screenHeight);

    TMessageRequest request_;
    QLabel* header_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QCheckBox* check_ = nullptr;
    TPanelButton* copy_ = nullptr;
    std::vector<TPanelButton*> answers_;
    int lines_ = 1;
};

} // namespace driftscope
