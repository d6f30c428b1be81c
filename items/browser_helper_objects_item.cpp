/*
 * Describes the Browser Helper Objects item. Its rows come from registry keys loaded by
 * LoadBrowserHelperObjects, are laid out with the shared object table, and are keyed and sorted by
 * unique identifier. The rows have baselines and can be deleted and quarantined, and the item
 * always shows the browser picture.
 */
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& BrowserHelperObjectsItem() {
    static const TItemDescriptor item{
        .name = "Browser Helper Objects",
        .caption = "Browser Helper Objects",
        .tableName = "BHO",
        .keyFields = "uniqueIdentifier",
        .sortFields = "uniqueIdentifier",
        .helpTopic = "BrowserObjects",
        .hasBaselines = true,
        .supportsDeletion = true,
        .rowSource = TRowSource::RegistryKey,
        .layout = TPerPlatform<TLayoutFunction>::Both(&TTableLayouts::DefineObjectTable),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadBrowserHelperObjects>),
        .icon = [](const TItem&) { return static_cast<int>(iiBrowser); },
        .optionBar = {TCommand::InternetProperties, TCommand::AddRemovePrograms,
                      TCommand::Quarantine, TCommand::ViewQuarantine},
        .viewMenu = {TCommand::InternetProperties, TCommand::AddRemovePrograms},
        .viewMenuNotOnReport = {TCommand::Quarantine, TCommand::ViewQuarantine, kSeparator,
                                TCommand::SelectAll, TCommand::InvertSelection},
        .searchTerm = &TRowFields::NameAndLocationFile,
        .quarantineName = "Browser Helper Objects",
    };
    // The descriptor is a function-local static built on the first call, so every call returns the
    // same object and the catalogue can keep its address.
    return item;
}

} // namespace driftscope
