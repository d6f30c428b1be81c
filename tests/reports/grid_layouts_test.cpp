/*
 * Checks TGridLayouts: the text forms of sort entries and column lists, the default columns,
 * sorting on a title click, and storing layouts in the registry per layout set and theme. The
 * fixture fills a three-field table with rows b, a, c and selects the "Processes" set, which
 * TearDown clears again. Stored reads one value back from that grid's key under the current user.
 * Names shows the row order by joining the name of each row.
 */
#include "reports/grid_layouts.h"

#include "../support/app_fixture.h"
#include "model/data_table.h"
#include "platform/registry_key.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

class GridLayoutsTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        auto field = [](const char* name, const char* label, int width, bool visible) {
            TFieldDef f;
            f.name = name;
            f.size = 100;
            f.displayLabel = label;
            f.displayWidth = width;
            f.visible = visible;
            return f;
        };
        // Hidden, so BuildDefaultColumns gives it no column.
        table.AddField(field("imageIndex", "", 0, false));
        table.AddField(field("name", "Name", 120, true));
        table.AddField(field("file", "File", 300, true));
        table.Open();
        // Inserted as b, a, c, so the unsorted table reads "bac" and any sort shows.
        for (const char* name : {"b", "a", "c"}) {
            table.AppendRow({TFieldValue(), std::string(name), std::string("/x/") + name});
        }
        TGridLayouts::SetGridLayoutSet("Processes");
    }
    void TearDown() override {
        TGridLayouts::SetGridLayoutSet("");
        TAppTest::TearDown();
    }
    // Returns nullopt when the key or the value is absent, so a test can tell "not stored" from an
    // empty value.
    std::optional<std::string> Stored(const std::string& theme, const std::string& value) {
        auto key = TRegistryKey::Open(
            *registry, TRootKey::CurrentUser,
            Root() + "\\themes\\" + theme + "\\grids\\Processes\\dbGridCurrent", false);
        if (!key || !key->ValueExists(value)) {
            return std::nullopt;
        }
        return key->ReadString(value);
    }
    std::string Names() {
        std::string names;
        for (int i = 0; i < table.RecordCount(); ++i) {
            // Column 1 is the name field.
            names += table.CellText(1, table.CellsAt(i)[1]);
        }
        return names;
    }

    TDataTable table{"cdsProcesses"};
};

} // namespace

TEST_F(GridLayoutsTest, SortEntriesAreQuotedWhenTheyHoldSeparators) {
    struct TCase {
        TGridSort sort;
        const char* text;
    };
    // true is written as -1 and false as 0. An entry holding a space, comma, quote or tab is
    // quoted whole, with its inner quotes doubled.
    const TCase cases[] = {
        {{"name", true}, "name=-1"},
        {{"name", false}, "name=0"},
        {{"file date", false}, "\"file date=0\""},
        {{"a,b", true}, "\"a,b=-1\""},
        {{"say \"hi\"", false}, "\"say \"\"hi\"\"=0\""},
        {{"tab\there", false}, "\"tab\there=0\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TGridLayouts::SortText(c.sort), c.text);
        EXPECT_EQ(TGridLayouts::ParseSortText(c.text), c.sort) << c.text;
    }
    // Rejected: no "=", a value other than -1 or 0, an unclosed quote, and a quote inside a quoted
    // entry that is not doubled.
    for (const char* bad : {"name", "name=1", "\"name=0", "\"a\"b=0\""}) {
        EXPECT_FALSE(TGridLayouts::ParseSortText(bad)) << bad;
    }
}

TEST_F(GridLayoutsTest, ColumnListsReadBackAsWritten) {
    const std::vector<TColumnLayout> columns{
        {"file", "File", 300, true}, {"name", "", 0, false}, {"x", "A Title", 17, true}};
    // Labels, widths and flags survive the round trip, an empty label and a width of 0 included;
    // empty text gives an empty list.
    EXPECT_EQ(TGridLayouts::ParseFieldsText(TGridLayouts::FieldsText(columns)), columns);
    EXPECT_EQ(TGridLayouts::ParseFieldsText(""), std::vector<TColumnLayout>{});
    for (const char* bad :
         {"name\tName\twide\t1\n", "name\tName\t10\n", "name\tName\t10\t2\n", "\tName\t10\t1\n"}) {
        EXPECT_FALSE(TGridLayouts::ParseFieldsText(bad)) << bad;
    }
    EXPECT_EQ(
        TGridLayouts::BuildDefaultColumns(table),
        (std::vector<TColumnLayout>{{"name", "Name", 120, true}, {"file", "File", 300, true}}))
        << "hidden common fields get no column";
}

TEST_F(GridLayoutsTest, TitleClicksSortAndStoreTheLayoutOfTheSetAndTheme) {
    std::vector<TColumnLayout> columns;
    TGridSort sort;
    // With nothing stored, the default columns are used and the rows are sorted by the given
    // column "file", whose values /x/a to /x/c give abc.
    TGridLayouts::ConfigureGrid("dbGridCurrent", "file", "Processes", columns, sort, table);
    EXPECT_EQ(Names(), "abc") << "the default order";
    TGridLayouts::StoreGridLayout("dbGridCurrent", columns, sort);
    EXPECT_TRUE(Stored("(Default)", "fields"));
    // Sorting by the given column is not saved as a sort.
    EXPECT_FALSE(Stored("(Default)", "sort")) << "the default order is no stored sort";

    // A first click sorts a column ascending and a second click on the same column sorts it
    // descending, which is stored as name=-1.
    TGridLayouts::SortByColumn(table, sort, "name");
    EXPECT_EQ(Names(), "abc");
    TGridLayouts::SortByColumn(table, sort, "name");
    EXPECT_EQ(Names(), "cba");
    TGridLayouts::StoreGridLayout("dbGridCurrent", columns, sort);
    EXPECT_EQ(Stored("(Default)", "sort"), "name=-1");
    // Moving to another column starts ascending again.
    TGridLayouts::SortByColumn(table, sort, "file");
    EXPECT_EQ(sort, (TGridSort{"file", false})) << "another column sorts ascending";
    TGridLayouts::StoreGridLayout("dbGridCurrent", columns, sort);
    EXPECT_EQ(Stored("(Default)", "sort"), "file=0");

    // The reordered and resized columns are stored. The table is then re-sorted by name, so
    // reading the layout back has to apply the stored file sort.
    std::swap(columns[0], columns[1]);
    columns[0].width = 33;
    TGridLayouts::StoreGridLayout("dbGridCurrent", columns, sort);
    std::vector<TColumnLayout> restored;
    TGridSort restoredSort;
    TGridLayouts::SortByColumn(table, sort, "name");
    TGridLayouts::ConfigureGrid("dbGridCurrent", "", "Processes", restored, restoredSort, table);
    EXPECT_EQ(restored, columns);
    EXPECT_EQ(restoredSort, (TGridSort{"file", false}));
    EXPECT_EQ(Names(), "abc");

    // Another theme has no layouts of its own: default columns in field order.
    options.theme = "Dark";
    TGridLayouts::ConfigureGrid("dbGridCurrent", "", "Processes", restored, restoredSort, table);
    EXPECT_EQ(restored, TGridLayouts::BuildDefaultColumns(table));
    EXPECT_EQ(restoredSort, TGridSort{});
    // With no stored sort and no given column, the rows stay in insertion order.
    EXPECT_EQ(Names(), "bac") << "insertion order";
    options.theme = "(Default)";
    // Deleting the theme's layouts removes its stored values.
    TGridLayouts::DeleteThemeGridLayouts("(Default)");
    EXPECT_FALSE(Stored("(Default)", "fields"));
}

TEST_F(GridLayoutsTest, TheReportPageStoresNothingAndBadListsKeepTheDefaults) {
    // A blank set name stores nothing at all.
    TGridLayouts::SetGridLayoutSet("  ");
    std::vector<TColumnLayout> columns = TGridLayouts::BuildDefaultColumns(table);
    TGridSort sort{"name", true};
    TGridLayouts::StoreGridLayout("dbGridCurrent", columns, sort);
    EXPECT_FALSE(Stored("(Default)", "fields"));
    EXPECT_FALSE(Stored("(Default)", "sort"));

    TGridLayouts::SetGridLayoutSet("Processes");
    auto key =
        TRegistryKey::Open(*registry, TRootKey::CurrentUser,
                           Root() + "\\themes\\(Default)\\grids\\Processes\\dbGridCurrent", true);
    // An unreadable column list falls back to the default columns and reports exactly one error.
    key->WriteString("fields", "not a column list");
    std::vector<TColumnLayout> restored;
    TGridSort restoredSort;
    TGridLayouts::ConfigureGrid("dbGridCurrent", "", "Processes", restored, restoredSort, table);
    EXPECT_EQ(restored, TGridLayouts::BuildDefaultColumns(table));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].message.find("cannot be read"), std::string::npos);
}
