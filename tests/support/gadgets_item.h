/*
 * Defines a test-only kind of item whose collector appends one row for each name/value pair in a
 * shared static list, shown in a two-column layout keyed and sorted by name. CatalogueWithGadgets
 * adds it to the standard catalogue, so tests fill GadgetRows before collecting.
 */
#pragma once

#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/data_table.h"
#include "model/table_layouts.h"

#include <string>
#include <utility>
#include <vector>

namespace driftscope::test_support {

// A test-only kind of item: its rows are the name/value pairs a test puts here.
inline std::vector<std::pair<std::string, std::string>>& GadgetRows() {
    // Static, so the list is shared by every test in the process and keeps its pairs until a test
    // changes it.
    static std::vector<std::pair<std::string, std::string>> rows;
    return rows;
}

// Ignores the item, the progress and the string list, and always returns true, so collecting
// cannot fail.
inline bool CollectGadgets(const TItem&, TDataTable& table, TProgress*, std::vector<std::string>&) {
    for (const auto& [name, value] : GadgetRows()) {
        table.Append();
        table.SetAsString("name", name);
        table.SetAsString("value", value);
        table.Post();
    }
    return true;
}

inline void GadgetsLayout(TDataTable& table) {
    TTableLayout::ForItem(table).Str("name", "Name", 150).Str("value", "Value", 200).Finish("name");
}

inline const TItemDescriptor& GadgetsItem() {
    // Built on the first call; every later call returns the same descriptor.
    static const TItemDescriptor item{
        .name = "Gadgets",
        .caption = "Gadgets",
        .tableName = "Gadgets",
        .keyFields = "name",
        .sortFields = "name",
        .helpTopic = "Home",
        .hasBaselines = true,
        .layout = TPerPlatform<TLayoutFunction>::Both(&GadgetsLayout),
        .collector = TPerPlatform<TCollector>::Both(&CollectGadgets),
        .icon = [](const TItem&) { return static_cast<int>(iiFile); },
        .optionBar = {TCommand::Properties},
        .viewMenu = {TCommand::Properties},
    };
    return item;
}

// The standard catalogue with the test-only item after the general items.
inline TItemCatalogue CatalogueWithGadgets() {
    TItemCatalogue catalogue = TItemCatalogue::Standard();
    catalogue.Add(GadgetsItem());
    return catalogue;
}

} // namespace driftscope::test_support
