/*
 * Tests of the item list that TItemCatalogue::Current() creates for a model. The list holds 18
 * general items whose ids equal their positions, can be searched by id or by case-insensitive
 * name, and takes custom items added under a name. The tests cover the baseline and deletion flags
 * for each id, removing a custom item and shifting later ids down while their loaded state moves
 * with them, the first of two items with the same id winning, selection and serial numbers, the
 * default keys of each custom kind, and the reserved names.
 */
#include "../support/item_ids.h"
#include "model/item.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

// The helper makes a custom folder item with the given id and name, ready to pass to Add.
std::unique_ptr<TCustomFolderItem> Folder(std::int32_t id, const char* name) {
    auto item = std::make_unique<TCustomFolderItem>();
    item->id = id;
    item->name = name;
    return item;
}

} // namespace

TEST(ItemCatalogue, GeneralItemsHoldTheirIdsAndKeys) {
    // CreateItems returns a new, separately owned list each time, so tests that change it do not
    // affect each other.
    const auto catalogue = TItemCatalogue::Current().CreateItems();
    ASSERT_EQ(catalogue->Count(), 18);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(catalogue->ItemAt(i)->id, i);
        EXPECT_FALSE(catalogue->ItemAt(i)->isCustom);
        EXPECT_TRUE(catalogue->ItemAt(i)->loadAtStartup);
    }
    const TItem* modules = catalogue->FindById(idModules);
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->name, "Modules");
    EXPECT_EQ(modules->keyFields, "file;process");
    EXPECT_EQ(modules->sortFields, "process");
    EXPECT_EQ(catalogue->FindByName("processes"), catalogue->ItemAt(1));
    // Most Recently Used has no key fields at all.
    EXPECT_EQ(catalogue->FindByName("Most Recently Used")->keyFields, "");
    // The report's id does not belong to any item in this list.
    EXPECT_EQ(catalogue->FindById(idReport), nullptr);
    EXPECT_EQ(catalogue->NameOfId(99), "");
    EXPECT_FALSE(catalogue->IsCurrentLoaded(99));
    // ItemAt returns null past the last item instead of throwing.
    EXPECT_EQ(catalogue->ItemAt(18), nullptr);
}

TEST(ItemCatalogue, ItemClassTests) {
    // The range covers an invalid id, every general item, the report's id and a run of custom ids,
    // so each case of both flags is checked.
    for (int id = -1; id <= 25; ++id) {
        // Every custom id from 19 to 25 has baselines.
        const bool baselines = !(id == -1 || id == 0 || id == 16 || id == 17 || id == 18);
        EXPECT_EQ(TItemCatalogue::Current().HasBaselines(id), baselines) << id;
        const bool deletion =
            id == 4 || id == 5 || id == 6 || id == 8 || id == 9 || id == 14 || id == 16 || id == 17;
        EXPECT_EQ(TItemCatalogue::Current().SupportsDeletion(id), deletion) << id;
    }
}

TEST(ItemCatalogue, CustomItemsShiftDownWhenAnEarlierOneIsRemoved) {
    auto catalogue = TItemCatalogue::Current().CreateItems();
    catalogue->Add("First", Folder(19, "First"));
    catalogue->Add("Second", Folder(20, "Second"));
    catalogue->Add("Third", Folder(21, "Third"));
    catalogue->SetCurrentLoaded(21, true);
    ASSERT_TRUE(catalogue->Remove("FIRST"));
    // ShiftId finds its item by name without regard to case; a name that matches nothing is
    // ignored.
    catalogue->ShiftId("Second", -1);
    catalogue->ShiftId("third", -1);
    catalogue->ShiftId("nobody", -1);
    EXPECT_EQ(catalogue->FindById(19)->name, "Second");
    EXPECT_EQ(catalogue->FindById(20)->name, "Third");
    // The loaded flag set for Third's old id 21 moved with it to 20.
    EXPECT_TRUE(catalogue->IsCurrentLoaded(20));
    EXPECT_EQ(catalogue->FindById(21), nullptr);
    EXPECT_EQ(catalogue->FindByName("First"), nullptr);
    // The item is already gone, so a second Remove reports false.
    EXPECT_FALSE(catalogue->Remove("First"));
}

TEST(ItemCatalogue, TheFirstOfTwoItemsWithOneIdWins) {
    auto catalogue = TItemCatalogue::Current().CreateItems();
    catalogue->Add("A", Folder(19, "A"));
    catalogue->Add("B", Folder(19, "B"));
    // With two items sharing an id, FindById returns the first one added.
    EXPECT_EQ(catalogue->FindById(19)->name, "A");
}

TEST(ItemCatalogue, SelectionAndSerials) {
    auto catalogue = TItemCatalogue::Current().CreateItems();
    EXPECT_FALSE(catalogue->AnySelected());
    catalogue->FindById(idRun)->selected = true;
    EXPECT_TRUE(catalogue->AnySelected());
    catalogue->SetAllSelected(false);
    EXPECT_FALSE(catalogue->AnySelected());
    // The serial counter starts at 1 on a fresh list and goes up by one each call.
    EXPECT_EQ(catalogue->NextSerial(), 1);
    EXPECT_EQ(catalogue->NextSerial(), 2);
}

TEST(ItemCatalogue, CustomItemKindsCarryTheirKeys) {
    TCustomRegistryItem registry;
    EXPECT_EQ(registry.keyFields, "rootKey;path");
    registry.SetValues(true);
    // SetValues(true) adds name to the registry item's keys.
    EXPECT_EQ(registry.keyFields, "rootKey;path;name");
    EXPECT_EQ(registry.sortFields, "rootKey");
    EXPECT_EQ(registry.rootKey, TRootKey::CurrentUser);
    EXPECT_EQ(TCustomIniItem().keyFields, "section;entry");
    const TCustomFolderItem folder;
    EXPECT_EQ(folder.folderContent, 2);
    // A new folder item has no file filter at all, which is different from an empty one.
    EXPECT_FALSE(folder.fileFilter.has_value());
    EXPECT_EQ(folder.helpTopic, "CustomItems");
}

TEST(ItemCatalogue, ReservedNamesIgnoreCase) {
    EXPECT_EQ(kReservedNames.size(), 22u);
    for (const char* name : {"GENERAL", "report", "Drive Summary", "shared dlls"}) {
        EXPECT_TRUE(IsReservedItemName(name)) << name;
    }
    EXPECT_FALSE(IsReservedItemName("MyFolder"));
    // A name matches only as a whole, so "Reports" is not taken for the reserved "report".
    EXPECT_FALSE(IsReservedItemName("Reports"));
}
