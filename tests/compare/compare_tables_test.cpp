/*
 * Tests TGridManager::CompareTables and TStreamedComparison, which sort a current and a baseline
 * table into added, removed and modified output tables. The fixture builds all five tables from
 * one item layout, fills them from rows of text and reads chosen fields back as pipe-joined rows.
 * Cases cover key matching, baselines with other fields, cancelling and older 32-bit sizes. Random
 * runs check the engine against a plain reference, and batch streaming against the whole-table
 * result.
 */
#include "../support/app_fixture.h"
#include "../support/item_ids.h"
#include "base/progress.h"
#include "compare/comparison.h"
#include "model/data_module.h"
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace driftscope;

namespace {

using TRowTexts = std::vector<std::string>; // values of the item's own fields; "\x01" = null

class CompareTablesTest : public test_support::TAppTest {
protected:
    // Recreates all five tables for the item id, so every case starts from empty tables of the
    // same layout; Fill's field offsets and the field names read back depend on it.
    void Define(std::int32_t id) {
        id_ = id;
        current = std::make_unique<TDataTable>("cdsCurrent");
        baseline = std::make_unique<TDataTable>("cdsBaseline");
        added = std::make_unique<TDataTable>("cdsAdded");
        removed = std::make_unique<TDataTable>("cdsRemoved");
        modified = std::make_unique<TDataTable>("cdsModified");
        for (TDataTable* t :
             {current.get(), baseline.get(), added.get(), removed.get(), modified.get()}) {
            DefineGeneralLayout(id, *t);
            t->SetIndexFieldNames(""); // keep the rows in the order given
        }
    }
    // Text i goes to field i + 3, so the first three fields are left alone and a row's first text
    // lands in the item's first own field. A "\x01" text leaves its field unset, that is null.
    static void Fill(TDataTable& t, const std::vector<TRowTexts>& rows) {
        for (const TRowTexts& row : rows) {
            t.Append();
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i] != "\x01") {
                    t.SetAsString(static_cast<int>(i + 3), row[i]);
                }
            }
            t.Post();
        }
    }
    // Runs the whole-table comparison with "Item" as the item text; keys are field names joined by
    // ";". A false result means the comparison stopped early, through cancel or a field mismatch.
    bool Compare(const std::string& keys, TProgress* progress = nullptr) {
        return TGridManager::CompareTables(*current, *baseline, progress, "Item", *modified,
                                           *removed, *added, keys);
    }
    // Walks every record from First to Eof and joins the chosen fields' texts with "|".
    static std::vector<std::string> Rows(TDataTable& t, const std::vector<std::string>& fields) {
        std::vector<std::string> rows;
        for (t.First(); !t.Eof(); t.Next()) {
            std::string row;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                row += (i ? "|" : "") + t.AsString(fields[i]);
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::int32_t id_ = 0;
    std::unique_ptr<TDataTable> current, baseline, added, removed, modified;
};

} // namespace

TEST_F(CompareTablesTest, MatchingRules) {
    struct Case {
        const char* label;
        std::int32_t id;
        const char* keys;
        std::vector<TRowTexts> current;
        std::vector<TRowTexts> baseline;
        std::vector<std::string> added;    // first field of each added row
        std::vector<std::string> removed;  // first field of each removed row
        std::vector<std::string> modified; // currentOrBaseline|modifiedFields per row
    };
    // Keys and values match regardless of letter case, and a changed key part gives an added and a
    // removed row, not a modified pair. Rows of one key pair one to one in table order, those
    // equal in case first. Null equals empty, apostrophes in keys need no care, and the hidden
    // value field is ignored.
    const Case cases[] = {
        {"moved process",
         idProcesses,
         "name",
         {{"bash", "/usr/bin/bash"}},
         {{"bash", "/bin/bash"}},
         {},
         {},
         {"Current|location", "Baseline|location"}},
        {"letter case only",
         idServices,
         "service",
         {{"cron", "Cron Daemon", "/usr/sbin/cron", "Own", "Running"}},
         {{"CRON", "cron daemon", "/USR/SBIN/CRON", "own", "running"}},
         {},
         {},
         {}},
        {"run value changed",
         idRun,
         "rootKey;path;name",
         {{"HKCU", "Run", "a", "new"}},
         {{"HKCU", "Run", "a", "old"}},
         {},
         {},
         {"Current|value", "Baseline|value"}},
        {"run name changed",
         idRun,
         "rootKey;path;name",
         {{"HKCU", "Run", "b", "x"}},
         {{"HKCU", "Run", "a", "x"}},
         {"HKCU"},
         {"HKCU"},
         {}},
        // Rows of one key pair one to one: the second current row is new.
        {"two current rows, one baseline row",
         idProcesses,
         "name",
         {{"sh", "/bin/sh"}, {"sh", "/usr/bin/sh"}},
         {{"sh", "/bin/sh"}},
         {"sh"},
         {},
         {}},
        {"three identical rows on both sides",
         idProcesses,
         "name",
         {{"sleep", "/bin/sleep"}, {"sleep", "/bin/sleep"}, {"sleep", "/bin/sleep"}},
         {{"sleep", "/bin/sleep"}, {"sleep", "/bin/sleep"}, {"sleep", "/bin/sleep"}},
         {},
         {},
         {}},
        {"names equal in letter case pair first",
         idProcesses,
         "name",
         {{"Readme", "/b"}, {"README", "/a"}},
         {{"README", "/a"}, {"Readme", "/b"}},
         {},
         {},
         {}},
        {"second baseline row of a key",
         idProcesses,
         "name",
         {{"sh", "/bin/sh"}},
         {{"sh", "/bin/sh"}, {"sh", "/usr/bin/sh"}},
         {},
         {"sh"},
         {}},
        {"null equals empty", idProcesses, "name", {{"x", "\x01"}}, {{"x", ""}}, {}, {}, {}},
        {"apostrophes in keys",
         idProcesses,
         "name",
         {{"it's", "/a"}},
         {{"IT'S", "/a"}},
         {},
         {},
         {}},
        {"hidden value is not compared",
         idMostRecentlyUsed,
         "type;file",
         {{"doc", "/a", "1"}},
         {{"doc", "/a", "2"}},
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        // Define resets the tables each case, so one case's rows never reach the next.
        Define(c.id);
        Fill(*current, c.current);
        Fill(*baseline, c.baseline);
        ASSERT_TRUE(Compare(c.keys)) << c.label;
        // Field 3 is the item's first own field, the one Fill writes first and the one added and
        // removed rows are read by.
        const std::string first = current->Field(3).name;
        EXPECT_EQ(Rows(*added, {first}), c.added) << c.label;
        EXPECT_EQ(Rows(*removed, {first}), c.removed) << c.label;
        EXPECT_EQ(Rows(*modified, {"currentOrBaseline", "modifiedFields"}), c.modified) << c.label;
    }
    // A modified pair is written current then baseline: the last modified row is the baseline
    // half, with isBaseline True and the baseline's location.
    Define(idProcesses);
    Fill(*current, {{"a", "/x"}});
    Fill(*baseline, {{"a", "/y"}});
    modified->First();
    ASSERT_TRUE(Compare("name"));
    modified->Last();
    EXPECT_EQ(modified->AsString("isBaseline"), "True");
    EXPECT_EQ(modified->AsString("location"), "/y");
}

// Baselines of other versions of the program: a field the current table has and the
// baseline lacks, or the other way round, is left out of the comparison, both whole and
// streamed; a missing key or a field of another kind cannot be compared.
TEST_F(CompareTablesTest, BaselinesOfOtherVersionsCompareOnTheFieldsBothHave) {
    using TFields = std::vector<std::pair<const char*, TFieldKind>>;
    struct Case {
        const char* label;
        TFields fields;              // the baseline's fields, after the common columns
        std::vector<TRowTexts> rows; // the baseline's rows
        std::vector<std::string> notInBaseline, notInCurrent;
        std::vector<std::string> modified, removed; // name|location
        const char* fault;                          // what MatchFields names, or null
    };
    constexpr TFieldKind kText = TFieldKind::String;
    // A baseline without location leaves it out, so "a" is unchanged and "gone" is removed with an
    // empty location. An unknown hash field is ignored while location still gives a modified pair.
    // Field order does not matter, and "A" matches "a". A missing key, or a location of integers,
    // fails with the field named.
    const Case cases[] = {
        {"without location",
         {{"name", kText}},
         {{"a"}, {"gone"}},
         {"location"},
         {},
         {},
         {"gone|"},
         nullptr},
        {"with a field this version does not know",
         {{"name", kText}, {"hash", kText}, {"location", kText}},
         {{"a", "h1", "/old"}, {"gone", "h2", "/g"}},
         {},
         {"hash"},
         {"a|/x", "a|/old"},
         {"gone|/g"},
         nullptr},
        {"both at once, fields in another order",
         {{"hash", kText}, {"name", kText}},
         {{"h1", "A"}},
         {"location"},
         {"hash"},
         {},
         {},
         nullptr},
        {"without the key", {{"location", kText}}, {{"/x"}}, {}, {}, {}, {}, "'name'"},
        {"location of another kind",
         {{"name", kText}, {"location", TFieldKind::Integer}},
         {{"a", "1"}},
         {},
         {},
         {},
         {},
         "'location' holds integers, where this version keeps text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Builds a baseline with the common columns and then only the case's fields, 260 wide; it
        // is called twice so the streamed run gets a fresh table holding the same rows.
        const auto baselineOf = [&c](const char* name) {
            auto t = std::make_unique<TDataTable>(name);
            TTableLayouts::DefineCommonColumns(*t);
            for (const auto& [field, kind] : c.fields) {
                TFieldDef def;
                def.name = field;
                def.kind = kind;
                def.size = 260;
                t->AddField(def);
            }
            TTableLayouts::FinishTable(*t);
            Fill(*t, c.rows);
            return t;
        };
        Define(idProcesses);
        Fill(*current, {{"a", "/x"}, {"new", "/n"}});
        baseline = baselineOf("cdsOld");
        // For a fault, MatchFields must throw EFieldMismatch whose text holds the expected piece,
        // while CompareTables, called with no catch, must return false and show that text as its
        // one error.
        if (c.fault != nullptr) {
            try {
                TGridManager::MatchFields(*current, *baseline, "name");
                ADD_FAILURE() << "compared";
            } catch (const EFieldMismatch& e) {
                EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            }
            // Clears the error MatchFields may have left, so the count sees only the comparison's
            // own error.
            ui.errors.clear();
            EXPECT_FALSE(Compare("name"));
            ASSERT_EQ(ui.errors.size(), 1u);
            EXPECT_NE(ui.errors[0].message.find(c.fault), std::string::npos);
            continue;
        }
        const TFieldMatch match = TGridManager::MatchFields(*current, *baseline, "name");
        EXPECT_EQ(match.notInBaseline, c.notInBaseline);
        EXPECT_EQ(match.notInCurrent, c.notInCurrent);
        ASSERT_TRUE(Compare("name"));
        EXPECT_EQ(Rows(*modified, {"name", "location"}), c.modified);
        EXPECT_EQ(Rows(*removed, {"name", "location"}), c.removed);
        EXPECT_EQ(Rows(*added, {"name"}), std::vector<std::string>{"new"});

        Define(idProcesses);
        Fill(*current, {{"a", "/x"}, {"new", "/n"}});
        // The streamed run gets the same current rows, a single baseline batch and no folders not
        // read; its field match and output rows must equal the whole-table run's.
        TStreamedComparison streamed(*current, *modified, *removed, *added, "name", {});
        ASSERT_TRUE(streamed.Feed(*baselineOf("cdsBatch")));
        streamed.Finish();
        EXPECT_EQ(streamed.Fields().notInBaseline, c.notInBaseline);
        EXPECT_EQ(streamed.Fields().notInCurrent, c.notInCurrent);
        EXPECT_EQ(Rows(*modified, {"name", "location"}), c.modified);
        EXPECT_EQ(Rows(*removed, {"name", "location"}), c.removed);
    }
    // These tables are the last case's, whose integer location failed above. A key text of blanks
    // counts as no keys, so true is expected before any field check can fail.
    EXPECT_TRUE(Compare("  ")) << "no key fields: nothing to do";
}

TEST_F(CompareTablesTest, CancelStopsWithTheRowsAlreadyWritten) {
    Define(idProcesses);
    Fill(*current, {{"new1", "/a"}, {"new2", "/b"}, {"new3", "/c"}});
    TProgress progress;
    // A zero interval lets every poll raise an event, so the cancel set in onEvents is seen at the
    // next row.
    progress.SetEventInterval(std::chrono::milliseconds(0));
    // Cancel is pressed while the first row is written and confirmed at the next poll.
    ui.onEvents = [&] {
        // onEvents runs on each event poll, and cancel is set once the first added row exists.
        if (added->RecordCount() == 1) {
            progress.SetCancelled(true);
        }
    };
    EXPECT_FALSE(Compare("name", &progress));
    EXPECT_EQ(Rows(*added, {"name"}), std::vector<std::string>{"new1"});
}

// The rules stated plainly: linear scans, first match in baseline order.
struct TReference {
    std::vector<std::string> added, removed, modified;
};

// Pairs in two passes: first by keys equal in letter case, then by SameText. In each pass every
// unpaired current row, in table order, takes the first unmatched baseline row. A partner equal to
// baseline.size() means none, and it also stops the inner scan.
TReference ReferenceCompare(const std::vector<std::pair<std::string, std::string>>& current,
                            const std::vector<std::pair<std::string, std::string>>& baseline) {
    TReference r;
    // One to one: keys equal also in letter case first, then the rest, each in table order.
    std::vector<bool> matched(baseline.size(), false);
    std::vector<std::size_t> partner(current.size(), baseline.size());
    for (const bool exact : {true, false}) {
        for (std::size_t c = 0; c < current.size(); ++c) {
            for (std::size_t b = 0; b < baseline.size() && partner[c] == baseline.size(); ++b) {
                const bool same =
                    exact ? baseline[b].first == current[c].first
                          : TTextUtilities::SameText(baseline[b].first, current[c].first);
                if (!matched[b] && same) {
                    matched[b] = true;
                    partner[c] = b;
                }
            }
        }
    }
    for (std::size_t c = 0; c < current.size(); ++c) {
        const auto& [key, value] = current[c];
        const std::size_t found = partner[c];
        if (found == baseline.size()) {
            r.added.push_back(key);
            continue;
        }
        // Values compare regardless of letter case, and a modified pair is recorded as current
        // key, "/", baseline key.
        if (!TTextUtilities::SameText(baseline[found].second, value)) {
            r.modified.push_back(key + "/" + baseline[found].first);
        }
    }
    // Baseline rows left unmatched after both passes are removed, in baseline order.
    for (std::size_t b = 0; b < baseline.size(); ++b) {
        if (!matched[b]) {
            r.removed.push_back(baseline[b].first);
        }
    }
    return r;
}

TEST_F(CompareTablesTest, TheHashedEngineAgreesWithThePlainRules) {
    std::mt19937 random(20261211);
    // Pieces that differ only in case, apostrophes, an empty piece, non-ASCII letters and a space.
    // Words of 0 to 2 pieces make empty keys and repeated keys frequent.
    const std::vector<std::string> pieces{"a", "A", "b", "it's", "IT'S", "", "ä", "Ä", "x y"};
    const auto word = [&] {
        std::string w;
        const int n = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < n; ++i) {
            w += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        return w;
    };
    // 200 rounds of 0 to 12 rows on each side.
    for (int round = 0; round < 200; ++round) {
        Define(idProcesses);
        std::vector<std::pair<std::string, std::string>> cur, base;
        const int nc = std::uniform_int_distribution<int>(0, 12)(random);
        const int nb = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < nc; ++i) {
            cur.emplace_back(word(), word());
        }
        for (int i = 0; i < nb; ++i) {
            base.emplace_back(word(), word());
        }
        const auto fill = [](TDataTable& t, const auto& rows) {
            for (const auto& [k, v] : rows) {
                t.Append();
                t.SetAsString("name", k);
                if (!v.empty() || k.size() % 2 == 0) { // nulls and empty texts both occur
                    t.SetAsString("location", v);
                }
                t.Post();
            }
        };
        // Every other round both sides come in key order, as a folder walk and a baseline
        // file give them, which the engine pairs by one merge instead of by hashes.
        if (round % 2 == 1) {
            for (auto* rows : {&cur, &base}) {
                std::stable_sort(rows->begin(), rows->end(), [](const auto& a, const auto& b) {
                    return TTextUtilities::CompareText(a.first, b.first) < 0;
                });
            }
        }
        fill(*current, cur);
        fill(*baseline, base);
        ASSERT_TRUE(Compare("name"));
        const TReference expected = ReferenceCompare(cur, base);
        EXPECT_EQ(Rows(*added, {"name"}), expected.added) << "round " << round;
        EXPECT_EQ(Rows(*removed, {"name"}), expected.removed) << "round " << round;
        // Modified rows come current then baseline, so each two rows are joined as key/key to
        // match the reference's pairs.
        std::vector<std::string> pairs;
        const auto rows = Rows(*modified, {"name"});
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
            pairs.push_back(rows[i] + "/" + rows[i + 1]);
        }
        EXPECT_EQ(pairs, expected.modified) << "round " << round;
    }
}

TEST_F(CompareTablesTest, SizesOfOlderBaselinesAndFoldersNotReadAreNoDifferences) {
    Define(idTemp);
    // A baseline written before sizes had 64 bits holds them as 32-bit integers.
    baseline = std::make_unique<TDataTable>("cdsBaseline");
    // The baseline copies the current layout except that size becomes a 32-bit integer.
    for (TFieldDef def : current->Fields()) {
        if (def.name == "size") {
            def.kind = TFieldKind::Integer;
        }
        baseline->AddField(def);
    }
    // This replacement baseline is opened here and its index fields cleared, as Define does for
    // the other tables, so rows keep the order written.
    baseline->Open();
    baseline->SetIndexFieldNames("");
    const auto row = [](TDataTable& t, const std::string& name, const std::string& size) {
        t.Append();
        t.SetAsString("name", name);
        t.SetAsString("date", "2024-01-02  03:04:05");
        t.SetAsString("size", size);
        t.Post();
    };
    // "/t/kept" shows a 64-bit 5 equals a 32-bit 5. "/t/big" is 4294967296 + 5 and is still
    // expected as a modified pair against 5. "/t/locked" has no size on either side.
    row(*current, "/t/kept", "5");
    row(*current, "/t/big", "4294967301");
    row(*current, "/t/locked", "");
    row(*baseline, "/t/kept", "5");
    row(*baseline, "/t/big", "5"); // what a 32-bit size made of it
    row(*baseline, "/t/locked", "");
    row(*baseline, "/t/locked/inside", "7");
    row(*baseline, "/t/lockedness", "1");
    row(*baseline, "/t/gone", "1");
    // The folder not read ends in "/", so only rows below it are spared. "/t/lockedness" shares
    // the prefix without the slash and is still removed, as is "/t/gone".
    ASSERT_TRUE(TGridManager::CompareTables(*current, *baseline, nullptr, "Temp", *modified,
                                            *removed, *added, "name", {"/t/locked/"}));
    EXPECT_EQ(Rows(*modified, {"name", "size"}),
              (std::vector<std::string>{"/t/big|4294967301", "/t/big|5"}));
    // The folder's own row was read; what lies in it is not known to be gone.
    EXPECT_EQ(Rows(*removed, {"name"}), (std::vector<std::string>{"/t/lockedness", "/t/gone"}));
    EXPECT_EQ(added->RecordCount(), 0);
}

// A baseline read in batches, as a file is, gives the rows the whole-table comparison gives:
// keys written twice and in other letter case, groups split between batches, nulls, places
// not read. A row out of key order stops the streamed comparison.
TEST_F(CompareTablesTest, TheStreamedComparisonWritesWhatTheWholeTablesGive) {
    std::mt19937 random(20261213);
    // Keys differing in case, holding a space, a dot or a subfolder, or empty, with null among the
    // values, so groups of equal keys often span batches.
    const std::vector<std::string> keys{"/a", "/A", "/a b", "/a.txt", "/a/x", "/b", "/B", ""};
    const std::vector<std::string> values{"1", "2", "\x01"};
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    // Rows are stable-sorted by CompareText, the key order the streamed comparison needs from both
    // sides.
    const auto sorted = [&](int n) {
        std::vector<TRowTexts> rows;
        for (int i = 0; i < n; ++i) {
            rows.push_back({pick(keys), pick(values)});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const TRowTexts& a, const TRowTexts& b) {
            return TTextUtilities::CompareText(a[0], b[0]) < 0;
        });
        return rows;
    };
    // Reads back every field, so the streamed outputs must match the whole-table ones field for
    // field.
    const auto all = [](TDataTable& t) {
        std::vector<std::string> names;
        for (const TFieldDef& f : t.Fields()) {
            names.push_back(f.name);
        }
        return Rows(t, names);
    };
    for (int round = 0; round < 300; ++round) {
        // Every third round "/a/" is a folder not read.
        const std::vector<std::string> notRead =
            round % 3 == 0 ? std::vector<std::string>{"/a/"} : std::vector<std::string>{};
        Define(idProcesses);
        const std::vector<TRowTexts> cur =
            sorted(std::uniform_int_distribution<int>(0, 10)(random));
        const std::vector<TRowTexts> base =
            sorted(std::uniform_int_distribution<int>(0, 10)(random));
        Fill(*current, cur);
        Fill(*baseline, base);
        ASSERT_TRUE(TGridManager::CompareTables(*current, *baseline, nullptr, "Item", *modified,
                                                *removed, *added, "name", notRead));
        const auto expectedAdded = all(*added);
        const auto expectedRemoved = all(*removed);
        const auto expectedModified = all(*modified);

        Define(idProcesses);
        Fill(*current, cur);
        // Applies must accept this sorted current table with blanks around the key name.
        ASSERT_TRUE(TStreamedComparison::Applies(*current, " name "));
        TStreamedComparison streamed(*current, *modified, *removed, *added, "name", notRead);
        // Batches of 0 to 3 rows, empty ones included; n = 0 leaves at unchanged and feeds an
        // empty batch. With no baseline rows, at == 0 still lets one empty batch be fed before the
        // break.
        for (std::size_t at = 0; at < base.size() || at == 0;) {
            const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 3)(random);
            TDataTable batch("cdsBaseline");
            DefineGeneralLayout(idProcesses, batch);
            Fill(batch,
                 {base.begin() + static_cast<std::ptrdiff_t>(at),
                  base.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, base.size()))});
            ASSERT_TRUE(streamed.Feed(batch));
            at += n;
            if (base.empty()) {
                break;
            }
        }
        streamed.Finish();
        // BaselineCount is expected to count every baseline row fed across all batches.
        EXPECT_EQ(streamed.BaselineCount(), static_cast<int>(base.size()));
        EXPECT_EQ(all(*added), expectedAdded) << "round " << round;
        EXPECT_EQ(all(*removed), expectedRemoved) << "round " << round;
        EXPECT_EQ(all(*modified), expectedModified) << "round " << round;
    }

    Define(idProcesses);
    // A current table out of key order, "/b" before "/a", is expected to be refused with either
    // key text.
    Fill(*current, {{"/b", "1"}, {"/a", "1"}});
    EXPECT_FALSE(TStreamedComparison::Applies(*current, "name"));
    EXPECT_FALSE(TStreamedComparison::Applies(*current, "name;location"));
    Define(idProcesses);
    Fill(*current, {{"/a", "1"}});
    // A baseline batch out of key order makes Feed return false.
    Fill(*baseline, {{"/b", "1"}, {"/a", "1"}});
    TStreamedComparison streamed(*current, *modified, *removed, *added, "name", {});
    EXPECT_FALSE(streamed.Feed(*baseline));
}
