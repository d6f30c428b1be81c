/*
 * Describes the Scheduled Tasks item, files from the scheduled-tasks collector keyed and sorted by
 * name, as a descriptor built once on first call. Rows can be deleted and cleaned. Explore is the
 * only view command; it opens a fixed folder rather than anything from the row, and it carries its
 * own explore icon beside the item's icon.
 */
#include "base/system_locations.h"
#include "collectors/file_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// Columns for name, file, date and size; Finish uses "name", the item's sort field.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", "Name", 150)
        .Str("file", "File", 325)
        .Date("fileDate", "Date", 150)
        .Large("fileSize", "Size (in bytes)", 90)
        .Finish("name");
}

// Only Explore knows the tasks folder.
std::string FolderPath(const TCommandTarget&, bool explore) {
    // The row is ignored: with explore set the path is "tasks" under the Windows folder, empty if
    // that folder is unknown because Joined returns empty; any other caller gets an empty path.
    return explore ? TRowFields::Joined(TSystemLocations::WindowsFolder(), "tasks") : std::string();
}

} // namespace

const TItemDescriptor& ScheduledTasksItem() {
    static const TItemDescriptor item{
        .name = "Scheduled Tasks",
        .caption = "Scheduled Tasks",
        .tableName = "ScheduledTasks",
        .keyFields = "name",
        .sortFields = "name",
        .helpTopic = "ScheduledTasks",
        .hasBaselines = true,
        .supportsDeletion = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TFileCollectors::LoadScheduledTasks>),
        .icon = [](const TItem&) { return TIconManager::ScheduledTasksIconIndex(); },
        .optionBar = {TCommand::Explore, TCommand::DeleteEntries},
        .viewMenu = {TCommand::Explore},
        .viewMenuNotOnReport = {TCommand::DeleteEntries, kSeparator, TCommand::SelectAll,
                                TCommand::InvertSelection},
        .folderPath = &FolderPath,
        .searchTerm =
            [](const TCommandTarget& target) { return TRowFields::Field(target, "name"); },
        .exploreIcon = iiScheduledTasks,
        .cleanup = TCleanupKind::ScheduledTasks,
    };
    return item;
}

} // namespace driftscope
