#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TDataTable;

// One column of a grid, in display order.
struct TColumnLayout {
    std::string field;
    std::string title;
    int width = 64; // pixels
    bool visible = true;

    bool operator==(const TColumnLayout&) const = default;
};

// The sort a user chose by clicking a title: an index named after its field. An empty index
// is the grid's default order, which is never stored.
struct TGridSort {
    std::string index;
    bool descending = false;

    bool operator==(const TGridSort&) const = default;
};

// Column lists and sorts of grids, stored per theme, per grid-layout set and per grid under
// "themes\<theme>\grids\<set>\<grid>" as the string values "fields" and "sort".
class TGridLayouts {
public:
    // The one grid-layout set name the program uses to read and write layouts.
    static void SetGridLayoutSet(std::string name);
    static const std::string& GridLayoutSet();

    // One column per visible field, in field order, with its label and display width.
    static std::vector<TColumnLayout> BuildDefaultColumns(const TDataTable& table);

    // "fields": one line per column: field, title, width and visibility split by tabs.
    static std::string FieldsText(const std::vector<TColumnLayout>& columns);
    // None when the text is not such a list.
    static std::optional<std::vector<TColumnLayout>> ParseFieldsText(std::string_view text);
    // "sort": field=-1 (descending) or field=0, quoted when it holds a comma, a double quote,
    // a space or a control character.
    static std::string SortText(const TGridSort& sort);
    static std::optional<TGridSort> ParseSortText(std::string_view text);

    // Nothing is written without a set name or a grid name; a grid in its default order
    // leaves an older "sort" as it is.
    static void StoreGridLayout(const std::string& gridName,
                                const std::vector<TColumnLayout>& columns, const TGridSort& sort);
    // Applies the stored columns and sort of the grid under the set name (the sort as the
    // table's order). A list that cannot be read is reported and the columns stay.
    static void RestoreGridLayout(const std::string& gridName, const std::string& setName,
                                  std::vector<TColumnLayout>& columns, TGridSort& sort,
                                  TDataTable& table);
    // Default columns, the default order, then the stored layout of the set.
    static void ConfigureGrid(const std::string& gridName, const std::string& defaultSort,
                              const std::string& setName, std::vector<TColumnLayout>& columns,
                              TGridSort& sort, TDataTable& table);
    // A title click: the first click on a column sorts ascending, every further click on the
    // same column flips the direction. The table moves to its first row.
    static void SortByColumn(TDataTable& table, TGridSort& sort, const std::string& field);
    // Deletes every stored layout of a theme.
    static void DeleteThemeGridLayouts(const std::string& theme);
};

} // namespace driftscope
