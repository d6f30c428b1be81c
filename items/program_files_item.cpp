/*
 * Describes the Program Files item as a descriptor built once on first call. It reuses the shared
 * folder table layout and the Folders collector wrapper instead of an item-specific layout. The
 * row's "name" serves as the path for Explore, Command Prompt and Properties.
 */
#include "collectors/file_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& ProgramFilesItem() {
    static const TItemDescriptor item{
        .name = "Program Files",
        .caption = "Program Files",
        .tableName = "ProgramFiles",
        .keyFields = "name",
        .sortFields = "name",
        .helpTopic = "ProgramFiles",
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&TTableLayouts::DefineFolderTable),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::Folders<&TFileCollectors::LoadProgramFiles>),
        .icon = [](const TItem&) { return TIconManager::ProgramFilesIconIndex(); },
        .optionBar = {TCommand::AddRemovePrograms, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt},
        .viewMenu = {TCommand::AddRemovePrograms, TCommand::Explore, TCommand::CommandPrompt,
                     TCommand::Properties},
        .folderPath = [](const TCommandTarget& target,
                         bool) { return TRowFields::Field(target, "name"); },
        .searchTerm =
            [](const TCommandTarget& target) {
                // Only the last part is searched: "C:\Program Files\Vendor" gives "Vendor".
                return TRowFields::FileNamePart(TRowFields::Field(target, "name"));
            },
    };
    return item;
}

} // namespace driftscope
