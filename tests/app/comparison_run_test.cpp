/*
 * Exercises the model's comparison of an item's current data against a saved baseline, through
 * both CompareItem and CompareWithBaselineFile. It checks the difference counts, the report header
 * lines and what each path returns when a baseline lacks fields, carries unknown ones, holds the
 * wrong value kind or cannot be read. It also covers current data that is older than the baseline.
 * The fixture supplies the fake facts, the options, the UI message log and the baselines
 * directory. The first helper writes a lone baseline file and lists it, and the second reads one
 * header line back from the report table.
 */
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "app/main_model.h"
#include "base/progress.h"
#include "model/data_packet.h"
#include "model/table_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace driftscope;

namespace {

// Adds two helpers on top of the shared model fixture: one builds a baseline table with a chosen
// field set and makes it the item's only listed baseline, and the other looks up report header
// values.
class ComparisonRunTest : public test_support::TModelTest {
protected:
    // Writes a baseline of Environment Variables as another version of the program would:
    // these fields after the common columns, these rows (texts, by field name).
    TBaselineNode
    WriteOtherVersion(const std::vector<std::pair<const char*, TFieldKind>>& fields,
                      const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
        TDataTable table("cdsOther");
        TTableLayouts::DefineCommonColumns(table);
        for (const auto& [name, kind] : fields) {
            TFieldDef def;
            def.name = name;
            def.kind = kind;
            // Every added field gets the same size, whatever its kind, so an Integer field differs
            // from the text ones only in its kind.
            def.size = 260;
            table.AddField(def);
        }
        // Called after the last field is defined and before any row is appended.
        TTableLayouts::FinishTable(table);
        for (const auto& row : rows) {
            table.Append();
            for (const auto& [name, value] : row) {
                // Fields a row does not name stay unset, and every name in a row must be one of
                // the fields defined above.
                table.SetAsString(name, value);
            }
            table.Post();
        }
        // Deletes every file in the baselines directory so that the file saved next is the only
        // one, and LatestBaselineNode must return it.
        for (const auto& entry : std::filesystem::directory_iterator(Baselines())) {
            std::filesystem::remove(entry.path());
        }
        TDataPacket::SaveToFile(table, Baselines() / "Environment Variables_46000.5.xml");
        // Lists the baselines again so that the new file becomes the item's latest node. The node
        // is then returned by value.
        model->ListBaselines(idEnvironmentVariables);
        return *model->LatestBaselineNode(idEnvironmentVariables);
    }
    // The report header's value for a label, or "-" when the header has no such line.
    std::string HeaderLine(const std::string& label) {
        TDataTable& report = model->Data().Report();
        for (report.First(); !report.Eof(); report.Next()) {
            // Report labels are stored with a leading space, as the first header row " Comparison
            // type:" shows. The label passed in therefore omits it.
            if (report.AsString("name") == " " + label) {
                return report.AsString("value");
            }
        }
        return "-";
    }
};

} // namespace

// Baseline A=1, B=2, C=3 against current A=1, b=changed, D=4 gives 3 differences. Names match
// without regard to case, so b modifies B, C is removed and D is added, which is why the added
// count is 1 and not 2.
TEST_F(ComparisonRunTest, ComparingCountsDifferencesAndWritesTheHeader) {
    facts.environment = {"A=1", "B=2", "C=3"};
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    facts.environment = {"A=1", "b=changed", "D=4"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    const TBaselineNode* latest = model->LatestBaselineNode(idEnvironmentVariables);
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, latest, nullptr, false), 3);
    EXPECT_EQ(model->Report().addedCount, " (1)");
    EXPECT_EQ(model->Report().modifiedCount, " (1)");
    TDataTable& report = model->Data().Report();
    report.First();
    EXPECT_EQ(report.AsString("name"), " Comparison type:");
    EXPECT_EQ(report.AsString("value"), "Environment Variables");
    EXPECT_EQ(report.RecordCount(), 6);
    // A null baseline node yields 0, not the -1 that a failed comparison gives.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, nullptr, nullptr, false), 0);

    facts.environment = {"A=1", "B=2", "C=3"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    // With the last argument true, a comparison that finds nothing shows the "No differences
    // found." message.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, latest, nullptr, true), 0);
    EXPECT_EQ(ui.shown.back().text, "No differences found.");
    // Closing the report both hides it and closes the Added table.
    model->CloseReport();
    EXPECT_FALSE(model->Report().shown);
    EXPECT_FALSE(model->Data().Added().Active());
}

TEST_F(ComparisonRunTest, ACollectionThatReportedAnErrorMakesTheComparisonIncomplete) {
    // Writes a readable hosts file so that the baseline has real content to compare against.
    std::ofstream(dir_ / "hosts") << "127.0.0.1 localhost\n";
    facts.hostsFile = (dir_ / "hosts").string();
    ASSERT_TRUE(model->CreateBaseline(idHostsFile, nullptr));
    std::filesystem::remove(dir_ / "hosts");
    std::filesystem::create_directory(dir_ / "hosts"); // present, but cannot be read as a file
    model->RefreshItem(idHostsFile, nullptr);
    EXPECT_TRUE(catalogue->FindById(idHostsFile)->currentLoaded) << "the refresh itself succeeds";
    // The item's collection reported an error, so the comparison returns -1 rather than a
    // difference count, even though the refresh succeeded.
    EXPECT_EQ(
        model->CompareItem(idHostsFile, model->LatestBaselineNode(idHostsFile), nullptr, false),
        -1);
}

TEST_F(ComparisonRunTest, ABaselineOfAnotherVersionIsComparedOnTheFieldsBothHave) {
    constexpr TFieldKind kText = TFieldKind::String;
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, TFieldKind>> fields;
        int differences;
        const char* notCompared;
    };
    // Against current A=1, B=changed, D=4, a baseline with name and value finds B modified, C
    // removed and D added, making 3. Without values, B matches by name only, which leaves 2. The
    // expected text names the missing field before the unknown one, even where the file defines
    // origin first.
    const Case cases[] = {
        {"a field this version does not know",
         {{"name", kText}, {"value", kText}, {"origin", kText}},
         3,
         "origin (unknown to this version)"},
        {"without the values", {{"name", kText}}, 2, "value (not in the baseline)"},
        {"both",
         {{"origin", kText}, {"name", kText}},
         2,
         "value (not in the baseline); origin (unknown to this version)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::vector<std::pair<const char*, const char*>>> rows;
        for (const auto& [name, value] : {std::pair{"A", "1"}, {"B", "2"}, {"C", "3"}}) {
            rows.emplace_back();
            for (const auto& [field, kind] : c.fields) {
                const std::string_view f = field;
                // Fills name and value from the row pair and any other field with "sh".
                rows.back().emplace_back(field, f == "name" ? name : f == "value" ? value : "sh");
            }
        }
        const TBaselineNode node = WriteOtherVersion(c.fields, rows);
        facts.environment = {"A=1", "B=changed", "D=4"};
        bool read = false;
        // This path reads the file directly and sets read to true once the file has been parsed.
        EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read),
                  c.differences);
        EXPECT_TRUE(read);
        EXPECT_EQ(HeaderLine("Fields not compared:"), c.notCompared);
        EXPECT_EQ(model->Report().removedCount, " (1)");

        // Compares the same file again after it is loaded as the item's baseline, and expects the
        // same count and header line.
        ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
        EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), c.differences);
        EXPECT_EQ(HeaderLine("Fields not compared:"), c.notCompared);
        EXPECT_TRUE(model->ComparisonFailure().empty());
        const auto actions = LogActions();
        EXPECT_NE(std::find(actions.begin(), actions.end(),
                            std::string("Fields not compared for Environment Variables: ") +
                                c.notCompared),
                  actions.end());
        // Drops the loaded baseline before the next case replaces the file.
        model->ClearBaselineView(idEnvironmentVariables);
    }
    // A baseline of this version has every field: no such line.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const TBaselineNode own = *model->LatestBaselineNode(idEnvironmentVariables);
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &own, nullptr, false), 0);
    EXPECT_EQ(HeaderLine("Fields not compared:"), "-");
}

TEST_F(ComparisonRunTest, ABaselineThatCannotBeComparedNamesTheFieldAndTheFile) {
    constexpr TFieldKind kText = TFieldKind::String;
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, TFieldKind>> fields;
        const char* cause;
    };
    const Case cases[] = {
        {"without the key field", {{"value", kText}}, "no key field 'name'"},
        {"values of another kind",
         {{"name", kText}, {"value", TFieldKind::Integer}},
         "field 'value' holds integers, where this version keeps text"},
    };
    facts.environment = {"A=1", "B=2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TBaselineNode node = WriteOtherVersion(c.fields, {{{"value", "1"}}});
        bool read = false;
        // The file parses but cannot be compared, so read is true while the result is -1.
        EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read), -1);
        EXPECT_TRUE(read) << "the file itself was read";
        // Keeps the streamed failure text, because the CompareItem call below replaces
        // ComparisonFailure.
        const std::string streamed = model->ComparisonFailure();
        ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
        EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), -1);
        // Both paths must name the file path and the specific cause.
        for (const std::string& failure : {streamed, model->ComparisonFailure()}) {
            EXPECT_NE(failure.find(node.file.Path()), std::string::npos) << failure;
            EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        }
        EXPECT_EQ(model->Data().Added().RecordCount(), 0);
        model->ClearBaselineView(idEnvironmentVariables);
    }

    // The second row of the file replaced by other XML.
    const TBaselineNode node =
        WriteOtherVersion({{"name", kText}, {"value", kText}},
                          {{{"name", "A"}, {"value", "1"}}, {{"name", "B"}, {"value", "2"}}});
    std::string text;
    {
        std::ifstream in(node.file.Path(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Finds the second "<ROW " by searching from one past the first. A file with a single row
    // yields npos, which stops the test.
    const std::size_t row = text.find("<ROW ", text.find("<ROW ") + 1);
    ASSERT_NE(row, std::string::npos);
    // Swaps the four characters "<ROW" for "<ITEM" and leaves the rest of that element as written.
    text.replace(row, 4, "<ITEM");
    std::ofstream(node.file.Path(), std::ios::binary | std::ios::trunc) << text;
    // Starts read as true so that the call must clear it when parsing fails.
    bool read = true;
    EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read), -1);
    EXPECT_FALSE(read);
    EXPECT_EQ(model->ComparisonFailure(), "the baseline could not be read: " + node.file.Path());
    // Loading the damaged file fails too, and CompareItem then reports -1 with no added rows.
    EXPECT_FALSE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), -1);
    EXPECT_EQ(model->Data().Added().RecordCount(), 0);
}

TEST_F(ComparisonRunTest, CurrentDataOlderThanTheBaselineIsCollectedAgainFirst) {
    options.autoRefreshCurrent = false;
    facts.environment = {"A=1"};
    ASSERT_TRUE(model->RefreshItem(idEnvironmentVariables, nullptr));
    // Made from the table already collected: stamped after it.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const TBaselineNode node = *model->LatestBaselineNode(idEnvironmentVariables);
    TItem& item = *catalogue->FindById(idEnvironmentVariables);
    item.currentTime = node.time - 1.0 / 24; // collected an hour before
    facts.environment = {"A=2"};

    TProgress progress;
    // The current data is older than the baseline, so it is collected again first, even with auto
    // refresh off. The new A=2 against the baseline's A=1 gives 1 modification.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, true), 1);
    EXPECT_GE(item.currentTime, node.time);
    EXPECT_EQ(model->Report().modifiedCount, " (1)");
    EXPECT_EQ(HeaderLine("Warning:"), "-");
    for (const TMessageRequest& shown : ui.shown) {
        EXPECT_NE(shown.text, "No differences found.");
    }
    // Data collected after the baseline is compared as it is.
    facts.environment = {"A=1"};
    // The current data (A=2) is now newer than the baseline, so it is not collected again. The
    // fact change to A=1 goes unseen, and the count stays 1.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, false), 1);

    // Cancel in the collection: no comparison.
    item.currentTime = node.time - 1.0 / 24;
    progress.SetCancelled(true);
    // A cancelled progress stops the recollection, so no comparison runs.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, false), -1);
    EXPECT_EQ(model->ComparisonFailure(), "the comparison was cancelled");

    // Stamped in the future: still older after collecting again, and the report says so.
    std::filesystem::copy_file(node.file.Path(), Baselines() / "Environment Variables_99999.5.xml");
    model->ListBaselines(idEnvironmentVariables);
    const TBaselineNode future = *model->LatestBaselineNode(idEnvironmentVariables);
    ASSERT_EQ(future.file.fileName, "Environment Variables_99999.5.xml");
    ASSERT_TRUE(model->RefreshItem(idEnvironmentVariables, nullptr));
    ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, future, nullptr));
    // The refresh collects A=1, which matches the copy, yet the data is still older than the
    // future stamp, so the header carries the warning.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &future, nullptr, false), 0);
    EXPECT_EQ(HeaderLine("Warning:"), "The current data is older than the baseline.");
}
