/*
 * Describes the Most Recently Used item, the recently used files the registry collector loads, as
 * a descriptor built once on first call. The table has no key fields and is sorted by type. Open,
 * Explore, Command Prompt and Properties all read the selected row's "file", and the option bar
 * adds selecting nonexistent entries and deleting them, with MRU-value cleanup.
 */
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// The "value" column has no caption, zero width and is hidden, so it stays in the table without
// being shown.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("type", 25, "Type", 75)
        .Str("file", "File", 400)
        .Str("value", "", 0)
        .Hidden()
        .Finish("type");
}

} // namespace

// The recently used files change with every session: never baselined, only cleaned; the
// selected row's file decides whether the file commands are enabled.
const TItemDescriptor& MostRecentlyUsedItem() {
    // The nonexistent-file check is offered and is set to run before a refresh; its someMissing
    // message carries a %s placeholder, while allExist has none.
    static const TItemDescriptor item{
        .name = "Most Recently Used",
        .caption = "Most Recently Used",
        .tableName = "MRU",
        .sortFields = "type",
        .helpTopic = "MRU",
        .supportsDeletion = true,
        .look = TViewLook::RowFileChecked,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadMostRecentlyUsed>),
        .icon = [](const TItem&) { return static_cast<int>(iiRegistry); },
        .optionBar = {TCommand::Refresh, TCommand::Open, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt, TCommand::SelectNonexistent,
                      TCommand::DeleteEntries},
        .viewMenu = {TCommand::Open, TCommand::Explore, TCommand::CommandPrompt,
                     TCommand::Properties},
        .viewMenuNotOnReport = {kSeparator, TCommand::SelectNonexistent, TCommand::DeleteEntries,
                                kSeparator, TCommand::SelectAll, TCommand::InvertSelection},
        .folderPath = [](const TCommandTarget& target,
                         bool) { return TRowFields::Field(target, "file"); },
        .openPath = [](const TCommandTarget& target) { return TRowFields::Field(target, "file"); },
        .cleanup = TCleanupKind::MruValues,
        .nonexistent = {.offered = true,
                        .beforeRefresh = true,
                        .listsType = true,
                        .allExist = "All MRU registry entries reference files that exist.",
                        .someMissing =
                            "%s MRU registry entries reference files that do not exist:"},
    };
    // A function-local static: built once on the first call, and every later call returns the same
    // object.
    return item;
}

} // namespace driftscope
