/*
 * Decides how grid cells are painted, free of any toolkit: background, text colour, font choice,
 * icon and text indent from a cell's state and the theme. It also gives the corners of the sort
 * triangle and parses modifiedFields lists. TFileExistenceCache remembers per row whether the
 * "file" field names a missing file. It indexes by row number, not position, and resets when the
 * table or its rows version changes.
 */
#include "reports/grid_cells.h"

#include "base/services.h"
#include "base/theme_texts.h"
#include "model/data_table.h"
#include "platform/file_system.h"
#include "values/text_utilities.h"

namespace driftscope {

TColor TGridCells::Shaded(TColor color) {
    return TThemeTexts::ShiftColor(color);
}

// Example: list "name;size" and field "SIZE". The first piece "name" fails, and the second piece
// "size" matches in any case.
bool TGridCells::FieldInList(std::string_view list, std::string_view field) {
    std::size_t start = 0;
    // Using <= lets the last piece, which has no ";" after it, be compared; start ends one past
    // the size.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (TTextUtilities::SameText(list.substr(start, end - start), field)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

TCellLook TGridCells::ItemCell(const TCellState& cell, const TTheme& theme) {
    TCellLook look;
    // In the modified grid the colours follow each row's isBaseline; elsewhere they follow the
    // grid's role.
    const bool baselineColours = cell.modifiedGrid ? cell.baselineRow : cell.gridTag == gtBaseline;
    const TColor viewColor = baselineColours ? theme.baselineViewColor : theme.currentViewColor;
    const TColor viewFont =
        baselineColours ? theme.baselineViewFontColor : theme.currentViewFontColor;
    look.baselineFont = baselineColours;
    // A focused grid uses the unresolved system highlight colours. An unfocused one shades the
    // view colours, though the modified grid keeps the system highlight text colour.
    if (cell.highlighted && cell.gridFocused) {
        look.background = kHighlightColor;
        look.text = kHighlightTextColor;
    } else if (cell.highlighted) {
        look.background = Shaded(viewColor);
        look.text = cell.modifiedGrid ? kHighlightTextColor : Shaded(viewFont);
    } else {
        look.background = viewColor;
        look.text = viewFont;
    }
    // A modified field's colour overrides the highlight text; the missing-file colour applies only
    // outside the modified grid.
    if (cell.modifiedGrid) {
        if (cell.fieldModified) {
            look.text = theme.modifiedItemColor;
        }
    } else if (cell.fileMissing) {
        look.text = theme.nonExistentItemColor;
    }
    // Icons show only in the first column of current-data or icon grids, never in the modified
    // grid. Selected or marked rows get the selected icon style, and the text moves 20 pixels
    // right.
    if (cell.firstColumn && (cell.gridTag == gtCurrent || cell.iconGrid) && !cell.modifiedGrid &&
        cell.iconsEnabled && cell.imageIndex != 0) {
        look.icon = cell.highlighted || cell.marked ? TIconStyle::Selected : TIconStyle::Normal;
        look.textIndent = 20;
    }
    return look;
}

TCellLook TGridCells::ReportCell(const TTheme& theme) {
    TCellLook look;
    look.background = theme.panelHeaderColor;
    look.text = theme.panelHeaderFontColor;
    return look;
}

std::array<std::array<int, 2>, 3> TGridCells::SortTriangle(int right, int fontHeight,
                                                           bool descending) {
    // A negative height is taken by its magnitude. Example: right 100 and height 16 give
    // descending corners (88,8), (98,8), (93,16), a downward tip. Ascending gives (93,8), (88,16),
    // (98,16).
    const int h = fontHeight < 0 ? -fontHeight : fontHeight;
    const int half = h / 2;
    if (descending) {
        return {{{right - 12, half}, {right - 2, half}, {right - 7, h}}};
    }
    return {{{right - 7, half}, {right - 12, h}, {right - 2, h}}};
}

bool TFileExistenceCache::Missing(const TDataTable& table, int position) {
    const int field = table.FindField("file");
    if (field < 0 || position < 0 || position >= table.RecordCount()) {
        return false;
    }
    // A different table or a changed rows version makes every stored answer stale, so they are
    // dropped.
    if (&table != table_ || table.RowsVersion() != rowsVersion_) {
        state_.clear();
        table_ = &table;
        rowsVersion_ = table.RowsVersion();
    }
    // Row numbers survive sorting, so answers stay valid when positions move.
    const std::uint32_t row = table.RowNumberAt(position);
    // Grows to the record count, with new rows Unknown.
    if (row >= state_.size()) {
        state_.resize(static_cast<std::size_t>(table.RecordCount()), TState::Unknown);
    }
    TState& state = state_[row];
    if (state == TState::Unknown) {
        const std::string path = table.CellText(field, table.CellsOfRow(row)[field]);
        IFileSystem* files = Services().fileSystem;
        ++lookups_;
        // An empty path, or no file system service, counts as existing. Each row is resolved once
        // and counted in lookups_.
        state = path.empty() || files == nullptr || files->FileExists(path) ? TState::Exists
                                                                            : TState::Missing;
    }
    return state == TState::Missing;
}

} // namespace driftscope
