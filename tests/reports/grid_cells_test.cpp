/*
 * Checks the cell-painting decisions of TGridCells and the caching of TFileExistenceCache. Each
 * table-driven test builds a TCellState or plain inputs, calls one static function and compares
 * the result, with a message naming the case. The shared Theme() gives every role its own colour,
 * so a wrong pick shows as a wrong number. The cache test pairs the fixture's files with a real
 * TDataTable, then re-sorts and appends rows to show when lookups are repeated.
 */
#include "reports/grid_cells.h"

#include "../support/app_fixture.h"
#include "model/data_table.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

// Each role has a different value, so a result tells which theme entry was chosen; the panel
// header colours stay at their defaults.
TTheme Theme() {
    TTheme theme;
    theme.currentViewColor = 0x101010;
    theme.currentViewFontColor = 0x202020;
    theme.baselineViewColor = 0xB9FFFF;
    theme.baselineViewFontColor = 0x404040;
    theme.nonExistentItemColor = 0x808080;
    theme.modifiedItemColor = 0x0000FF;
    return theme;
}

} // namespace

// Each 8-bit component moves by 50 on its own: down when it is at least 50, up when it is below.
// 0xE8 (232) gives 0xB6 (182), 0x1E (30) gives 0x50 (80) and 0x32 (50) gives 0; in 0x0031FF the
// components 0x00, 0x31 and 0xFF give 0x32, 0x63 and 0xCD.
TEST(GridCells, ShadingMovesEachComponentByFifty) {
    struct TCase {
        TColor in;
        TColor out;
    };
    const TCase cases[] = {
        {0xE8E8E8, 0xB6B6B6},   // a light background becomes darker
        {0x1E1E1E, 0x505050},   // 30 becomes 80
        {0x323232, 0x000000},   // 50 becomes 0
        {0x0031FF, 0x3263CD},   // each component on its own
        {0x8000000F, 0xBEBEBE}, // a system colour (button face) is resolved first
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TGridCells::Shaded(c.in), c.out) << std::hex << c.in;
    }
}

TEST(GridCells, ItemCellColoursFollowTheGridTheSelectionAndTheRow) {
    const TTheme theme = Theme();
    // The expected shades come from Shaded itself, so these cases test only which colours are
    // chosen.
    const TColor shadedCurrent = TGridCells::Shaded(0x101010);
    const TColor shadedCurrentFont = TGridCells::Shaded(0x202020);
    struct TCase {
        const char* what;
        TCellState cell;
        TColor background;
        TColor text;
        bool baselineFont;
    };
    // Starts from a default TCellState and applies the given setter, so each case lists only the
    // flags it changes.
    auto state = [](auto&& set) {
        TCellState s;
        set(s);
        return s;
    };
    // The cases set the precedence. A focused selection takes the highlight colours and an
    // unfocused one the shaded current colours, with highlight text only in a modified grid.
    // Missing-file grey and modified-field red keep their text colour over a selection. A modified
    // grid ignores missing files, and its baseline rows get the baseline look even on a neutral
    // grid.
    const TCase cases[] = {
        {"plain current cell", {}, 0x101010, 0x202020, false},
        {"plain baseline cell", state([](TCellState& s) { s.gridTag = gtBaseline; }), 0xB9FFFF,
         0x404040, true},
        {"neutral grid uses the current colours",
         state([](TCellState& s) { s.gridTag = gtNeutral; }), 0x101010, 0x202020, false},
        {"selected in a focused grid", state([](TCellState& s) {
             s.highlighted = true;
             s.gridFocused = true;
         }),
         kHighlightColor, kHighlightTextColor, false},
        {"selected in an unfocused grid", state([](TCellState& s) { s.highlighted = true; }),
         shadedCurrent, shadedCurrentFont, false},
        {"missing file", state([](TCellState& s) { s.fileMissing = true; }), 0x101010, 0x808080,
         false},
        {"missing file stays grey when selected", state([](TCellState& s) {
             s.fileMissing = true;
             s.highlighted = true;
             s.gridFocused = true;
         }),
         kHighlightColor, 0x808080, false},
        {"modified grid, current row", state([](TCellState& s) { s.modifiedGrid = true; }),
         0x101010, 0x202020, false},
        {"modified grid, baseline row uses the baseline look", state([](TCellState& s) {
             s.modifiedGrid = true;
             s.gridTag = gtNeutral;
             s.baselineRow = true;
         }),
         0xB9FFFF, 0x404040, true},
        {"modified field", state([](TCellState& s) {
             s.modifiedGrid = true;
             s.fieldModified = true;
         }),
         0x101010, 0x0000FF, false},
        {"modified field stays red when selected", state([](TCellState& s) {
             s.modifiedGrid = true;
             s.fieldModified = true;
             s.highlighted = true;
             s.gridFocused = true;
         }),
         kHighlightColor, 0x0000FF, false},
        {"modified grid, unfocused selection", state([](TCellState& s) {
             s.modifiedGrid = true;
             s.highlighted = true;
         }),
         shadedCurrent, kHighlightTextColor, false},
        {"the modified grid ignores missing files", state([](TCellState& s) {
             s.modifiedGrid = true;
             s.fileMissing = true;
         }),
         0x101010, 0x202020, false},
    };
    for (const TCase& c : cases) {
        const TCellLook look = TGridCells::ItemCell(c.cell, theme);
        EXPECT_EQ(look.background, c.background) << c.what;
        EXPECT_EQ(look.text, c.text) << c.what;
        EXPECT_EQ(look.baselineFont, c.baselineFont) << c.what;
    }
}

// Per the cases, an icon needs the first column, icons enabled, an image index other than 0, and a
// current grid or an icon grid. Selection or a mark gives the Selected style, while baseline grids
// and plain neutral grids never get an icon. Text is indented 20 when an icon is drawn and 0
// otherwise.
TEST(GridCells, IconsOnlyInTheFirstColumnOfCurrentGridsAndOfIconGrids) {
    const TTheme theme = Theme();
    struct TCase {
        int tag;
        bool first;
        bool enabled;
        int image;
        bool highlighted;
        bool marked;
        TIconStyle icon;
        bool iconGrid = false; // the summary's neutral grids
    };
    const TCase cases[] = {
        {gtCurrent, true, true, 5, false, false, TIconStyle::Normal},
        {gtCurrent, true, true, 5, true, false, TIconStyle::Selected},
        {gtCurrent, true, true, 5, false, true, TIconStyle::Selected},
        {gtCurrent, false, true, 5, false, false, TIconStyle::None},
        {gtCurrent, true, false, 5, false, false, TIconStyle::None},
        {gtCurrent, true, true, 0, false, false, TIconStyle::None},
        {gtBaseline, true, true, 5, false, false, TIconStyle::None},
        {gtNeutral, true, true, 5, false, false, TIconStyle::None},
        {gtNeutral, true, true, 5, false, false, TIconStyle::Normal, true},
        {gtNeutral, true, true, 5, true, false, TIconStyle::Selected, true},
        {gtNeutral, false, true, 5, false, false, TIconStyle::None, true},
        {gtNeutral, true, false, 5, false, false, TIconStyle::None, true},
    };
    for (const TCase& c : cases) {
        TCellState s;
        s.gridTag = c.tag;
        s.firstColumn = c.first;
        s.iconsEnabled = c.enabled;
        s.imageIndex = c.image;
        s.highlighted = c.highlighted;
        s.marked = c.marked;
        s.iconGrid = c.iconGrid;
        const TCellLook look = TGridCells::ItemCell(s, theme);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.textIndent, c.icon == TIconStyle::None ? 0 : 20);
    }
    // Report cells take no cell state and use the panel header colours.
    const TCellLook report = TGridCells::ReportCell(theme);
    EXPECT_EQ(report.background, theme.panelHeaderColor);
    EXPECT_EQ(report.text, theme.panelHeaderFontColor);
}

TEST(GridCells, ModifiedFieldListsAndSortTriangles) {
    // Names are separated by semicolons and compared whole without regard to case: "image" does
    // not match "imagePath", and an empty list matches nothing.
    EXPECT_TRUE(TGridCells::FieldInList("imagePath;state", "STATE"));
    EXPECT_TRUE(TGridCells::FieldInList("location", "location"));
    EXPECT_FALSE(TGridCells::FieldInList("imagePath;state", "image"));
    EXPECT_FALSE(TGridCells::FieldInList("", "state"));
    using TCorners = std::array<std::array<int, 2>, 3>;
    // Both corner sets span x 88 to 98 around 93 and y 5 to 11, whichever sign the second argument
    // has. With true, two corners lie on row 5 and the tip at (93, 11); with false, the tip is at
    // (93, 5) over a base on row 11.
    EXPECT_EQ(TGridCells::SortTriangle(100, -11, true), (TCorners{{{88, 5}, {98, 5}, {93, 11}}}));
    EXPECT_EQ(TGridCells::SortTriangle(100, 11, false), (TCorners{{{93, 5}, {88, 11}, {98, 11}}}));
}

class FileExistenceCacheTest : public test_support::TAppTest {};

TEST_F(FileExistenceCacheTest, EachRowsFileIsLookedUpOnceUntilTheRowsChange) {
    files.AddFile("/bin/present");
    TDataTable table("cdsStartup");
    TFieldDef file;
    file.name = "file";
    file.size = 260;
    table.AddField(file);
    table.Open();
    for (const char* path : {"/bin/present", "/bin/gone", ""}) {
        table.AppendRow({std::string(path)});
    }
    TFileExistenceCache cache;
    // Each of the three paints asks about the same three rows.
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_FALSE(cache.Missing(table, 0));
        EXPECT_TRUE(cache.Missing(table, 1));
        EXPECT_FALSE(cache.Missing(table, 2)) << "an empty value names no file";
    }
    // Nine questions cost three lookups, so repeats are answered from the cache.
    EXPECT_EQ(cache.Lookups(), 3);
    // Sorting by file moves the rows, so either of the first two positions may hold "/bin/gone".
    // The OR accepts both, and the unchanged count shows that answers stay with their rows.
    table.SetIndexFieldNames("file", true); // the cache follows the row, not its position
    EXPECT_TRUE(cache.Missing(table, 0) || cache.Missing(table, 1));
    EXPECT_EQ(cache.Lookups(), 3);
    // A file appearing would not be noticed by itself; appending a row makes the cache forget what
    // it learnt.
    files.AddFile("/bin/gone");
    table.AppendRow({std::string("/bin/new")}); // new rows: what was learnt is forgotten
    table.SetIndexFieldNames("");
    // Back in insertion order, row 1 is "/bin/gone", which now exists, and row 3 is "/bin/new",
    // which does not.
    EXPECT_FALSE(cache.Missing(table, 1));
    EXPECT_TRUE(cache.Missing(table, 3));
    // Two more lookups, one for each row asked about since the append: 3 + 2 = 5.
    EXPECT_EQ(cache.Lookups(), 5);
    // An index past the last row counts as not missing.
    EXPECT_FALSE(cache.Missing(table, 7)) << "no row";
    TDataTable noFile("cdsProcesses");
    TFieldDef other;
    other.name = "process";
    other.size = 10;
    noFile.AddField(other);
    noFile.Open();
    noFile.AppendRow({std::string("x")});
    // A table without a "file" field has no file to miss.
    EXPECT_FALSE(cache.Missing(noFile, 0));
}
