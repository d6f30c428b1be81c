/*
 * Describes the Shell Service Objects item, registry objects keyed and sorted by unique
 * identifier, as a descriptor built once on first call. It uses the shared object table layout and
 * opens the same fixed registry key whatever the row. Its search term is the object's name
 * followed by its location's file name: name "X" with location "C:\a\x.dll" gives "X x.dll".
 */
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& ShellServiceObjectsItem() {
    static const TItemDescriptor item{
        .name = "Shell Service Objects",
        .caption = "Shell Service Objects",
        .tableName = "ShellServiceObjects",
        .keyFields = "uniqueIdentifier",
        .sortFields = "uniqueIdentifier",
        .helpTopic = "ShellServiceObjects",
        .hasBaselines = true,
        .rowSource = TRowSource::RegistryKey,
        .layout = TPerPlatform<TLayoutFunction>::Both(&TTableLayouts::DefineObjectTable),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadShellServiceObjects>),
        .icon = [](const TItem&) { return static_cast<int>(iiSystem); },
        .optionBar = {TCommand::RegistryEditor},
        .viewMenu = {TCommand::RegistryEditor},
        .registryKey =
            [](const TCommandTarget&) {
                return std::string("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                   "CurrentVersion\\ShellServiceObjectDelayLoad");
            },
        .searchTerm = &TRowFields::NameAndLocationFile,
    };
    return item;
}

} // namespace driftscope
