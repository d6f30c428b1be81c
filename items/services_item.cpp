/*
 * Describes the Services item, keyed and sorted by the service's short name, as a descriptor built
 * once on first call. It sets no row source and marks needsWindowsNt. Its only command opens
 * Services, so the row is used just for the search term.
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
        .Str("service", "Service", 125)
        .Str("name", "Name", 175)
        .Str("imagePath", "Image Path", 225)
        .Str("type", 25, "Type", 100)
        .Str("state", 25, "State", 75)
        .Finish("service");
}

} // namespace

const TItemDescriptor& ServicesItem() {
    static const TItemDescriptor item{
        .name = "Services",
        .caption = "Services",
        .tableName = "Services",
        .keyFields = "service",
        .sortFields = "service",
        .helpTopic = "Services",
        .hasBaselines = true,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TProcessCollectors::LoadServices>),
        .icon = [](const TItem&) { return static_cast<int>(iiServices); },
        .optionBar = {TCommand::Services},
        .viewMenu = {TCommand::Services},
        .searchTerm =
            [](const TCommandTarget& target) {
                // Short and display names joined by a space, as in "Spooler Print Spooler";
                // without a row this is a single space.
                return TRowFields::Field(target, "service") + " " +
                       TRowFields::Field(target, "name");
            },
        .needsWindowsNt = true,
    };
    return item;
}

} // namespace driftscope
