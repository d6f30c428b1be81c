/*
 * Shows a modal, always-on-top error window for one error report: the message in a wrapping,
 * read-only memo, the exception class and address in read-only fields, and a bar with the mail
 * button, Copy To Clipboard, Ignore and Exit. Escape and any close request land in reject, which
 * accepts, so they act like Ignore. Exit sets a file-level flag that ExitRequested reports and
 * ends the application's event loops. ShowException may hand itself to a shown progress window;
 * otherwise it clears override cursors and runs the window.
 */
#include "ui/dialogs/exception_window.h"

#include "base/application_log.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/maker.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "platform/file_paths.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/panel_button.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>

namespace driftscope {

namespace {

// Set only by Exit and never reset, so after one Exit every later ExitRequested call answers true.
bool exitRequested = false;

} // namespace

TfrmException::TfrmException(const TErrorReport& report, QWidget* parent)
    : QDialog(parent), report_(report) {
    setObjectName("frmException");
    // CustomizeWindowHint with only the title hint gives a title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(442, 248);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QIcon icon = TDialogParts::KindIcon(TMsgKind::Error);
    QLabel* caption = nullptr;
    layout->addWidget(TDialogParts::Header(this, "Error", &icon, &caption));

    auto* area = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(8, 8, 8, 8);
    memo_ = new QPlainTextEdit(area);
    memo_->setObjectName("memMessage");
    memo_->setReadOnly(true);
    // Error texts name long paths and keys: they wrap at the memo's width (anywhere when a
    // word has no place to break) and scroll down, never off to the side.
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Line breaks are normalised from CR LF to LF before display.
    memo_->setPlainText(QString::fromStdString(report.message).replace("\r\n", "\n"));
    areaLayout->addWidget(memo_, 1);
    auto* fields = new QFormLayout;
    class_ = new QLineEdit(QString::fromStdString(report.className), area);
    class_->setObjectName("edtClass");
    class_->setReadOnly(true);
    address_ = new QLineEdit(QString::fromStdString(report.address), area);
    address_->setObjectName("edtAddress");
    address_->setReadOnly(true);
    fields->addRow("Exception Class:", class_);
    fields->addRow("Address:", address_);
    areaLayout->addLayout(fields);
    layout->addWidget(area, 1);

    QFrame* bar = TDialogParts::CommandBar(this);
    layout->addWidget(bar);
    TDialogParts::MailButton(bar, "e-mail:", [this] { SendReport(); });
    // Each goes to the left of those already there: Copy To Clipboard, Ignore, Exit.
    commands_[2] = TDialogParts::Button(bar, "Exit", true, [this] {
        // The flag is set before accept, so it is already true when exec returns.
        exitRequested = true;
        accept();
        // Every loop ends, without the questions a closing window would ask.
        QCoreApplication::exit(0);
    });
    commands_[1] = TDialogParts::Button(bar, "Ignore", true, [this] { accept(); });
    commands_[0] = TDialogParts::Button(bar, "Copy To Clipboard", true, [this] {
        QApplication::clipboard()->setText(
            QString::fromStdString(TDiagnostics::ErrorReportText(report_)));
    });
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(caption);
    // Keyboard focus starts on Ignore, the harmless middle command.
    commands_[1]->setFocus(Qt::OtherFocusReason);
}

// Escape or a close request would otherwise reject; here they end the dialog as accepted, the same
// as Ignore.
void TfrmException::reject() {
    accept();
}

void TfrmException::SendReport() {
    std::vector<std::string> attachments;
    const TServices& services = Services();
    if (services.log != nullptr) {
        // The copy goes to the temp folder as the services title plus "Log.xml", so a title "App"
        // gives AppLog.xml; it is attached only when SaveCopy succeeds, and without a log the mail
        // has no attachments.
        const std::string copy = TFilePaths::ToText(
            TFilePaths::ToPath(TSystemLocations::TempFolder()) / (services.title + "Log.xml"));
        if (services.log->SaveCopy(copy)) {
            attachments.push_back(copy);
        }
    }
    TDesktop::SendMail(TDiagnostics::ErrorMailSubject(), TDiagnostics::ErrorReportText(report_),
                       attachments, TMaker::kSupportAddress);
}

void TfrmException::ShowException(const TErrorReport& report) {
    // When HoldWhileShown answers true it has taken the lambda, which holds its own copy of the
    // report and calls ShowException again; nothing is shown now.
    if (TfrmProgress::HoldWhileShown([report] { ShowException(report); })) {
        return;
    }
    // Override cursors stack, so every one is popped; otherwise a busy cursor could stay over the
    // error window.
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    // The active window, possibly null, becomes the parent; with null the error window is
    // top-level.
    TfrmException window(report, QApplication::activeWindow());
    QApplication::beep();
    window.exec();
}

bool TfrmException::ExitRequested() {
    return exitRequested;
}

} // namespace driftscope
