/*
 * Describes the custom folder item that every folder the user adds shares. Each row's name field
 * is the path that Open, Explore, Command Prompt and Properties use, and the web search uses the
 * file-name part of that path.
 */
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/help_topics.h"

namespace driftscope {
namespace {

// Returns the selected row's name field, which serves as the row's path for every row command of
// this item.
std::string RowName(const TCommandTarget& target) {
    return TRowFields::Field(target, "name");
}

} // namespace

// A folder the user chose, its rows the folder's entries; the definition is the item's own.
const TItemDescriptor& CustomFolderItem() {
    // folderPath ignores its explore flag, so Explore and Command Prompt open the same row path.
    static const TItemDescriptor item{
        .name = "Custom Folder",
        .caption = "Custom Folder",
        .helpTopic = THelpTopics::kCustomItems,
        .isCustom = true,
        .customKind = TCustomKind::Folder,
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .collector = TPerPlatform<TCollector>::Both(&TCollectors::CustomFolder),
        .icon =
            [](const TItem& folder) {
                // The cast to TCustomFolderItem relies on the catalogue reaching this descriptor
                // only through an item of the Folder custom kind; the picture is the file icon of
                // the item's own folder.
                return TIconManager::FileIconIndex(
                    static_cast<const TCustomFolderItem&>(folder).folder);
            },
        .optionBar = {TCommand::Open, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt},
        .viewMenu = {TCommand::Open, TCommand::Explore, TCommand::CommandPrompt,
                     TCommand::Properties},
        .folderPath = [](const TCommandTarget& target, bool) { return RowName(target); },
        .propertiesPath =
            [](const TCommandTarget& target) { return TPropertiesTarget{RowName(target)}; },
        .searchTerm =
            [](const TCommandTarget& target) { return TRowFields::FileNamePart(RowName(target)); },
        .openPath = &RowName,
    };
    return item;
}

} // namespace driftscope
