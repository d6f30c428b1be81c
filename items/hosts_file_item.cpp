/*
 * Describes the Hosts File item, whose rows LoadHostsFile reads as address and host-name pairs.
 * Open shows the hosts file itself in the text editor, whatever row is selected.
 */
#include "base/system_locations.h"
#include "collectors/file_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// keyFields joins address and host name, so an address listed with several host names still gives
// distinct keys. The layout finishes on ipAddress alone, the sort field.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("ipAddress", 15, "IP Address", 150)
        .Str("hostName", "Host Name", 300)
        .Finish("ipAddress");
}

} // namespace

const TItemDescriptor& HostsFileItem() {
    static const TItemDescriptor item{
        .name = "Hosts File",
        .caption = "Hosts File",
        .tableName = "HostsFile",
        .keyFields = "ipAddress;hostName",
        .sortFields = "ipAddress",
        .helpTopic = "HostsFile",
        .hasBaselines = true,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector =
            TPerPlatform<TCollector>::Both(&TCollectors::General<&TFileCollectors::LoadHostsFile>),
        .icon = [](const TItem&) { return TIconManager::HostsFileIconIndex(); },
        .optionBar = {TCommand::Properties, TCommand::Open},
        .viewMenu = {TCommand::Open, TCommand::Properties},
        .propertiesPath =
            [](const TCommandTarget&) {
                // Properties always shows the hosts file path, with or without a selected row.
                return TPropertiesTarget{TSystemLocations::HostsFilePath()};
            },
        .searchTerm =
            [](const TCommandTarget& target) { return TRowFields::Field(target, "hostName"); },
        .opensInTextEditor = true,
    };
    // Built once; every call returns the same descriptor.
    return item;
}

} // namespace driftscope
