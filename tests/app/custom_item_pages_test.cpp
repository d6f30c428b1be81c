/*
 * Covers the life of custom items in the main model. A definition whose folder has gone prompts
 * the user to drop it. Deleting an item removes its catalogue entry, definition, baselines and
 * grid layouts, and then renumbers the later items down by one. Answers to questions come from the
 * ui.answers queue, and the messages shown are read back from ui.shown.
 */
#include "../support/item_ids.h"
#include "app/custom_items.h"
#include "app/report_runs.h"
#include "custom_items_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace driftscope;

namespace {

class CustomItemPagesTest : public test_support::TCustomItemsTest {};

} // namespace

TEST_F(CustomItemPagesTest, AMissingTargetAsksToDropTheDefinitionAndARootAloneAlwaysBuilds) {
    const std::string folder = StoreFolderItem("Gone");
    // Removing the folder after its definition is stored is what makes the load fail and ask the
    // question below.
    std::filesystem::remove(folder);
    ui.answers.push_back({mrNo, false});
    model->LoadCustomItems();
    EXPECT_EQ(LastMessage(), "Cannot create custom item 'Gone'.\r\n\r\nFolder not found:\r\n" +
                                 folder + "\r\n\r\nRemove reference to custom item?");
    EXPECT_EQ(catalogue->FindByName("Gone"), nullptr);
    EXPECT_EQ(TCustomItems::DefinitionNames(), std::vector<std::string>{"Gone"}) << "kept on No";
    model->LoadCustomItems(); // the default answer is Yes
    EXPECT_TRUE(TCustomItems::DefinitionNames().empty());

    // Type 1 makes a registry item, and a key that is only a root name must build without any
    // message.
    Put("WholeRoot", TRegValue::FromDword("type", 1));
    Put("WholeRoot", TRegValue::FromString("key", "HKEY_USERS"));
    ui.shown.clear();
    const TItem* root = model->LoadCustomItem("WholeRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ui.shown.empty());
    // Gone's definition was dropped above, so WholeRoot is the first custom item and takes
    // idFirstCustom.
    EXPECT_EQ(root->id, idFirstCustom);
}

TEST_F(CustomItemPagesTest, DeletingTheFirstOfThreeMovesTheOthersDown) {
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const std::string folder = StoreFolderItem(name);
        std::ofstream(folder + "/file.txt") << name;
        ASSERT_NE(model->CreateCustomItem(name, nullptr), nullptr);
    }
    // Ids follow creation order, so Alpha, Beta and Gamma hold 19, 20 and 21; Alpha is the one
    // deleted through idFirstCustom below.
    EXPECT_EQ(catalogue->FindByName("Gamma")->id, 21);
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    TReportRuns::BuildExportSet(*model, 21, headers, grids);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(headers[1][0], "Gamma");
    EXPECT_EQ(headers[1][1], (dir_ / "target_Gamma").string()) << "the detail line";
    EXPECT_EQ(headers[1][2], "Current");
    ASSERT_TRUE(catalogue->FindByName("Alpha")->currentLoaded) << "a new item is collected";
    for (const std::int32_t id : {19, 20, 21}) {
        ASSERT_TRUE(model->CreateBaseline(id, nullptr));
    }
    // Layouts are stored for both Alpha and Beta so the deletion can be seen to remove only
    // Alpha's.
    for (const char* name : {"Alpha", "Beta"}) {
        ASSERT_TRUE(registry
                        ->WriteValue(TRootKey::CurrentUser,
                                     Root() + "\\themes\\(Default)\\grids\\" + name,
                                     TRegValue::FromString("columns", "name"))
                        .Ok());
    }

    ASSERT_TRUE(model->DeleteCustomItem(idFirstCustom));
    EXPECT_EQ(catalogue->FindByName("Alpha"), nullptr);
    // The remaining definitions may come back in either order.
    EXPECT_TRUE(TCustomItems::DefinitionNames() == (std::vector<std::string>{"Beta", "Gamma"}) ||
                TCustomItems::DefinitionNames() == (std::vector<std::string>{"Gamma", "Beta"}));
    for (const auto& entry : std::filesystem::directory_iterator(Baselines())) {
        // rfind at position 0 tests for a prefix: no file in the baselines folder may start with
        // Alpha's name and an underscore.
        EXPECT_NE(entry.path().filename().string().rfind("Alpha_", 0), 0u) << "Alpha's baseline";
    }
    const std::string layouts = Root() + "\\themes\\(Default)\\grids\\";
    EXPECT_FALSE(registry->KeyExists(TRootKey::CurrentUser, layouts + "Alpha").value);
    EXPECT_TRUE(registry->KeyExists(TRootKey::CurrentUser, layouts + "Beta").value);

    struct Expect {
        const char* name;
        std::int32_t id;
    };
    // Beta moves from 20 to 19 and Gamma from 21 to 20. Each keeps a page index equal to its id,
    // its caption, its one baseline and the one file of its folder.
    for (const Expect e : {Expect{"Beta", 19}, Expect{"Gamma", 20}}) {
        const TItem* item = catalogue->FindByName(e.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->id, e.id);
        EXPECT_EQ(model->View(e.id)->pageIndex, e.id);
        EXPECT_EQ(model->View(e.id)->currentCaption, std::string(e.name) + " (current)");
        ASSERT_EQ(model->View(e.id)->baselines.size(), 1u) << "its baseline intact";
        EXPECT_EQ(model->CurrentTable(e.id)->RecordCount(), 1);
    }
    ASSERT_EQ(model->CustomMenu().size(), 2u);
    EXPECT_EQ(model->CustomMenu()[1].caption, "Gamma");
    EXPECT_EQ(model->CustomMenu()[1].tag, 20);
    EXPECT_EQ(model->CustomToolbar()[0].tag, 19);
    // Ids and page indices now end at 20, so there are 21 pages.
    EXPECT_EQ(model->PageCount(), 21);

    // Declining the confirmation leaves the item in place, and the call returns false.
    ui.answers.push_back({mrNo, false});
    EXPECT_FALSE(model->DeleteCustomItem(19));
    EXPECT_NE(catalogue->FindByName("Beta"), nullptr);
}
