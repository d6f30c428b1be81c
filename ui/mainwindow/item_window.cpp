/*
 * Builds the row details dialog: a small header with an optional icon and the title, a grid
 * showing the caller's name/value table, and a command bar with Copy To Clipboard and Close. The
 * grid reads the details table through a stored reference, so the table must outlive the dialog.
 * CopyToClipboard writes that same table as text lines through TTextWriter and joins them for the
 * clipboard.
 */
#include "ui/mainwindow/item_window.h"

#include "base/options.h"
#include "base/services.h"
#include "reports/text_writer.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>

namespace driftscope {

TfrmItem::TfrmItem(QWidget* parent, const QString& title, const QPixmap& icon, TDataTable& details,
                   int role)
    : QDialog(parent), details_(details) {
    setObjectName("frmItem");
    // Only the window title is trimmed; the header label below keeps the text exactly as passed.
    setWindowTitle(title.trimmed());
    resize(502, 250);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = TDialogParts::SmallHeader(this);
    // The static_cast does not check anything, so SmallHeader's frame must carry a horizontal box
    // layout.
    auto* headerRow = static_cast<QHBoxLayout*>(header->layout());
    // A null pixmap adds no icon label, so the title label opens the header row.
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(header);
        iconLabel->setObjectName("imgItem");
        iconLabel->setPixmap(icon);
        headerRow->addWidget(iconLabel);
    }
    title_ = new QLabel(title, header);
    title_->setObjectName("lblTitle");
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    layout->addWidget(header);

    // CopyToClipboard builds its grid view under the same name "dbGridItem", so the two must
    // change together.
    grid_ = new TDataGrid("dbGridItem", role, this);
    grid_->SetTable(&details_);
    grid_->Configure("", "");
    // Stretch 1 gives the grid all the height left over by the header and the command bar.
    layout->addWidget(grid_, 1);

    QFrame* bar = TDialogParts::SmallCommandBar(this);
    auto* copy = new QAction("Copy To Clipboard", this);
    copy->setObjectName("actCopyToClipboard");
    connect(copy, &QAction::triggered, this, [this] { CopyToClipboard(); });
    auto* close = new QAction("Close", this);
    close->setObjectName("actClose");
    connect(close, &QAction::triggered, this, &QDialog::accept);
    // Right-aligned buttons go to the left of those already there: Close first.
    AddCommandButton(bar, close, TButtonAlignment::Right);
    AddCommandButton(bar, copy, TButtonAlignment::Right);
    layout->addWidget(bar);
    TQtTheme::ApplyTheme(this);
}

void TfrmItem::CopyToClipboard() {
    TLines lines;
    // With no options service the tab character is the delimiter.
    const char delimiter =
        Services().options != nullptr ? Services().options->outputDelimiter : '\t';
    TTextWriter::WriteGridText(lines, TGridView(&details_, "dbGridItem", grid_->Tag(), false),
                               nullptr, nullptr, delimiter, false);
    QString text;
    // Lines are joined with CRLF and no separator follows the last line: three lines give two
    // separators.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += QString::fromStdString(lines[i]);
        if (i + 1 < lines.size()) {
            text += "\r\n";
        }
    }
    QApplication::clipboard()->setText(text);
}

} // namespace driftscope
