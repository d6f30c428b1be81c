/*
 * Describes the Processes item, running processes keyed and sorted by name, as a descriptor built
 * once on first call. Explore and Command Prompt open the row's "location" folder. Properties goes
 * through a local helper that joins location and name into the process file's path.
 */
#include "collectors/process_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", "Name", 150)
        .Str("location", "Location", 325)
        .Finish("name");
}

// Without a location the target is empty, so there is nothing to show; location "C:\Windows" with
// name "explorer.exe" gives the path of explorer.exe inside C:\Windows.
TPropertiesTarget Properties(const TCommandTarget& target) {
    const std::string location = TRowFields::Field(target, "location");
    return {location.empty() ? std::string()
                             : TRowFields::Joined(location, TRowFields::Field(target, "name"))};
}

} // namespace

const TItemDescriptor& ProcessesItem() {
    // Key and sort both use "name", the column Layout finishes on.
    static const TItemDescriptor item{
        .name = "Processes",
        .caption = "Processes",
        .tableName = "Processes",
        .keyFields = "name",
        .sortFields = "name",
        .helpTopic = "Processes",
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TProcessCollectors::LoadProcesses>),
        .icon = [](const TItem&) { return static_cast<int>(iiProcesses); },
        .optionBar = {TCommand::TaskManager, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt},
        .viewMenu = {TCommand::TaskManager, TCommand::Explore, TCommand::CommandPrompt,
                     TCommand::Properties},
        .folderPath = [](const TCommandTarget& target,
                         bool) { return TRowFields::Field(target, "location"); },
        .propertiesPath = &Properties,
        .searchTerm =
            [](const TCommandTarget& target) { return TRowFields::Field(target, "name"); },
    };
    return item;
}

} // namespace driftscope
