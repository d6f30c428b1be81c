/*
 * Tests of TDataTable, an in-memory table of typed, nullable fields with a cursor, an optional
 * stable order, lookups, bookmarks and change observers. The helpers build a two-field table of
 * names and numbers (NamesTable), read one integer column in the current order by moving the
 * cursor (Column), and record notifications (TRecorder and TAnnouncements). Several tests rely on
 * the rule that an order is stable and case-insensitive, and that rows added after ordering join
 * it in place. Observers get a change announced before it happens and reported after it, with
 * notifications gathered into one while controls are disabled.
 */
#include "model/data_table.h"
#include "test_tables.h"
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace driftscope;
using driftscope::test_support::MakeAllKindsTable;
using driftscope::test_support::MakeField;

namespace {

// The name field is 260 wide, and the table is opened before rows are appended, since appending
// needs an open table.
TDataTable NamesTable(const std::vector<std::pair<std::string, int>>& rows) {
    TDataTable table("cdsNames");
    table.AddField(MakeField("name", TFieldKind::String, 260));
    table.AddField(MakeField("n", TFieldKind::Integer));
    table.Open();
    for (const auto& [name, n] : rows) {
        table.AppendRow({name, n});
    }
    return table;
}

// The cursor ends past the last row, so a caller must reposition it before reading again.
std::vector<int> Column(TDataTable& table, int field) {
    std::vector<int> out;
    for (table.First(); !table.Eof(); table.Next()) {
        out.push_back(table.AsInteger(field));
    }
    return out;
}

// Only the after-change callback is overridden, so this records changes and not their
// announcements.
struct TRecorder : ITableObserver {
    std::vector<TTableChange> changes;
    void TableChanged(const TDataTable&, TTableChange change) override {
        changes.push_back(change);
    }
};

} // namespace

TEST(DataTable, StoresTypedNullableValuesAndKeepsLongStringsWhole) {
    TDataTable t = MakeAllKindsTable();
    t.Append();
    // Thirteen characters go into a field of size 10 and come back whole.
    t.SetAsString(0, "0123456789abc");
    t.SetAsInteger(1, -42);
    t.SetAsBoolean(2, true);
    t.SetAsDateTime(3, *TDateTimeUtilities::TryEncode({2024, 3, 5, 14, 7, 9, 0}));
    t.SetAsFloat(4, 2.5);
    t.Post();
    t.Append();
    t.SetAsString(0, "äöüäöüäöüäöü");
    t.Post();

    t.First();
    EXPECT_EQ(t.AsString(0), "0123456789abc") << "the width is a display width, not a cut";
    EXPECT_EQ(t.Field(0).size, 10);
    EXPECT_EQ(t.AsString(1), "-42");
    EXPECT_EQ(t.AsString(2), "True");
    // Date and time are shown with two spaces between them.
    EXPECT_EQ(t.AsString(3), "2024-03-05  14:07:09");
    EXPECT_EQ(t.AsString(4), "2.5");
    t.Next();
    EXPECT_EQ(t.AsString(0), "äöüäöüäöüäöü");
    // Only the text was set on the second row, so its other four fields are null and read as empty
    // text.
    for (int f = 1; f < 5; ++f) {
        EXPECT_TRUE(t.IsNull(f));
        EXPECT_EQ(t.AsString(f), "");
    }
    t.Edit();
    t.SetAsString(0, "");
    t.Post();
    EXPECT_FALSE(t.IsNull(0)) << "an empty text is not a null";
}

TEST(DataTable, DisplayTextFollowsFormats) {
    TDataTable t("cdsFormats");
    TFieldDef money = MakeField("money", TFieldKind::Float);
    money.displayFormat = "0.00";
    t.AddField(money);
    TFieldDef big = MakeField("big", TFieldKind::Float);
    big.displayFormat = "#,##0.##";
    t.AddField(big);
    TFieldDef elapsed = MakeField("elapsed", TFieldKind::DateTime);
    elapsed.displayFormat = "hh:mm:ss";
    t.AddField(elapsed);
    t.Open();
    // In days, 1/24 is one hour, 2/1440 two minutes and 3/86400 three seconds, so the hh:mm:ss
    // format gives "01:02:03".
    t.AppendRow({3.14159, 1234567.5, 1.0 / 24 + 2.0 / 1440 + 3.0 / 86400});
    t.First();
    EXPECT_EQ(t.AsString(0), "3.14");
    // With "#,##0.##" the grouping commas appear, and an optional second decimal that would be
    // zero is dropped, giving ".5".
    EXPECT_EQ(t.AsString(1), "1,234,567.5");
    EXPECT_EQ(t.AsString(2), "01:02:03");
}

TEST(DataTable, RejectsBadTextForTypedFields) {
    TDataTable t = MakeAllKindsTable();
    t.Append();
    EXPECT_THROW(t.SetAsString(1, "12x"), EDataTableError);
    EXPECT_THROW(t.SetAsString(2, "maybe"), EDataTableError);
    EXPECT_THROW(t.SetAsString(3, "yesterday"), EDataTableError);
    EXPECT_THROW(t.SetAsString(4, "1.2.3"), EDataTableError);
    // 2147483647 is the largest 32-bit value and is accepted; one more is out of range and throws.
    t.SetAsString(1, "2147483647");
    EXPECT_THROW(t.SetAsString(1, "2147483648"), EDataTableError);
    EXPECT_THROW(t.AsString("missing"), EDataTableError);
}

TEST(DataTable, OrderIsStableAscendingAndDescendingAndMergesLaterRows) {
    TDataTable t = NamesTable({{"b", 1}, {"A", 2}, {"b", 3}, {"a", 4}, {"C", 5}});
    t.SetIndexFieldNames("name");
    // The order ignores case and keeps equal names in insertion order: A(2) before a(4), b(1)
    // before b(3), then C(5).
    EXPECT_EQ(Column(t, 1), (std::vector<int>{2, 4, 1, 3, 5}));
    // Rows appended after the table was ordered take their place among equals at the end.
    t.AppendRow({std::string("B"), 6});
    t.AppendRow({std::string("0"), 7});
    // "0" sorts before the letters, and B(6) joins the b group after the existing b(1) and b(3).
    EXPECT_EQ(Column(t, 1), (std::vector<int>{7, 2, 4, 1, 3, 6, 5}));
    t.SetIndexFieldNames("name", true);
    // Descending reverses the groups but not the rows inside them: b(1), b(3), B(6) keep their
    // insertion order.
    EXPECT_EQ(Column(t, 1), (std::vector<int>{5, 1, 3, 6, 2, 4, 7}));
    t.SetIndexFieldNames("");
    // An empty order goes back to insertion order.
    EXPECT_EQ(Column(t, 1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(DataTable, LocateFindsTheFirstRowInTableOrderWithoutRegardToCase) {
    TDataTable t = NamesTable({{"Zeta", 1}, {"alpha", 2}, {"ALPHA", 3}, {"", 4}});
    t.AppendRow({TFieldValue{}, 5});
    // Ordered by n descending, the rows run 5, 4, 3, 2, 1, which decides which of the equal
    // matches comes first.
    t.SetIndexFieldNames("n", true);
    ASSERT_TRUE(t.Locate("name", {"Alpha"}));
    EXPECT_EQ(t.AsInteger(1), 3);
    ASSERT_TRUE(t.Locate("NAME", {""}));
    // The null row (n 5) and the empty text (n 4) both match "", and the null comes earlier in
    // this order.
    EXPECT_EQ(t.AsInteger(1), 5) << "a null equals an empty text; the first in order wins";
    EXPECT_FALSE(t.Locate("name", {"beta"}));
    // Several fields are named with ';', and their values are given as text, "1" for the integer
    // field.
    EXPECT_TRUE(t.Locate("name;n", {"zeta", "1"}));
    EXPECT_EQ(t.FindFirst("name;n", {"zeta", "2"}), -1);
    // The index follows later changes.
    t.AppendRow({std::string("Beta"), 9});
    // FindFirst returns the position in the current order, and n = 9 is the largest, so the new
    // row comes first.
    EXPECT_EQ(t.FindFirst("name", {"BETA"}), 0);
    t.Locate("name", {"zeta"});
    t.Edit();
    t.SetAsString(0, "omega");
    t.Post();
    // The edited row no longer matches its old name, so lookups use the values after Post.
    EXPECT_EQ(t.FindFirst("name", {"zeta"}), -1);
    EXPECT_GE(t.FindFirst("name", {"Omega"}), 0);
}

TEST(DataTable, BookmarksSurviveOrderChangesAndDeletions) {
    TDataTable t = NamesTable({{"c", 1}, {"a", 2}, {"b", 3}});
    t.Locate("name", {"a"});
    // The bookmark is taken before the order changes and a row is deleted, so it must name the row
    // itself and not its position.
    const std::string text = t.BookmarkText();
    t.SetIndexFieldNames("name");
    t.First();
    t.Locate("name", {"c"});
    t.Delete();
    ASSERT_TRUE(t.GotoBookmarkText(text));
    EXPECT_EQ(t.AsString(0), "a");
    // After ordering and deleting "c", the rows are a, b, so "a" is at position 0.
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_FALSE(t.GotoBookmarkText("junk"));
    EXPECT_FALSE(t.GotoBookmarkText("999"));
    t.EmptyTable();
    // Emptying the table makes every earlier bookmark invalid.
    EXPECT_FALSE(t.GotoBookmarkText(text));
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST(DataTable, ObserversHearOneChangeAfterUpdatesResume) {
    TDataTable t = NamesTable({});
    TRecorder recorder;
    t.AddObserver(&recorder);
    // While controls are disabled, no notifications go out, not even for the 100 appends or the
    // cursor move.
    t.DisableControls();
    for (int i = 0; i < 100; ++i) {
        t.AppendRow({std::to_string(i), i});
    }
    t.First();
    EXPECT_TRUE(recorder.changes.empty());
    // Enabling controls sends one Data change that stands for everything done in the meantime.
    t.EnableControls();
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], TTableChange::Data);
    recorder.changes.clear();
    t.Next();
    EXPECT_EQ(recorder.changes, std::vector<TTableChange>{TTableChange::Cursor});
    t.RemoveObserver(&recorder);
    t.EmptyTable();
    // The observer was removed, so EmptyTable adds nothing and only the Cursor change from before
    // is left.
    EXPECT_EQ(recorder.changes.size(), 1u);
}

TEST(DataTable, CopiesRowsByFieldName) {
    TDataTable source = MakeAllKindsTable("cdsSource");
    source.AppendRow({std::string("x"), 7, false, 45000.25, 0.1});
    TDataTable target("cdsTarget");
    // The target's fields are in a different order, and "ratio" is text here, so copying matches
    // fields by name; the float arrives as the same text the source shows.
    target.AddField(MakeField("ratio", TFieldKind::String, 20));
    target.AddField(MakeField("text", TFieldKind::String, 260));
    target.AddField(MakeField("count", TFieldKind::Integer));
    target.AddField(MakeField("flag", TFieldKind::Boolean));
    target.AddField(MakeField("when", TFieldKind::DateTime));
    target.AddField(MakeField("extra", TFieldKind::String, 10));
    target.Open();
    source.First();
    target.Append();
    target.CopyFieldsFrom(source);
    // "extra" has no field of the same name in the source, so the copy leaves it alone until it is
    // set here.
    target.SetAsString("extra", "Current");
    target.Post();
    target.First();
    for (const char* f : {"text", "count", "flag", "when", "ratio"}) {
        EXPECT_EQ(target.AsString(f), source.AsString(f)) << f;
    }
    EXPECT_EQ(target.AsString("extra"), "Current");
}

TEST(DataTable, FieldsChangeOnlyWhileClosed) {
    TDataTable t = MakeAllKindsTable();
    // MakeAllKindsTable returns an open table, and fields can only be added while the table is
    // closed.
    EXPECT_THROW(t.AddField(MakeField("late", TFieldKind::String, 5)), EDataTableError);
    t.Close();
    // The field names compare without regard to case, so "TEXT" clashes with the existing "text"
    // field.
    EXPECT_THROW(t.AddField(MakeField("TEXT", TFieldKind::String, 5)), EDataTableError);
    t.ClearFields();
    EXPECT_EQ(t.FieldCount(), 0);
}

TEST(DataTable, ManyRowsAndLargeValuesKeepTheirText) {
    TDataTable t("cdsBulk");
    t.AddField(MakeField("text", TFieldKind::String, 200000));
    t.Open();
    const std::string large(100000, 'x');
    for (int i = 0; i < 20000; ++i) {
        // Every 5000th row, four in all, holds over 100000 characters; the others are short, so
        // both sizes must read back in append order.
        t.AppendRow({i % 5000 == 0 ? large + std::to_string(i) : "row" + std::to_string(i)});
    }
    int checked = 0;
    for (t.First(); !t.Eof(); t.Next(), ++checked) {
        const std::string expected =
            checked % 5000 == 0 ? large + std::to_string(checked) : "row" + std::to_string(checked);
        ASSERT_EQ(t.AsString(0), expected);
    }
    EXPECT_EQ(checked, 20000);
}

namespace {

// Records announcements and changes in order, with the row count seen at each.
struct TAnnouncements : ITableObserver {
    std::vector<std::string> heard;
    // Each announcement records the change kind as a number, the position passed as appended, and
    // the row count before the change.
    void TableChanging(const TDataTable& table, TTableChange change, int appended) override {
        heard.push_back("before " + std::to_string(static_cast<int>(change)) + " at " +
                        std::to_string(appended) + " of " + std::to_string(table.RecordCount()));
    }
    void TableChanged(const TDataTable& table, TTableChange change) override {
        // Cursor moves are skipped so that the log holds only changes to data or structure.
        if (change != TTableChange::Cursor) {
            heard.push_back("after " + std::to_string(static_cast<int>(change)) + " of " +
                            std::to_string(table.RecordCount()));
        }
    }
};

} // namespace

TEST(DataTable, ObserversHearChangesAnnouncedWhileTheOldRowsCanStillBeRead) {
    TDataTable t = NamesTable({{"a", 1}, {"b", 2}});
    TAnnouncements seen;
    t.AddObserver(&seen);
    t.AppendRow({std::string("c"), 3});
    t.SetIndexFieldNames("name", true);
    t.AppendRow({std::string("d"), 4}); // an ordered table places it anywhere
    t.EmptyTable();
    // Appending to the unordered table announces position 2 with two rows present, and the change
    // then reports three. Reordering, appending to an ordered table and emptying all announce -1;
    // the row count is always read before and after.
    EXPECT_EQ(seen.heard,
              (std::vector<std::string>{"before 1 at 2 of 2", "after 1 of 3", "before 1 at -1 of 3",
                                        "after 1 of 3", "before 1 at -1 of 3", "after 1 of 4",
                                        "before 1 at -1 of 4", "after 1 of 0"}));
    seen.heard.clear();
    t.DisableControls();
    t.First();
    EXPECT_TRUE(seen.heard.empty()) << "a cursor move is never announced";
    t.AppendRow({std::string("e"), 5});
    t.AppendRow({std::string("f"), 6});
    t.Close();
    t.EnableControls();
    // While controls are disabled, the first change is still announced, with no later ones, and
    // enabling sends one change of kind 0 with the table, now closed, showing no rows.
    EXPECT_EQ(seen.heard, (std::vector<std::string>{"before 1 at -1 of 0", "after 0 of 0"}))
        << "one announcement before the first change, then the broadest change";
    seen.heard.clear();
    t.Open();
    ASSERT_FALSE(seen.heard.empty());
    EXPECT_EQ(std::count_if(seen.heard.begin(), seen.heard.end(),
                            [](const std::string& s) { return s.rfind("before", 0) == 0; }),
              std::count_if(seen.heard.begin(), seen.heard.end(),
                            [](const std::string& s) { return s.rfind("after", 0) == 0; }))
        << "every announcement is closed by its change";

    // An order naming a missing field fails the opening, and still closes its announcement.
    t.Close();
    // Setting an order with a missing field on a closed table does not throw; the error comes only
    // when the table opens.
    t.SetIndexFieldNames("nosuchfield");
    seen.heard.clear();
    EXPECT_THROW(t.Open(), EDataTableError);
    ASSERT_FALSE(seen.heard.empty());
    EXPECT_EQ(seen.heard.front().rfind("before", 0), 0u);
    EXPECT_EQ(seen.heard.back().rfind("after", 0), 0u);
}

TEST(DataTable, TheOrderOfManyTextsIsTheOrderOfTheirFoldedComparison) {
    // Texts that share long beginnings, differ in letter case, run past ASCII, hold bytes
    // that are not UTF-8 or zeros, or are null: the table's order must be the plain stable
    // order of CompareText (nulls first), ascending and descending.
    std::mt19937 random(7);
    const std::vector<std::string> pieces{
        "/tmp/tree/d0", "/TMP/Tree/D0",       "a", "B", "é", "É", "\xC3",
        "z\x01",        std::string(1, '\0'), "/", ".", "-"};
    std::vector<std::optional<std::string>> texts;
    for (int i = 0; i < 3000; ++i) {
        // About one text in 50 is null.
        if (random() % 50 == 0) {
            texts.emplace_back(std::nullopt);
            continue;
        }
        std::string t = "/tmp/tree/";
        // k starts between 0 and 5, so each text adds one to six pieces to the shared prefix.
        for (int k = static_cast<int>(random() % 6); k >= 0; --k) {
            t += pieces[random() % pieces.size()];
        }
        texts.emplace_back(t);
    }
    for (const bool descending : {false, true}) {
        TDataTable t("cdsOrder");
        t.AddField(MakeField("name", TFieldKind::String, 20));
        t.AddField(MakeField("number", TFieldKind::Integer));
        t.Open();
        t.SetIndexFieldNames("name", descending);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            t.AppendRow(
                {texts[i] ? TFieldValue(*texts[i]) : TFieldValue{}, static_cast<std::int32_t>(i)});
            if (i == texts.size() / 2) {
                t.First(); // the later rows are merged into an order already made
            }
        }
        std::vector<std::size_t> expected(texts.size());
        std::iota(expected.begin(), expected.end(), 0);
        // The expected order is a stable sort of the positions by CompareText, with nulls first,
        // and uses c > 0 for descending, so equal texts stay in insertion order in both
        // directions.
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            const auto& x = texts[a];
            const auto& y = texts[b];
            const int c =
                !x || !y ? (!x == !y ? 0 : (!x ? -1 : 1)) : TTextUtilities::CompareText(*x, *y);
            return descending ? c > 0 : c < 0;
        });
        std::vector<std::size_t> order;
        for (t.First(); !t.Eof(); t.Next()) {
            // The number field holds each row's original position, which turns the table's order
            // back into indexes into texts.
            order.push_back(static_cast<std::size_t>(t.AsInteger(1)));
        }
        EXPECT_EQ(order, expected) << (descending ? "descending" : "ascending");
    }
}
