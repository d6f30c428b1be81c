/*
 * Describes the Startup item, files from the startup collector with one entry per user and file,
 * as a descriptor built once on first call. Explore and Command Prompt open the row's file, and
 * the file's name is the search term. Rows can be deleted and cleaned as startup items.
 */
#include "collectors/file_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// Columns for user, file, date and size; Finish uses "user", the first of the two sort fields.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("user", "User", 75)
        .Str("file", "File", 350)
        .Date("fileDate", "Date", 150)
        .Large("fileSize", "Size (in bytes)", 90)
        .Finish("user");
}

} // namespace

const TItemDescriptor& StartupItem() {
    // viewMenu ends with a separator, where other items start viewMenuNotOnReport with one; Delete
    // Entries appears only in the option bar.
    static const TItemDescriptor item{
        .name = "Startup",
        .caption = "Startup",
        .tableName = "Startup",
        .keyFields = "user;file",
        .sortFields = "user;file",
        .helpTopic = "Startup",
        .hasBaselines = true,
        .supportsDeletion = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector =
            TPerPlatform<TCollector>::Both(&TCollectors::General<&TFileCollectors::LoadStartup>),
        .icon = [](const TItem&) { return TIconManager::StartupIconIndex(); },
        .optionBar = {TCommand::Explore, TCommand::CommandPrompt, TCommand::DeleteEntries},
        .viewMenu = {TCommand::Explore, TCommand::CommandPrompt, kSeparator},
        .viewMenuNotOnReport = {TCommand::SelectAll, TCommand::InvertSelection},
        .folderPath = [](const TCommandTarget& target,
                         bool) { return TRowFields::Field(target, "file"); },
        .searchTerm =
            [](const TCommandTarget& target) {
                return TRowFields::FileNamePart(TRowFields::Field(target, "file"));
            },
        .cleanup = TCleanupKind::StartupItems,
    };
    return item;
}

} // namespace driftscope
