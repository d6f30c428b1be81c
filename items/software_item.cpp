/*
 * Describes the Software item, registry keys identified by root key and path, as a descriptor
 * built once on first call. The registry table layout is asked without value columns. The row's
 * root key and path give the key that Registry Editor opens.
 */
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& SoftwareItem() {
    static const TItemDescriptor item{
        .name = "Software",
        .caption = "Software",
        .tableName = "Software",
        .keyFields = "rootKey;path",
        .sortFields = "rootKey",
        .helpTopic = "Software",
        .hasBaselines = true,
        .rowSource = TRowSource::RegistryKey,
        .layout = TPerPlatform<TLayoutFunction>::Both(
            [](TDataTable& table) { TTableLayouts::DefineRegistryTable(table, false); }),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadSoftware>),
        .icon = [](const TItem&) { return static_cast<int>(iiRegistry); },
        .optionBar = {TCommand::AddRemovePrograms, TCommand::RegistryEditor},
        .viewMenu = {TCommand::AddRemovePrograms, TCommand::RegistryEditor},
        .registryKey =
            [](const TCommandTarget& target) {
                // Concatenated as they are, with no separator added between root key and path.
                return TRowFields::Field(target, "rootKey") + TRowFields::Field(target, "path");
            },
        .searchTerm =
            [](const TCommandTarget& target) {
                // The search term is the key's last part: path "Software\Vendor\" gives "Vendor".
                return TRowFields::LastPart(TRowFields::Field(target, "path"));
            },
    };
    return item;
}

} // namespace driftscope
