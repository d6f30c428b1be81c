#pragma once

#include "model/data_table.h"
#include "reports/grid_cells.h"

#include <QAbstractTableModel>

namespace driftscope {

// A Qt model over one in-memory table: one column per field, one row per row of the active
// order, cells read in place when a view asks (nothing is copied). The table's announcements
// become inserted rows (one row appended at the end) or resets (anything else).
class TTableModel final : public QAbstractTableModel, private ITableObserver {
    Q_OBJECT

public:
    explicit TTableModel(TDataTable* table, QObject* parent = nullptr);
    ~TTableModel() override;
    TTableModel(const TTableModel&) = delete;
    TTableModel& operator=(const TTableModel&) = delete;

    // None detaches the model (the table is about to go).
    void SetTable(TDataTable* table);
    TDataTable* Table() const { return table_; }
    // Rows are being replaced (a collection, a load): nothing may be read now.
    bool Replacing() const { return depth_ > 0 && !inserting_; }
    // Whether the row's file is missing, learnt once per row while the rows stay.
    bool FileMissing(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // After a reset in which the fields changed.
    void fieldsChanged();

private:
    void TableChanging(const TDataTable& table, TTableChange change, int appended) override;
    void TableChanged(const TDataTable& table, TTableChange change) override;
    void Snapshot();
    bool Readable(int row, int column) const;

    TDataTable* table_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    int depth_ = 0; // announcements not yet closed by their change
    bool inserting_ = false;
    bool fieldsChanging_ = false;
    TFileExistenceCache files_;
};

} // namespace driftscope
