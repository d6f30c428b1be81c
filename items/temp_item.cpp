/*
 * Describes the Temp item as a descriptor built once on first call. It is collected through the
 * Folders wrapper into the shared folder layout, and it is sorted by name with no key fields.
 * Deletion uses the recycle-bin choice look and the Temp cleanup.
 */
#include "base/system_locations.h"
#include "collectors/file_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// Without a row the commands open the temporary folder itself.
std::string FolderPath(const TCommandTarget& target, bool) {
    // HasRow is false for a missing table and for an empty one, so an empty listing still opens
    // the temporary folder; with a row, its "name" is the path.
    return TRowFields::HasRow(target) ? TRowFields::Field(target, "name")
                                      : TSystemLocations::TempFolder();
}

} // namespace

// Temporary files come and go: the item is never baselined, only cleaned.
const TItemDescriptor& TempItem() {
    static const TItemDescriptor item{
        .name = "Temp",
        .caption = "Temp",
        .tableName = "Temp",
        .sortFields = "name",
        .helpTopic = "Temp",
        .supportsDeletion = true,
        .look = TViewLook::RecycleBinChoice,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&TTableLayouts::DefineFolderTable),
        .collector =
            TPerPlatform<TCollector>::Both(&TCollectors::Folders<&TFileCollectors::LoadTemp>),
        .icon = [](const TItem&) { return TIconManager::TempIconIndex(); },
        .optionBar = {TCommand::Refresh, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt, TCommand::DeleteEntries},
        .viewMenu = {TCommand::Explore, TCommand::CommandPrompt, TCommand::Properties},
        .viewMenuNotOnReport = {TCommand::DeleteEntries, kSeparator, TCommand::SelectAll,
                                TCommand::InvertSelection},
        .folderPath = &FolderPath,
        .cleanup = TCleanupKind::Temp,
    };
    return item;
}

} // namespace driftscope
