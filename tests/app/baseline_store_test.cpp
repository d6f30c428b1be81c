#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "app/custom_items.h"
#include "app/main_model.h"
#include "base/progress.h"
#include "model/data_packet.h"
#include "model/table_layouts.h"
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
    const int files = 2 * static_cast<int>(TBaselineStore::kBaselineBatchRows) - 3;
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

TEST_F(BaselineStoreTest, DeletingAllBaselinesAsksOnceKeepsThemOnEnterAndUsesTheTrash) {
    Touch("Processes_46000.5.xml");
    Touch("Run_46000.5.xml");
    model->ReloadAllBaselines();
    // Enter answers with the default, which keeps every baseline.
    EXPECT_FALSE(model->DeleteAllBaselines(nullptr));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].defaultResult, mrNo);
    EXPECT_EQ(model->BaselineCount(idProcesses), 1);
    EXPECT_TRUE(std::filesystem::exists(Baselines() / "Run_46000.5.xml"));

    ui.answers.push_back({mrYes, false});
    EXPECT_TRUE(model->DeleteAllBaselines(nullptr));
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[1].text.find("Processes\r\n   "), std::string::npos);
#ifdef _WIN32
    const std::string place = "the Recycle Bin";
#else
    const std::string place = "the trash (" + (dir_ / "share" / "Trash").string() + ")";
#endif
    EXPECT_NE(ui.shown[1].text.find("moved to " + place + ", from where they can be restored"),
              std::string::npos);
    EXPECT_EQ(model->BaselineCount(idProcesses), 0);
    EXPECT_EQ(model->BaselineCount(idRun), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Baselines()));
    EXPECT_TRUE(test_support::InRecycleBin(dir_ / "share", "Run_46000.5.xml"));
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
// A baseline that cannot be compared fails the item with its real cause: the field and the
// file, or the file that could not be read; a row lost in its row data is no added row.
// Current data collected before the baseline was made (automatic refresh off) is collected
// again, through the progress window, before it is compared: the comparison never gives an
// all-clear for data older than the baseline. A baseline stamped ahead of the clock is
// compared with a warning in the header.
