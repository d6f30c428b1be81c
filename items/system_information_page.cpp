#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"

namespace driftscope {
namespace {

// The lower grids list folders and drives; the information grid has nothing to open.
std::string FolderPath(const TCommandTarget& target, bool) {
    switch (target.infoGrid) {
    case TInfoGrid::SpecialFolders:
        return TRowFields::Field(target, "value");
    case TInfoGrid::DriveSummary:
        return TRowFields::Field(target, "drive");
    case TInfoGrid::Information:
        return {};
    }
    return {};
}

} // namespace

// A page of three grids (general facts, special folders, drives), collected together and
// never baselined; its tables belong to the data module itself.
const TItemDescriptor& SystemInformationPage() {
    static const TItemDescriptor item{
        .name = "System Information",
        .caption = "System Information",
        .tableName = "SystemInformation",
        .helpTopic = "SystemInformation",
        .page = TPageKind::SystemInformation,
        .icon = [](const TItem&) { return static_cast<int>(iiSystem); },
        .optionBar = {TCommand::Refresh, TCommand::SystemInformation, TCommand::SystemProperties},
        .viewMenu = {TCommand::SystemInformation, TCommand::SystemProperties},
        .folderPath = &FolderPath,
    };
    return item;
}

} // namespace driftscope
