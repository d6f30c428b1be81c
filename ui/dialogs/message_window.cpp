/*
 * Builds and runs the modal message window for a request: a kind header, a read-only memo with the
 * text, a check strip for numbered prompts, and a command bar with mail, Copy and the answers. The
 * window sizes itself to the text, measured the way the memo wraps it. Execute either holds an
 * OK-only notice while a progress window is shown or shows the window with a beep and turns its
 * exit code and check box into the answer.
 */
#include "ui/dialogs/message_window.h"

#include "actions/launch_manager.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/maker.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/panel_button.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>

namespace driftscope {

namespace {

// The lines a text takes when wrapped at a width in a font, as the memo wraps it.
int WrappedLineCount(const QString& text, const QFont& font, int width) {
    // Text is split at line feeds and a trailing carriage return is dropped, so CR-LF text counts
    // as the memo shows it; an empty paragraph still counts as one line, so "a\n\nb" at any width
    // that fits each letter gives 3.
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line = paragraph;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        QTextLayout layout(line, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        lines += std::max(count, 1);
    }
    return std::max(lines, 1);
}

int ScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size().height() : 0;
}

const char* AnswerCaption(int result) {
    switch (result) {
    case mrYes:
        return "Yes";
    case mrNo:
        return "No";
    case mrOk:
        return "OK";
    // Any result other than Yes, No or OK is captioned Cancel.
    default:
        return "Cancel";
    }
}

} // namespace

TfrmMessage::TfrmMessage(const TMessageRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName("frmMessage");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QIcon icon = TDialogParts::KindIcon(request.kind);
    layout->addWidget(
        TDialogParts::Header(this, TMessageLayout::HeaderText(request.kind), &icon, &header_));

    auto* area = new QFrame(this);
    area->setObjectName("pnlMessage");
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(TMessageLayout::kBorder, TMessageLayout::kBorder,
                                   TMessageLayout::kBorder, TMessageLayout::kBorder);
    areaLayout->setSpacing(0);
    memo_ = new QPlainTextEdit(area);
    memo_->setObjectName("memMessage");
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->document()->setDocumentMargin(0);
    // CR-LF becomes LF, so the memo shows no stray carriage returns and holds the same text that
    // WrappedLineCount measures.
    memo_->setPlainText(QString::fromStdString(request.text).replace("\r\n", "\n"));
    areaLayout->addWidget(memo_, 1);
    auto* strip = new QFrame(area);
    strip->setObjectName("pnlCheck");
    strip->setFixedHeight(TMessageLayout::kCheckStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    check_ = new QCheckBox("Do not show this message again", strip);
    stripLayout->addWidget(check_);
    // The strip shows only for a numbered prompt; promptNumber 0 means there is nothing to
    // remember.
    strip->setVisible(request.promptNumber != 0);
    areaLayout->addWidget(strip);
    layout->addWidget(area, 1);

    QFrame* bar = TDialogParts::CommandBar(this);
    layout->addWidget(bar);
    // Only an error is worth a mail to support; a notice or a question is not.
    if (request.kind == TMsgKind::Error) {
        // The lambda reads request_, the window's own copy, so it still works after the caller's
        // request has gone.
        TDialogParts::MailButton(bar, "email:", [this] {
            TDesktop::SendMail(TDiagnostics::MessageMailSubject(request_.kind),
                               TDiagnostics::MessageMailBody(request_.text, request_.kind), {},
                               TMaker::kSupportAddress);
        });
    }
    copy_ = TDialogParts::Button(
        bar, "Copy", false,
        [this] { QApplication::clipboard()->setText(QString::fromStdString(request_.text)); },
        "Copy to clipboard");
    // Each answer goes to the left of those already there: Yes, No, OK, Cancel.
    const std::vector<int> results = TMessageLayout::ButtonResults(request.buttons);
    TPanelButton* defaultButton = nullptr;
    // Walking the results backwards while inserting each button at the front leaves answers_ in
    // the same order as results.
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        const int result = *it;
        TPanelButton* button = TDialogParts::Button(bar, AnswerCaption(result), true,
                                                    [this, result] { done(result); });
        answers_.insert(answers_.begin(), button);
        // When defaultResult matches none of the answers, no button takes the focus.
        if (result == request.defaultResult) {
            defaultButton = button;
        }
    }

    TQtTheme::ApplyTheme(this);
    TQtTheme::SetColors(area, Services().Theme().currentViewColor,
                        Services().Theme().currentViewFontColor);
    TDialogParts::HeaderFont(header_);
    SizeToText(ScreenHeight());
    // Enter answers with the default.
    if (defaultButton != nullptr) {
        defaultButton->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmMessage::SizeToText(int screenHeight) {
    const int width = TMessageLayout::kClientWidth - 2 * TMessageLayout::kBorder;
    // A first count at full width decides whether a scroll bar is needed; only text longer than
    // one line gets one, and is then counted again at the narrower width.
    lines_ = WrappedLineCount(memo_->toPlainText(), memo_->font(), width);
    if (lines_ > 1) {
        // The scroll bar takes its width from the text.
        lines_ = WrappedLineCount(memo_->toPlainText(), memo_->font(),
                                  width - memo_->verticalScrollBar()->sizeHint().width());
    }
    // One line shows no scroll bars; several lines always show the vertical one, so the narrower
    // width measured above stays true.
    memo_->setVerticalScrollBarPolicy(lines_ > 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lineHeight = QFontMetrics(memo_->font()).height();
    // The width is fixed; the height comes from the line count, the line height, whether the check
    // strip shows, and the screen height.
    setFixedSize(
        TMessageLayout::kClientWidth,
        TMessageLayout::ClientHeight(lines_, lineHeight, request_.promptNumber != 0, screenHeight));
}

void TfrmMessage::reject() {
    // Without Cancel among the buttons, Escape and other rejects do nothing, so the window closes
    // only through an answer.
    if ((request_.buttons & mbCancel) != 0) {
        done(mrCancel);
    }
}

void TfrmMessage::keyPressEvent(QKeyEvent* event) {
    // F1 opens the request's help topic and is not passed on to the dialog.
    if (event->key() == Qt::Key_F1) {
        TLaunchManager::OpenHelp(request_.helpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

TMessageAnswer TfrmMessage::Execute(const TMessageRequest& request) {
    // A notice with OK alone and nothing to remember has one answer: it can wait until
    // the progress window has gone.
    if (request.promptNumber == 0 &&
        TMessageLayout::ButtonResults(request.buttons) == std::vector<int>{mrOk} &&
        TfrmProgress::HoldWhileShown([request] { Execute(request); })) {
        return {mrOk, false};
    }
    TfrmMessage window(request, QApplication::activeWindow());
    QApplication::beep();
    const int result = window.exec();
    // A window closed by other means than its answers gives the default.
    return {result >= mrOk ? result : request.defaultResult, window.check_->isChecked()};
}

} // namespace driftscope
