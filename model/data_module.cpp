/*
 * Builds and owns every data table: three system information tables, each general item's current
 * table, a baseline twin for items with baselines, and four report tables. Names are looked up by
 * a case-insensitive linear search. The per-id accessors turn an item id into one of those names,
 * and the destructor closes each table.
 */
#include "model/data_module.h"

#include "values/text_utilities.h"

namespace driftscope {
TdmMain::TdmMain(std::vector<TItemTables> items) : items_(std::move(items)) {
    DefineAllTables();
}

TdmMain::~TdmMain() {
    CloseAllTables();
}

// Each table sits behind a unique_ptr, so the returned reference stays valid as tables_ grows.
TDataTable& TdmMain::Create(std::string name) {
    tables_.push_back(std::make_unique<TDataTable>(std::move(name)));
    return *tables_.back();
}

void TdmMain::DefineAllTables() {
    // Clearing first means a second call destroys the earlier tables and any references to them.
    tables_.clear();
    TTableLayouts::DefineSystemInformationTable(Create("cdsSystemInformation"));
    TTableLayouts::DefineSpecialFoldersTable(Create("cdsSpecialFolders"));
    TTableLayouts::DefineDiskDrivesSummaryTable(Create("cdsDiskDrivesSummary"));
    // Items with baselines first, as the data module has always listed them.
    for (const bool baseline : {true, false}) {
        // The true pass adds "cds"+name and "cdsBaseline"+name for each baseline item, and the
        // false pass adds only "cds"+name; items without a layout get no table. Name "Processes"
        // yields "cdsProcesses" and "cdsBaselineProcesses".
        for (const TItemTables& item : items_) {
            if (item.layout == nullptr || item.baseline != baseline) {
                continue;
            }
            item.layout(Create("cds" + item.name));
            if (baseline) {
                item.layout(Create("cdsBaseline" + item.name));
            }
        }
    }
    // The report tables get their layouts later: "cdsReport" with the report page, the
    // other three with each comparison.
    for (const char* name : {"cdsAdded", "cdsRemoved", "cdsModified", "cdsReport"}) {
        Create(name);
    }
}

void TdmMain::CloseAllTables() {
    for (const auto& table : tables_) {
        table->Close();
    }
}

const TdmMain::TItemTables* TdmMain::ItemTables(std::int32_t id) const {
    // A negative id or one past the end gives null, so every per-id accessor returns nothing for
    // it.
    if (id < 0 || static_cast<std::size_t>(id) >= items_.size()) {
        return nullptr;
    }
    return &items_[static_cast<std::size_t>(id)];
}

void TdmMain::DefineItemTable(std::int32_t id, TDataTable& table) const {
    const TItemTables* item = ItemTables(id);
    if (item != nullptr && item->baseline && item->layout != nullptr) {
        item->layout(table);
    }
}

TDataTable* TdmMain::CurrentSourceOf(std::int32_t id) const {
    const TItemTables* item = ItemTables(id);
    // Null for items without baselines even when their "cds" table exists; CurrentTableOf does not
    // make that distinction.
    return item != nullptr && item->baseline ? FindTable("cds" + item->name) : nullptr;
}

TDataTable* TdmMain::BaselineSourceOf(std::int32_t id) const {
    const TItemTables* item = ItemTables(id);
    return item != nullptr && item->baseline ? FindTable("cdsBaseline" + item->name) : nullptr;
}

TDataTable* TdmMain::CurrentTableOf(std::int32_t id) const {
    const TItemTables* item = ItemTables(id);
    return item != nullptr ? FindTable("cds" + item->name) : nullptr;
}

TDataTable* TdmMain::FindTable(std::string_view name) const {
    for (const auto& table : tables_) {
        // The first match wins, so two items with the same name share the first one's table.
        if (TTextUtilities::SameText(table->Name(), name)) {
            return table.get();
        }
    }
    return nullptr;
}

TDataTable& TdmMain::Table(std::string_view name) const {
    TDataTable* table = FindTable(name);
    if (table == nullptr) {
        throw EDataTableError("No table named " + std::string(name));
    }
    return *table;
}

} // namespace driftscope
