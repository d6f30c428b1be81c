/*
 * Describes the Run item, the registry values the Run collector loads, as a descriptor built once
 * on first call. Rows are keyed by root key, path and value name. The registry table layout is
 * asked for its value columns. The selected row drives Registry Editor, Backup, deletion and
 * Run-value cleanup.
 */
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& RunItem() {
    static const TItemDescriptor item{
        .name = "Run",
        .caption = "Run",
        .tableName = "Run",
        .keyFields = "rootKey;path;name",
        .sortFields = "rootKey",
        .helpTopic = "Run",
        .hasBaselines = true,
        .supportsDeletion = true,
        .rowSource = TRowSource::RegistryKey,
        .layout = TPerPlatform<TLayoutFunction>::Both(
            [](TDataTable& table) { TTableLayouts::DefineRegistryTable(table, true); }),
        .collector =
            TPerPlatform<TCollector>::Both(&TCollectors::General<&TRegistryCollectors::LoadRun>),
        .icon = [](const TItem&) { return static_cast<int>(iiRegistry); },
        .optionBar = {TCommand::RegistryEditor, TCommand::Backup, TCommand::DeleteEntries},
        .viewMenu = {TCommand::RegistryEditor},
        .viewMenuNotOnReport = {TCommand::Backup, TCommand::DeleteEntries, kSeparator,
                                TCommand::SelectAll, TCommand::InvertSelection},
        .registryKey =
            [](const TCommandTarget& target) {
                // Root key and path are concatenated as they are, so any separator between them
                // must already be in the fields.
                return TRowFields::Field(target, "rootKey") + TRowFields::Field(target, "path");
            },
        .searchTerm =
            [](const TCommandTarget& target) {
                return TRowFields::Field(target, "name") + " " +
                       TRowFields::FileNamePart(TRowFields::Field(target, "value"));
            },
        .cleanup = TCleanupKind::RunValues,
    };
    return item;
}

} // namespace driftscope
