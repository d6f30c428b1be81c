/*
 * Presents one TDataTable to Qt views as a flat table, reading each cell from the table only when
 * a view asks for it. rows_ and columns_ hold the counts the views were last told. They change
 * only in Snapshot, which runs inside a reset or insert bracket. The table's
 * TableChanging/TableChanged callbacks nest through depth_: the outermost announcement opens the
 * Qt bracket and the matching last change closes it. While a replacement is open, Readable refuses
 * every cell.
 */
#include "ui/models/table_model.h"

namespace driftscope {

// Goes through SetTable, so observer registration and the first snapshot happen in one place.
TTableModel::TTableModel(TDataTable* table, QObject* parent) : QAbstractTableModel(parent) {
    SetTable(table);
}

// Deregistering stops the table from calling back into a destroyed model.
TTableModel::~TTableModel() {
    if (table_ != nullptr) {
        table_->RemoveObserver(this);
    }
}

// The reset brackets the swap so views drop indexes into the old table. depth_ and inserting_ are
// cleared because an open announcement from the old table will never get its closing change here.
// Passing nullptr leaves both counts at 0.
void TTableModel::SetTable(TDataTable* table) {
    beginResetModel();
    if (table_ != nullptr) {
        table_->RemoveObserver(this);
    }
    table_ = table;
    depth_ = 0;
    inserting_ = false;
    if (table_ != nullptr) {
        table_->AddObserver(this);
    }
    Snapshot();
    endResetModel();
    emit fieldsChanged();
}

void TTableModel::Snapshot() {
    // An inactive table shows its fields as headers but no rows.
    rows_ = table_ != nullptr && table_->Active() ? table_->RecordCount() : 0;
    columns_ = table_ != nullptr ? table_->FieldCount() : 0;
}

bool TTableModel::FileMissing(int row) {
    // Answers false while any announcement is open, so the cache is never asked about rows in
    // flux.
    return table_ != nullptr && depth_ == 0 && files_.Missing(*table_, row);
}

int TTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// Bounds are checked against both the snapshot counts and the live table. A cell that one of them
// no longer has reads as empty.
bool TTableModel::Readable(int row, int column) const {
    // While rows are replaced they may be half built: nothing is read. While one row is
    // appended the rows before it stay as they are.
    return table_ != nullptr && (depth_ == 0 || inserting_) && row >= 0 && row < rows_ &&
           row < table_->RecordCount() && column >= 0 && column < table_->FieldCount();
}

QVariant TTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Readable(index.row(), index.column())) {
        return {};
    }
    const int field = index.column();
    if (role == Qt::DisplayRole) {
        // Indexing by field relies on Readable having checked column < FieldCount.
        const TDataTable::TCell& cell = table_->CellsAt(index.row())[field];
        if (cell.IsNull()) {
            // A null cell shows as empty text, which is still data, unlike the invalid QVariant
            // returned for unreadable cells.
            return QString();
        }
        return QString::fromStdString(table_->CellText(field, cell));
    }
    if (role == Qt::TextAlignmentRole) {
        switch (table_->Field(field).alignment) {
        case TAlignment::Right:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case TAlignment::Center:
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        case TAlignment::Left:
            break;
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant TTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers come from field labels; other roles and orientations fall
    // back to Qt's default.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || table_ == nullptr ||
        section < 0 || section >= columns_ || section >= table_->FieldCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromStdString(table_->Field(section).Label());
}

// Only the outermost announcement opens a bracket; nested ones just widen fieldsChanging_. With
// rows_ 10, a Data change with appended 10 opens beginInsertRows(10, 10). An appended value of 5
// or -1, or any Structure change, opens a reset.
void TTableModel::TableChanging(const TDataTable&, TTableChange change, int appended) {
    if (depth_++ > 0) {
        fieldsChanging_ = fieldsChanging_ || change == TTableChange::Structure;
        return;
    }
    fieldsChanging_ = change == TTableChange::Structure;
    inserting_ = change == TTableChange::Data && appended >= 0 && appended == rows_;
    if (inserting_) {
        beginInsertRows(QModelIndex(), appended, appended);
    } else {
        beginResetModel();
    }
}

void TTableModel::TableChanged(const TDataTable&, TTableChange change) {
    // Cursor changes leave depth_ and the views untouched.
    if (change == TTableChange::Cursor) {
        return;
    }
    if (depth_ == 0) {
        // A change nobody announced: start over.
        beginResetModel();
        Snapshot();
        endResetModel();
        emit fieldsChanged();
        return;
    }
    fieldsChanging_ = fieldsChanging_ || change == TTableChange::Structure;
    // Inner closes only record structure changes; the outermost one ends the bracket.
    if (--depth_ > 0) {
        return;
    }
    // Keeping the old count lets a column change without a Structure announcement still emit
    // fieldsChanged.
    const int columns = columns_;
    Snapshot();
    // The append path ends with endInsertRows alone and emits no fieldsChanged.
    if (inserting_) {
        inserting_ = false;
        endInsertRows();
        return;
    }
    endResetModel();
    if (fieldsChanging_ || columns != columns_) {
        emit fieldsChanged();
    }
}

} // namespace driftscope
