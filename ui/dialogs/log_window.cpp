/*
 * Shows the run's application log in a data grid under a header and a sub-header naming the run
 * log file, with mail, Copy and Close below. ShowLog activates the log's grid layout set for the
 * window's whole life, and done stores the grid layout while that set is still active. GridText
 * turns the grid's current columns into TAB-delimited text for both Copy and SendMail.
 */
#include "ui/dialogs/log_window.h"

#include "base/application_log.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/services.h"
#include "reports/grid_layouts.h"
#include "reports/text_writer.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QLabel>

namespace driftscope {

namespace {

constexpr const char* kLogLayoutSet = "Driftscope.log";

} // namespace

TfrmApplicationLog::TfrmApplicationLog(TApplicationLog& log, QWidget* parent)
    : QDialog(parent), log_(log) {
    setObjectName("frmApplicationLog");
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TDialogParts::Header(this, " Log", nullptr, &header_));
    auto* sub = new QFrame(this);
    sub->setObjectName("pnlSubHeader");
    TQtTheme::SetTag(sub, prSubHeader);
    auto* subLayout = new QHBoxLayout(sub);
    subLayout->setContentsMargins(0, 2, 0, 2);
    subLayout->setSpacing(0);
    subHeader_ = new QLabel(QString::fromStdString(" " + log.RunLogFileName().string()), sub);
    subHeader_->setObjectName("lblSubHeader");
    subLayout->addWidget(subHeader_);
    layout->addWidget(sub);

    grid_ = new TDataGrid("grdLog", 2, this);
    grid_->SetTable(&log.Table());
    grid_->Configure("", TGridLayouts::GridLayoutSet());
    layout->addWidget(grid_, 1);

    QFrame* bar = TDialogParts::CommandBar(this);
    TDialogParts::MailButton(bar, "   e-mail:", [this] { SendMail(); });
    // Close, then Copy, at the right end.
    TDialogParts::Button(bar, "Copy", true, [this] { Copy(); });
    TDialogParts::Button(bar, "Close", true, [this] { accept(); });
    layout->addWidget(bar);
    TQtTheme::ApplyTheme(this);
    // The first row is selected only when there is one; an empty log leaves the grid without a
    // selection.
    if (grid_->model()->rowCount() > 0) {
        grid_->selectRow(0);
    }
}

void TfrmApplicationLog::done(int result) {
    // The layout goes into the set in use, which is still the log's.
    grid_->StoreLayout();
    QDialog::done(result);
}

std::string TfrmApplicationLog::GridText() const {
    std::vector<TGridColumn> columns;
    for (const TColumnLayout& c : grid_->Columns()) {
        // Each column the grid shows now, in its current order and with its title and visibility,
        // is mapped back to its table field, so the text follows the user's arrangement of the
        // grid.
        columns.push_back({log_.Table().FindField(c.field), c.title, c.visible});
    }
    TLines lines;
    TTextWriter::WriteGridText(lines, TGridView(&log_.Table(), "grdLog", 2, true, columns), nullptr,
                               nullptr, '\t', true);
    return TDiagnostics::JoinLines(lines);
}

void TfrmApplicationLog::Copy() {
    QApplication::clipboard()->setText(QString::fromStdString(GridText()));
}

void TfrmApplicationLog::SendMail() {
    const std::string caption = header_->text().toStdString();
    // The mail subject uses this heading without its first and last characters.
    const std::string heading = TDiagnostics::Heading(caption);
    // The body's first heading drops the caption's leading space, and a blank line separates the
    // grid text from the application information.
    std::vector<std::string> lines{TDiagnostics::Heading(caption.substr(1)), GridText(), ""};
    TDiagnostics::AppendApplicationInformation(lines);
    lines.emplace_back();
    TDiagnostics::AppendSystemInformation(lines);
    lines.emplace_back();
    TDiagnostics::AppendMemoryInformation(lines);
    TDiagnostics::AppendCommentsSection(lines);
    // The subject keeps the caption's leading space: "Driftscope: LOG".
    TDesktop::SendMail(Services().title + ":" + heading.substr(1, heading.size() - 2),
                       TDiagnostics::JoinLines(lines), {}, TMaker::kSupportAddress);
}

void TfrmApplicationLog::ShowLog(QWidget* parent) {
    TApplicationLog* log = Services().log;
    // Without a log service there is nothing to show, so no window opens.
    if (log == nullptr) {
        return;
    }
    // Declared before the try so that it outlives the window, whose done stores its layout into
    // this set; the previous set returns when ShowLog ends, also after an error.
    TGridLayoutSetScope set(kLogLayoutSet);
    try {
        TfrmApplicationLog window(*log, parent);
        window.exec();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
