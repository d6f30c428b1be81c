#pragma once

#include "model/data_table.h"

#include <QDialog>

class QLabel;

namespace driftscope {

class TDataGrid;

// The row details window: a header with the item's icon and title, the name/value grid in
// the source grid's role, and Copy To Clipboard and Close on its command bar.
class TfrmItem final : public QDialog {
    Q_OBJECT

public:
    // `details` holds the rows (name, value); `role` the grid's colours (current, baseline).
    TfrmItem(QWidget* parent, const QString& title, const QPixmap& icon, TDataTable& details,
             int role);

    TDataGrid* Grid() const { return grid_; }
    QLabel* TitleLabel() const { return title_; }
    // The details grid as text (the output delimiter, no titles), onto the clipboard.
    void CopyToClipboard();

private:
    TDataTable& details_;
    TDataGrid* grid_ = nullptr;
    QLabel* title_ = nullptr;
};

} // namespace driftscope
