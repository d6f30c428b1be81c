/*
 * A read-only table view over a TTableModel, with a header that draws a sort triangle and a
 * delegate that paints every cell from a theme look. The column layout (order, width, visibility)
 * lives in columns_. Configure fills columns_ and sort_ through TGridLayouts, and ApplyColumns
 * pushes them onto the header. Moved columns and sort clicks store the layout back. While
 * applying_ is set, the grid's own header moves and fields-changed signals are not taken as user
 * changes. The mouse wheel pages through rows instead of scrolling by lines.
 */
#include "ui/widgets/data_grid.h"

#include "base/exception_handler.h"
#include "base/services.h"
#include "ui/application/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace driftscope {

TDataGrid::TDataGrid(const QString& name, int tag, QWidget* parent, TPainter painter)
    : QTableView(parent), model_(new TTableModel(nullptr, this)), tag_(tag) {
    setObjectName(name);
    TQtTheme::SetTag(this, tag);
    setHorizontalHeader(new TGridHeader(this));
    setModel(model_);
    setItemDelegate(new TCellPainter(this, painter));
    // Rows cannot be edited, and one whole row is selected at a time until SetMultiSelect widens
    // it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Uniform row heights: a million rows cost nothing to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of one pixel lets the fixed row height follow a small font.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Row height is the font height plus 4, e.g. a 13-pixel font gives 17-pixel rows.
    // ApplyThemeLook repeats this for the theme font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // A click on a column sorts by that column's field, but only when the index names a field
        // of the table.
        if (Table() != nullptr && logical >= 0 && logical < Table()->FieldCount()) {
            SortByField(Table()->Field(logical).name);
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // moveSection inside ApplyColumns also raises sectionMoved; applying_ keeps those moves
        // from being stored as user layout.
        if (storesMoves_ && !applying_) {
            StoreLayout();
        }
    });
    // New fields (a loaded baseline, a new comparison) keep the grid's columns when they
    // have them all, and bring their default columns otherwise.
    connect(model_, &TTableModel::fieldsChanged, this, [this] {
        const TDataTable* table = Table();
        if (table == nullptr || applying_) {
            return;
        }
        // Example: columns_ lists name and size, and the table has name, size and date. The layout
        // fits and is kept, and ApplyColumns hides date as unlisted. If columns_ listed a field
        // the table lacks, the defaults would replace it.
        const bool fits =
            !columns_.empty() &&
            std::all_of(columns_.begin(), columns_.end(),
                        [table](const TColumnLayout& c) { return table->FindField(c.field) >= 0; });
        if (!fits) {
            columns_ = TGridLayouts::BuildDefaultColumns(*table);
        }
        ApplyColumns(columns_);
    });
}

void TDataGrid::SetTable(TDataTable* table) {
    model_->SetTable(table);
}

void TDataGrid::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void TDataGrid::SetTitlesVisible(bool visible) {
    horizontalHeader()->setVisible(visible);
}

void TDataGrid::ApplyThemeLook(const TTheme& theme, int) {
    // Baseline grids take the baseline colours and font; all other tags take the current-view
    // ones. A neutral grid builds its font with FaceOnly from its own font.
    const bool baseline = tag_ == gtBaseline;
    TQtTheme::SetColors(this, baseline ? theme.baselineViewColor : theme.currentViewColor,
                        baseline ? theme.baselineViewFontColor : theme.currentViewFontColor);
    const QFont font = tag_ == gtNeutral ? TQtTheme::FaceOnly(this->font(), theme.currentViewFont)
                                         : TQtTheme::Font(baseline ? theme.baselineViewFont
                                                                   : theme.currentViewFont);
    setFont(font);
    horizontalHeader()->setFont(font);
    // Rows are resized to the new font so text is not clipped.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

void TDataGrid::Configure(const std::string& defaultSort, const std::string& setName) {
    TDataTable* table = Table();
    if (table == nullptr) {
        return;
    }
    defaultSort_ = defaultSort;
    // Any fieldsChanged signal raised while ConfigureGrid works is ignored, so the columns it
    // fills are not swapped for defaults. They are applied once, right after.
    applying_ = true;
    TGridLayouts::ConfigureGrid(objectName().toStdString(), defaultSort, setName, columns_, sort_,
                                *table);
    applying_ = false;
    ApplyColumns(columns_);
}

void TDataGrid::ApplyColumns(const std::vector<TColumnLayout>& columns) {
    TDataTable* table = Table();
    QHeaderView* header = horizontalHeader();
    // The layout is applied only once the header has one section per table field; before that
    // nothing changes.
    if (table == nullptr || header->count() != table->FieldCount()) {
        return;
    }
    applying_ = true;
    // listed marks fields already placed, so unknown and repeated names in the layout are skipped.
    // Example: layout size, name over fields name(0), size(1), date(2) puts size first, name
    // second, and hides date in the loop below.
    std::vector<bool> listed(static_cast<std::size_t>(table->FieldCount()), false);
    int visual = 0;
    for (const TColumnLayout& column : columns) {
        const int logical = table->FindField(column.field);
        if (logical < 0 || listed[static_cast<std::size_t>(logical)]) {
            continue;
        }
        listed[static_cast<std::size_t>(logical)] = true;
        header->moveSection(header->visualIndex(logical), visual++);
        // A width of zero or less falls back to 64 pixels.
        header->resizeSection(logical, column.width > 0 ? column.width : 64);
        header->setSectionHidden(logical, !column.visible);
    }
    for (int logical = 0; logical < table->FieldCount(); ++logical) {
        if (!listed[static_cast<std::size_t>(logical)]) {
            header->setSectionHidden(logical, true);
        }
    }
    applying_ = false;
}

// Reports the layout as the user sees it: fields in visual order, with the header's current width
// and visibility, and titles from columns_. Fields that columns_ does not list are left out.
std::vector<TColumnLayout> TDataGrid::Columns() const {
    std::vector<TColumnLayout> shown;
    const TDataTable* table = Table();
    const QHeaderView* header = horizontalHeader();
    if (table == nullptr) {
        return shown;
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= table->FieldCount()) {
            continue;
        }
        const std::string& field = table->Field(logical).name;
        for (const TColumnLayout& column : columns_) {
            if (column.field == field) {
                shown.push_back({field, column.title, header->sectionSize(logical),
                                 !header->isSectionHidden(logical)});
                break;
            }
        }
    }
    return shown;
}

void TDataGrid::StoreLayout() {
    TGridLayouts::StoreGridLayout(objectName().toStdString(), Columns(), sort_);
}

void TDataGrid::SortByField(const std::string& field) {
    TDataTable* table = Table();
    if (table == nullptr) {
        return;
    }
    // The layout is read before sorting, then stored together with the sort order that
    // SortByColumn leaves in sort_.
    const std::vector<TColumnLayout> shown = Columns();
    TGridLayouts::SortByColumn(*table, sort_, field);
    TGridLayouts::StoreGridLayout(objectName().toStdString(), shown, sort_);
    // After a sort the current cell goes to the first row in the leftmost shown column. An empty
    // table leaves the selection alone.
    if (model_->rowCount() > 0) {
        setCurrentIndex(model_->index(0, FirstVisibleColumn()));
    }
    // The header is repainted so the sort triangle moves to the new column.
    horizontalHeader()->viewport()->update();
}

// Returns the logical index of the leftmost visible column, or -1 when every column is hidden. The
// cell painter uses it to mark first-column cells.
int TDataGrid::FirstVisibleColumn() const {
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            return logical;
        }
    }
    return -1;
}

void TDataGrid::wheelEvent(QWheelEvent* event) {
    // The wheel pages through the rows: toward the user Page Down, away Page Up.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    // A negative delta means the wheel turned toward the user, giving Page Down. The synthetic key
    // goes through keyPressEvent, so the current row moves one page per wheel event.
    QKeyEvent key(QEvent::KeyPress, delta < 0 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    keyPressEvent(&key);
    event->accept();
}

TGridHeader::TGridHeader(TDataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setCursor(Qt::PointingHandCursor);
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    // The standard section is drawn first with the painter state saved, so the triangle is drawn
    // over it on a clean state.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const TDataTable* table = grid_->Table();
    const TGridSort& sort = grid_->Sort();
    // Only the section of the field named in the sort gets a triangle. An empty sort index draws
    // none.
    if (table == nullptr || sort.index.empty() || logicalIndex >= table->FieldCount() ||
        table->Field(logicalIndex).name != sort.index) {
        return;
    }
    // SortTriangle takes the section's right edge and the font height. Its corners hold absolute x
    // values and y offsets from the section top.
    const auto corners = TGridCells::SortTriangle(rect.left() + rect.width(),
                                                  fontMetrics().height(), sort.descending);
    QPainterPath path;
    path.moveTo(corners[0][0], rect.top() + corners[0][1]);
    path.lineTo(corners[1][0], rect.top() + corners[1][1]);
    path.lineTo(corners[2][0], rect.top() + corners[2][1]);
    path.closeSubpath();
    painter->save();
    // With antialiasing off, the small triangle's edges are drawn without blending.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillPath(path, palette().color(QPalette::ButtonText));
    painter->restore();
}

TCellPainter::TCellPainter(TDataGrid* grid, TDataGrid::TPainter painter)
    : QStyledItemDelegate(grid), grid_(grid), painter_(painter) {}

void TCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    TTableModel* model = grid_->TableModel();
    const TDataTable* table = model->Table();
    // Nothing is painted with no table, while the model is replacing its table, or for a row
    // beyond the model's row count or the table's record count.
    if (table == nullptr || model->Replacing() || !index.isValid() ||
        index.row() >= model->rowCount() || index.row() >= table->RecordCount()) {
        return;
    }
    // Any exception while painting goes to TExceptionHandler, so it does not leave paint().
    try {
        const TTheme& theme = Services().Theme();
        TCellLook look;
        // The report painter uses one look for every cell and reads no row data.
        if (painter_ == TDataGrid::TPainter::Report) {
            look = TGridCells::ReportCell(theme);
        } else {
            const TDataTable::TCell* row = table->CellsAt(index.row());
            TCellState cell;
            cell.gridTag = grid_->Tag();
            // The grid named dbGridModified takes its state from the row's baseline flag and
            // modified-field list; other grids ask the model whether the row's file is missing.
            cell.modifiedGrid = grid_->objectName() == QLatin1String("dbGridModified");
            cell.highlighted = (option.state & QStyle::State_Selected) != 0;
            cell.gridFocused = grid_->hasFocus();
            cell.firstColumn = index.column() == grid_->FirstVisibleColumn();
            cell.iconGrid = grid_->ShowsIcons();
            cell.iconsEnabled = Services().IconsEnabled();
            // A cell is marked whenever it is selected.
            cell.marked = cell.highlighted;
            if (const int image = table->FindField("imageIndex");
                image >= 0 && !row[image].IsNull()) {
                cell.imageIndex = row[image].Integer();
            }
            if (cell.modifiedGrid) {
                const int baseline = table->FindField("isBaseline");
                cell.baselineRow =
                    baseline >= 0 && !row[baseline].IsNull() && row[baseline].Boolean();
                const int modified = table->FindField("modifiedFields");
                // The cell counts as modified when its column's field name is in the row's
                // modifiedFields text. A null entry counts as an empty list.
                cell.fieldModified =
                    modified >= 0 &&
                    TGridCells::FieldInList(row[modified].IsNull() ? std::string_view()
                                                                   : row[modified].Text(),
                                            table->Field(index.column()).name);
            } else {
                cell.fileMissing = model->FileMissing(index.row());
            }
            look = TGridCells::ItemCell(cell, theme);
        }
        const QRect rect = option.rect;
        painter->fillRect(rect, TQtTheme::Color(look.background));
        // Text is inset 2 pixels on each side. An icon adds look.textIndent more on the left.
        QRect textRect = rect.adjusted(2, 0, -2, 0);
        if (look.icon != TIconStyle::None) {
            const int image = table->FieldIndex("imageIndex");
            const QPixmap icon = TQtTheme::Icon(table->CellsAt(index.row())[image].Integer());
            if (!icon.isNull()) {
                // The 16-pixel icon is centred vertically, e.g. in a 20-pixel row it starts 2
                // pixels below the top.
                painter->drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, icon);
                if (look.icon == TIconStyle::Selected) {
                    // A selected icon gets the highlight colour laid over it at alpha 90 of 255.
                    QColor tint = TQtTheme::Color(kHighlightColor);
                    tint.setAlpha(90);
                    painter->fillRect(
                        QRect(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, 16, 16),
                        tint);
                }
            }
            textRect.setLeft(textRect.left() + look.textIndent);
        }
        QFont font = grid_->font();
        // In the modified grid the font is chosen per row, baseline font or current font, as the
        // look says.
        if (grid_->objectName() == QLatin1String("dbGridModified")) {
            font =
                TQtTheme::Font(look.baselineFont ? theme.baselineViewFont : theme.currentViewFont);
        }
        painter->setFont(font);
        painter->setPen(TQtTheme::Color(look.text));
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Text that is too wide is cut with a trailing ellipsis to the text rectangle's width and
        // drawn on one line.
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, static_cast<int>(alignment | Qt::TextSingleLine), shown);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
