#pragma once

#include "reports/grid_layouts.h"
#include "ui/application/theme.h"
#include "ui/models/table_model.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <string>
#include <vector>

namespace driftscope {

// A read-only grid over one table: whole rows selected, title clicks sort (with the drawn
// triangle) and store the layout, cells painted by the item-grid or report painter, the
// mouse wheel pages. Its tag is its theme role (0 current, 1 baseline, 2 neutral).
class TDataGrid final : public QTableView, public IThemedControl {
    Q_OBJECT

public:
    enum class TPainter { Item, Report };

    TDataGrid(const QString& name, int tag, QWidget* parent = nullptr,
              TPainter painter = TPainter::Item);

    void SetTable(TDataTable* table);
    TDataTable* Table() const { return model_->Table(); }
    TTableModel* TableModel() const { return model_; }
    int Tag() const { return tag_; }
    void SetMultiSelect(bool multi);
    // Column moves store the layout (the grids of general views).
    void SetStoresColumnMoves(bool stores) { storesMoves_ = stores; }
    void SetTitlesVisible(bool visible);
    // The first column shows the rows' icons whatever the grid's role (neutral grids of
    // item lists); current-data grids always do.
    void SetShowsIcons(bool shows) { showsIcons_ = shows; }
    bool ShowsIcons() const { return showsIcons_; }

    // Default columns, default order, stored layout of the set (see TGridLayouts).
    void Configure(const std::string& defaultSort, const std::string& setName);
    void StoreLayout();
    // The columns as shown: display order, widths, visibility.
    std::vector<TColumnLayout> Columns() const;
    const TGridSort& Sort() const { return sort_; }
    // Title click on a field: sorts and stores the layout.
    void SortByField(const std::string& field);
    // The view colours and fonts of the grid's role; rows follow the font's height.
    void ApplyThemeLook(const TTheme& theme, int parentTag) override;
    // The first shown column (icons go there).
    int FirstVisibleColumn() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyColumns(const std::vector<TColumnLayout>& columns);

    TTableModel* model_;
    int tag_;
    bool storesMoves_ = false;
    bool showsIcons_ = false;
    bool applying_ = false;
    std::string defaultSort_;
    std::vector<TColumnLayout> columns_; // what the layout lists, in any order
    TGridSort sort_;
};

// Switches the grid-layout set for as long as it lives (a window with grids of its own).
class TGridLayoutSetScope {
public:
    explicit TGridLayoutSetScope(const std::string& set)
        : previous_(TGridLayouts::GridLayoutSet()) {
        TGridLayouts::SetGridLayoutSet(set);
    }
    ~TGridLayoutSetScope() { TGridLayouts::SetGridLayoutSet(previous_); }
    TGridLayoutSetScope(const TGridLayoutSetScope&) = delete;
    TGridLayoutSetScope& operator=(const TGridLayoutSetScope&) = delete;

private:
    std::string previous_;
};

// The title row: the sorted column's triangle, a hand cursor over the titles.
class TGridHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit TGridHeader(TDataGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TDataGrid* grid_;
};

// The item-grid and report painters: the colours come from TGridCells.
class TCellPainter final : public QStyledItemDelegate {
    Q_OBJECT

public:
    TCellPainter(TDataGrid* grid, TDataGrid::TPainter painter);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TDataGrid* grid_;
    TDataGrid::TPainter painter_;
};

} // namespace driftscope
