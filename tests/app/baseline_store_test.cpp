#include "../support/item_ids.h"
#include "app/custom_items.h"
#include "app/main_model.h"
#include "base/progress.h"
#include "model/data_packet.h"
#include "model/table_layouts.h"
#include "model_fixture.h"
#include "platform/process_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace driftscope;

namespace {

class BaselineStoreTest : public test_support::TModelTest {
protected:
    void Touch(const std::string& name, int ageDays = 0) {
        std::ofstream(Baselines() / name) << "x";
        std::filesystem::last_write_time(Baselines() / name,
                                         std::filesystem::file_time_type::clock::now() -
                                             std::chrono::hours(24 * ageDays));
    }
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
            def.size = 260;
            table.AddField(def);
        }
        TTableLayouts::FinishTable(table);
        for (const auto& row : rows) {
            table.Append();
            for (const auto& [name, value] : row) {
                table.SetAsString(name, value);
            }
            table.Post();
        }
        for (const auto& entry : std::filesystem::directory_iterator(Baselines())) {
            std::filesystem::remove(entry.path());
        }
        TDataPacket::SaveToFile(table, Baselines() / "Environment Variables_46000.5.xml");
        model->ListBaselines(idEnvironmentVariables);
        return *model->LatestBaselineNode(idEnvironmentVariables);
    }
    // The report header's value for a label, or "-" when the header has no such line.
    std::string HeaderLine(const std::string& label) {
        TDataTable& report = model->Data().Report();
        for (report.First(); !report.Eof(); report.Next()) {
            if (report.AsString("name") == " " + label) {
                return report.AsString("value");
            }
        }
        return "-";
    }
    std::vector<std::string> Files(std::int32_t id) {
        std::vector<std::string> names;
        for (const TBaselineNode& n : model->View(id)->baselines) {
            names.push_back(n.file.fileName);
        }
        return names;
    }
};

} // namespace

TEST_F(BaselineStoreTest, ListingFindsAnItemsFilesAndTheLatestByItsNameTime) {
    Touch("Processes_46000.5.xml", 0);   // copied today: the newest file date
    Touch("Processes_46001.25.xml", 30); // the latest by name
    Touch("PROCESSES_46000.xml", 1);
    Touch("Processes_notanumber.xml", 2); // no stamp: its file date counts
    Touch("Processes_46002.txt");
    Touch("Run_46003.xml");
    Touch("Run_old_46004.xml", 3); // a custom item's file shares the Run prefix
    model->ListBaselines(idProcesses);
    const auto processes = Files(idProcesses);
    EXPECT_EQ(processes.size(), 4u);
    EXPECT_EQ(model->LatestBaselineNode(idProcesses)->file.fileName, "Processes_notanumber.xml")
        << "the file date of two days ago is later than the 2025 stamps";
    std::filesystem::remove(Baselines() / "Processes_notanumber.xml");
    model->ListBaselines(idProcesses);
    EXPECT_EQ(model->LatestBaselineNode(idProcesses)->file.fileName, "Processes_46001.25.xml");
    EXPECT_EQ(model->BaselineCount(idProcesses), 3);

    model->ListBaselines(idRun);
    ASSERT_EQ(Files(idRun).size(), 2u);
    const TBaselineNode& shared = model->View(idRun)->baselines.front();
    EXPECT_EQ(shared.file.fileName, "Run_46003.xml") << "ordered by time";
    EXPECT_NEAR(model->View(idRun)->baselines.back().time, TDateTimeUtilities::Now() - 3, 0.01);
    EXPECT_EQ(model->BaselineCount(idTemp), 0);
    EXPECT_EQ(model->LatestBaselineNode(idSoftware), nullptr);
}

TEST_F(BaselineStoreTest, CreatingCollectsFirstThenSavesAndLoads) {
    ASSERT_FALSE(catalogue->FindById(idEnvironmentVariables)->currentLoaded);
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    EXPECT_TRUE(catalogue->FindById(idEnvironmentVariables)->currentLoaded);
    ASSERT_EQ(model->BaselineCount(idEnvironmentVariables), 1);
    EXPECT_TRUE(catalogue->FindById(idEnvironmentVariables)->baselineLoaded);
    EXPECT_EQ(model->BaselineTable(idEnvironmentVariables)->RecordCount(), 2);
    EXPECT_EQ(model->View(idEnvironmentVariables)->baselineCount, " (2)");
    const auto names = Files(idEnvironmentVariables);
    EXPECT_EQ(names[0].rfind("Environment Variables_4", 0), 0u);

    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    ASSERT_EQ(model->BaselineCount(idEnvironmentVariables), 2);
    EXPECT_EQ(model->LatestBaselineNode(idEnvironmentVariables)->file.fileName,
              Files(idEnvironmentVariables)[1]);
    int selected = -1;
    const auto captions = model->BaselineSelector(idEnvironmentVariables, selected);
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_GE(selected, 0) << "the loaded baseline is selected";
    for (const auto& entry : std::filesystem::directory_iterator(Baselines())) {
        EXPECT_EQ(entry.path().extension(), ".xml") << "no temporary file stays";
    }
}

// Unattended, a large folder item's baseline is written as the walk collects it; the file is
// the one the window's way (collect everything, then save) writes. A name whose stored form
// sorts before the walk's last row of a batch breaks the order after that batch has left: the
// item is then collected again whole, and the file is still the same.
TEST_F(BaselineStoreTest, ABaselineWrittenWhileCollectingIsTheFileOfTheCollectedTable) {
    const auto folder = dir_ / "big";
    std::filesystem::create_directories(folder / "sub");
    // With "sub" and "sub/g", "x]" comes last in the second batch and "x\xff" first in the
    // third, in the walk's order; its stored form "x\x{FF}" sorts before "x]".
    const int files = 2 * static_cast<int>(TMainModel::kBaselineBatchRows) - 3;
    for (int i = 0; i < files; ++i) {
        std::ofstream(folder / ("f" + std::to_string(i))) << i;
    }
    std::ofstream(folder / "sub" / "g") << "g";
    TCustomItemDefinition definition;
    definition.name = "Big";
    definition.folder = folder.string();
    definition.subFolders = true;
    TCustomItems::StoreCustomItem(definition);
    TItem* item = model->LoadCustomItem("Big");
    ASSERT_NE(item, nullptr);
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto latest = [&] {
        model->ListBaselines(item->id);
        return read(Baselines() / model->LatestBaselineNode(item->id)->file.fileName);
    };
    const auto collectedAgain = [&] {
        const auto actions = LogActions();
        return std::count_if(actions.begin(), actions.end(), [](const std::string& a) {
            return a.find("Collecting Big again") != std::string::npos;
        });
    };
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored name sorts before the walk's" : "plain names");
        if (stored) {
            std::ofstream(folder / "x]") << "x";
            std::ofstream(folder / "x\xff") << "x";
        }
        options.commandLineMode = false;
        item->currentLoaded = false;
        ASSERT_TRUE(model->CreateBaseline(item->id, nullptr));
        const std::string whole = latest();
        ASSERT_GT(whole.size(), 1u << 20);
        const auto before = collectedAgain();

        options.commandLineMode = true;
        item->currentLoaded = false;
        ASSERT_TRUE(model->CreateBaseline(item->id, nullptr));
        EXPECT_EQ(latest(), whole);
        // Only a file system that keeps such bytes in names gives a name that needs storing.
        const auto listing = realFiles->ListFolder(folder.string(), false);
        const bool raw = std::any_of(listing.value.begin(), listing.value.end(),
                                     [](const TFileEntry& e) { return !e.validName; });
        EXPECT_EQ(collectedAgain() - before, raw ? 1 : 0);
        const int rows = files + 2 + (stored ? 2 : 0);
        EXPECT_EQ(model->View(item->id)->currentCount, " (" + std::to_string(rows) + ")");
        if (!stored) {
            EXPECT_FALSE(item->currentLoaded) << "the rows left memory";
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(Baselines())) {
        EXPECT_EQ(entry.path().extension(), ".xml") << "no temporary file stays";
    }
}

TEST_F(BaselineStoreTest, DeletingTheLoadedBaselineEmptiesTheView) {
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const TBaselineNode node = model->View(idEnvironmentVariables)->baselines.front();
    ui.answers.push_back({mrNo, false});
    EXPECT_FALSE(model->DeleteBaseline(idEnvironmentVariables, node));
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 1);
    EXPECT_TRUE(model->DeleteBaseline(idEnvironmentVariables, node));
    EXPECT_EQ(ui.shown.back().text,
              "Delete baseline '" + node.caption + "' from Environment Variables?");
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 0);
    EXPECT_FALSE(catalogue->FindById(idEnvironmentVariables)->baselineLoaded);
    EXPECT_EQ(model->BaselineTable(idEnvironmentVariables)->RecordCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(Baselines() / node.file.fileName));
    EXPECT_TRUE(test_support::InRecycleBin(dir_ / "share", node.file.fileName));
}

TEST_F(BaselineStoreTest, DeletingAllBaselinesAsksOnceAndEmptiesEveryItem) {
    Touch("Processes_46000.5.xml");
    Touch("Run_46000.5.xml");
    model->ReloadAllBaselines();
    EXPECT_TRUE(model->DeleteAllBaselines(nullptr));
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("Processes\r\n   "), std::string::npos);
    EXPECT_EQ(model->BaselineCount(idProcesses), 0);
    EXPECT_EQ(model->BaselineCount(idRun), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Baselines()));
}

TEST_F(BaselineStoreTest, ComparingCountsDifferencesAndWritesTheHeader) {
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
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, nullptr, nullptr, false), 0);

    facts.environment = {"A=1", "B=2", "C=3"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, latest, nullptr, true), 0);
    EXPECT_EQ(ui.shown.back().text, "No differences found.");
    model->CloseReport();
    EXPECT_FALSE(model->Report().shown);
    EXPECT_FALSE(model->Data().Added().Active());
}

TEST_F(BaselineStoreTest, ACollectionThatReportedAnErrorMakesTheComparisonIncomplete) {
    std::ofstream(dir_ / "hosts") << "127.0.0.1 localhost\n";
    facts.hostsFile = (dir_ / "hosts").string();
    ASSERT_TRUE(model->CreateBaseline(idHostsFile, nullptr));
    std::filesystem::remove(dir_ / "hosts");
    std::filesystem::create_directory(dir_ / "hosts"); // present, but cannot be read as a file
    model->RefreshItem(idHostsFile, nullptr);
    EXPECT_TRUE(catalogue->FindById(idHostsFile)->currentLoaded) << "the refresh itself succeeds";
    EXPECT_EQ(
        model->CompareItem(idHostsFile, model->LatestBaselineNode(idHostsFile), nullptr, false),
        -1);
}

TEST_F(BaselineStoreTest, ACancelledCollectionCreatesNoBaseline) {
    TProgress progress;
    progress.SetCancelled(true);
    EXPECT_FALSE(model->CreateBaseline(idEnvironmentVariables, &progress));
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Baselines()));
}

TEST_F(BaselineStoreTest, TemporaryFilesOfEndedWritersAreRemovedAndRunningOnesKept) {
    const std::string own =
        "Processes_46000.5.xml." + std::to_string(TProcessInfo::CurrentProcessId()) + ".tmp";
    Touch("Processes_46000.4.xml.2147483000.tmp"); // a writer that is gone
    Touch(own);
    Touch("Processes_46000.3.xml");
    Touch("notes.tmp"); // not a writer's file
    model->RemoveStaleTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(Baselines() / "Processes_46000.4.xml.2147483000.tmp"));
    EXPECT_TRUE(std::filesystem::exists(Baselines() / own));
    EXPECT_TRUE(std::filesystem::exists(Baselines() / "Processes_46000.3.xml"));
    EXPECT_TRUE(std::filesystem::exists(Baselines() / "notes.tmp"));
    model->ListBaselines(idProcesses);
    EXPECT_EQ(Files(idProcesses), (std::vector<std::string>{"Processes_46000.3.xml"}));
}

TEST_F(BaselineStoreTest, ANewDateFormatRewritesTheTimeLabelsAndTheBaselineCaptions) {
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    Touch("Environment Variables_40000.5.xml");
    model->ListBaselines(idEnvironmentVariables);
    const TItemViewState& view = *model->View(idEnvironmentVariables);
    ASSERT_EQ(view.baselines.size(), 2u);
    int selected = -1;
    model->BaselineSelector(idEnvironmentVariables, selected);
    ASSERT_EQ(selected, 1) << "the created baseline is loaded";
    TDateTimeUtilities::SetDateFormatOption(1);
    const std::unique_ptr<void, void (*)(void*)> restore(
        &selected, [](void*) { TDateTimeUtilities::SetDateFormatOption(0); });
    model->RewriteTimeTexts();
    const TItem& item = *catalogue->FindById(idEnvironmentVariables);
    EXPECT_EQ(view.currentTime, TDateTimeUtilities::FormatDateTimeText(item.currentTime) + "  ");
    for (const TBaselineNode& node : view.baselines) {
        EXPECT_EQ(node.caption, TDateTimeUtilities::FormatDateTimeText(node.time));
    }
    EXPECT_EQ(view.baselineTime, view.baselines[1].caption + "  ");
    EXPECT_NE(view.baselines[0].caption.find(", 2009"), std::string::npos) << "long date";
    model->BaselineSelector(idEnvironmentVariables, selected);
    EXPECT_EQ(selected, 1) << "the loaded baseline is still the one selected";
    EXPECT_TRUE(model->View(idProcesses)->currentTime.empty()) << "views not loaded stay empty";
}

// A baseline written by another version of the program, with a field this one does not know
// or without one it knows, is compared on the fields both have, read whole or as it is
// compared; the header names the fields left out.
TEST_F(BaselineStoreTest, ABaselineOfAnotherVersionIsComparedOnTheFieldsBothHave) {
    constexpr TFieldKind kText = TFieldKind::String;
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, TFieldKind>> fields;
        int differences;
        const char* notCompared;
    };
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
                rows.back().emplace_back(field, f == "name" ? name : f == "value" ? value : "sh");
            }
        }
        const TBaselineNode node = WriteOtherVersion(c.fields, rows);
        facts.environment = {"A=1", "B=changed", "D=4"};
        bool read = false;
        EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read),
                  c.differences);
        EXPECT_TRUE(read);
        EXPECT_EQ(HeaderLine("Fields not compared:"), c.notCompared);
        EXPECT_EQ(model->Report().removedCount, " (1)");

        ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
        EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), c.differences);
        EXPECT_EQ(HeaderLine("Fields not compared:"), c.notCompared);
        EXPECT_TRUE(model->ComparisonFailure().empty());
        const auto actions = LogActions();
        EXPECT_NE(std::find(actions.begin(), actions.end(),
                            std::string("Fields not compared for Environment Variables: ") +
                                c.notCompared),
                  actions.end());
        model->ClearBaselineView(idEnvironmentVariables);
    }
    // A baseline of this version has every field: no such line.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const TBaselineNode own = *model->LatestBaselineNode(idEnvironmentVariables);
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &own, nullptr, false), 0);
    EXPECT_EQ(HeaderLine("Fields not compared:"), "-");
}

// A baseline that cannot be compared fails the item with its real cause: the field and the
// file, or the file that could not be read; a row lost in its row data is no added row.
TEST_F(BaselineStoreTest, ABaselineThatCannotBeComparedNamesTheFieldAndTheFile) {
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
        EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read), -1);
        EXPECT_TRUE(read) << "the file itself was read";
        const std::string streamed = model->ComparisonFailure();
        ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
        EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), -1);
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
    const std::size_t row = text.find("<ROW ", text.find("<ROW ") + 1);
    ASSERT_NE(row, std::string::npos);
    text.replace(row, 4, "<ITEM");
    std::ofstream(node.file.Path(), std::ios::binary | std::ios::trunc) << text;
    bool read = true;
    EXPECT_EQ(model->CompareWithBaselineFile(idEnvironmentVariables, node, read), -1);
    EXPECT_FALSE(read);
    EXPECT_EQ(model->ComparisonFailure(), "the baseline could not be read: " + node.file.Path());
    EXPECT_FALSE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, nullptr, false), -1);
    EXPECT_EQ(model->Data().Added().RecordCount(), 0);
}

// Current data collected before the baseline was made (automatic refresh off) is collected
// again, through the progress window, before it is compared: the comparison never gives an
// all-clear for data older than the baseline. A baseline stamped ahead of the clock is
// compared with a warning in the header.
TEST_F(BaselineStoreTest, CurrentDataOlderThanTheBaselineIsCollectedAgainFirst) {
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
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, true), 1);
    EXPECT_GE(item.currentTime, node.time);
    EXPECT_EQ(model->Report().modifiedCount, " (1)");
    EXPECT_EQ(HeaderLine("Warning:"), "-");
    for (const TMessageRequest& shown : ui.shown) {
        EXPECT_NE(shown.text, "No differences found.");
    }
    // Data collected after the baseline is compared as it is.
    facts.environment = {"A=1"};
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, false), 1);

    // Cancel in the collection: no comparison.
    item.currentTime = node.time - 1.0 / 24;
    progress.SetCancelled(true);
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &node, &progress, false), -1);
    EXPECT_EQ(model->ComparisonFailure(), "the comparison was cancelled");

    // Stamped in the future: still older after collecting again, and the report says so.
    std::filesystem::copy_file(node.file.Path(), Baselines() / "Environment Variables_99999.5.xml");
    model->ListBaselines(idEnvironmentVariables);
    const TBaselineNode future = *model->LatestBaselineNode(idEnvironmentVariables);
    ASSERT_EQ(future.file.fileName, "Environment Variables_99999.5.xml");
    ASSERT_TRUE(model->RefreshItem(idEnvironmentVariables, nullptr));
    ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, future, nullptr));
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables, &future, nullptr, false), 0);
    EXPECT_EQ(HeaderLine("Warning:"), "The current data is older than the baseline.");
}
