/*
 * Describes the Downloaded Program Files item. Its rows are loaded from the registry by
 * LoadDownloadedProgramFiles into a table keyed and sorted by unique identifier. Explore and
 * Properties point at the ActiveX cache folder, not at a path of the selected row.
 */
#include "base/system_locations.h"
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// Columns appear in this order; Finish receives the same field as sortFields.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("uniqueIdentifier", 38, "Unique Identifier", 250)
        .Str("name", "Name", 125)
        .Str("location", "Location", 175)
        .Str("version", "Version", 75)
        .Str("lastModified", "Last Modified", 125)
        .Str("codebase", "Codebase", 100)
        .Str("informationFile", "Information File", 175)
        .Str("openSoftwareDescriptionFile", "Open Software Description File", 175)
        .Finish("uniqueIdentifier");
}

// The downloaded programs live in the ActiveX cache folder.
std::string FolderPath(const TCommandTarget& target, bool) {
    // With no selected row no folder is given. The explore flag is ignored, so Explore and Command
    // Prompt open the same cache folder.
    return TRowFields::HasRow(target) ? TSystemLocations::ActiveXCacheFolder() : std::string();
}

} // namespace

const TItemDescriptor& DownloadedProgramFilesItem() {
    static const TItemDescriptor item{
        .name = "Downloaded Program Files",
        .caption = "Downloaded Program Files",
        .tableName = "DPF",
        .keyFields = "uniqueIdentifier",
        .sortFields = "uniqueIdentifier",
        .helpTopic = "DPF",
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadDownloadedProgramFiles>),
        .icon = [](const TItem&) { return static_cast<int>(iiBrowser); },
        .optionBar = {TCommand::InternetProperties, TCommand::Explore},
        .viewMenu = {TCommand::InternetProperties, TCommand::Explore},
        .folderPath = &FolderPath,
        .propertiesPath =
            [](const TCommandTarget&) {
                // Properties always targets the cache folder, whether or not a row is selected,
                // and exploreInstead stays false.
                return TPropertiesTarget{TSystemLocations::ActiveXCacheFolder()};
            },
        .searchTerm = &TRowFields::NameAndLocationFile,
        .exploreIcon = iiFolder,
    };
    // The descriptor is built once and the same reference is returned on every call.
    return item;
}

} // namespace driftscope
