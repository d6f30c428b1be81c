#pragma once

#include "base/options.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace driftscope {

class TDataTable;

// The system colours a highlighted cell uses (the classic system colour indexes).
inline constexpr TColor kHighlightColor = 0x8000000D;
inline constexpr TColor kHighlightTextColor = 0x8000000E;
inline constexpr TColor kSilverColor = 0xC0C0C0;

// Grid roles: current data, baseline data, neutral (reports, log).
enum TGridTag : int { gtCurrent = 0, gtBaseline = 1, gtNeutral = 2 };

// What the painter of an item grid knows about one cell.
struct TCellState {
    int gridTag = gtCurrent;
    bool modifiedGrid = false; // the comparison's grid of modified pairs
    bool highlighted = false;  // selected or focused
    bool gridFocused = false;
    bool fileMissing = false;   // the row's "file" names a file that does not exist
    bool baselineRow = false;   // modified grid: the row's isBaseline
    bool fieldModified = false; // modified grid: the column's field is in modifiedFields
    bool firstColumn = false;
    bool iconGrid = false; // a neutral grid that shows icons as current-data grids do
    bool iconsEnabled = true;
    int imageIndex = 0;  // 0: the row shows no icon
    bool marked = false; // among the grid's marked rows
};

enum class TIconStyle : std::uint8_t { None, Normal, Selected };

// What to paint: colours are theme values (system colours unresolved), the font is the
// current or the baseline view font.
struct TCellLook {
    TColor background = 0;
    TColor text = 0;
    bool baselineFont = false;
    TIconStyle icon = TIconStyle::None;
    int textIndent = 0; // pixels the text moves right for an icon

    bool operator==(const TCellLook&) const = default;
};

// The colour decisions of the cell painters, free of any toolkit.
class TGridCells {
public:
    static TCellLook ItemCell(const TCellState& cell, const TTheme& theme);
    // The grid of report header lines.
    static TCellLook ReportCell(const TTheme& theme);
    // Each RGB component moved by 50: below 50 up, otherwise down (system colours resolved).
    static TColor Shaded(TColor color);
    // Whether a field name is in a modifiedFields list (";"-separated, any case).
    static bool FieldInList(std::string_view list, std::string_view field);
    // The sort triangle of a sorted column's title: x, y of its three corners, with r the
    // column's right edge and h the title font's height in pixels.
    static std::array<std::array<int, 2>, 3> SortTriangle(int right, int fontHeight,
                                                          bool descending);
};

// Whether the files of a table's rows exist, looked up once per row while its rows stay (a
// collection, a loaded baseline): a paint asks the cache, never the disk twice for one row.
// Sorting keeps what it learnt; adding, editing or removing rows empties it.
class TFileExistenceCache {
public:
    // True when the table has a "file" field and the row's value names a file that does
    // not exist; an empty value names none.
    bool Missing(const TDataTable& table, int position);
    // Forgets every row.
    void Clear() { state_.clear(); }
    // Rows looked up on the disk since the last Clear.
    int Lookups() const { return lookups_; }

private:
    enum class TState : std::uint8_t { Unknown, Exists, Missing };
    std::vector<TState> state_; // by row number
    const TDataTable* table_ = nullptr;
    std::uint64_t rowsVersion_ = 0;
    int lookups_ = 0;
};

} // namespace driftscope
