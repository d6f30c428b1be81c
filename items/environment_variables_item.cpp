/*
 * Describes the Environment Variables item: rows from LoadEnvironmentVariables, keyed and sorted
 * by name, and the variable's name as the web search term. It sets no option bar, view menu or row
 * source, so those keep the descriptor's defaults.
 */
#include "collectors/system_information.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {

const TItemDescriptor& EnvironmentVariablesItem() {
    static const TItemDescriptor item{
        .name = "Environment Variables",
        .caption = "Environment Variables",
        .tableName = "EnvironmentVariables",
        .keyFields = "name",
        .sortFields = "name",
        .helpTopic = "EnvironmentVariables",
        .hasBaselines = true,
        .layout = TPerPlatform<TLayoutFunction>::Both([](TDataTable& table) {
            // The captureless lambda converts to the TLayoutFunction pointer that Both takes. Only
            // the value column gets an explicit 8192 beside its caption and width.
            TTableLayout::ForItem(table)
                .Str("name", "Name", 200)
                .Str("value", 8192, "Value", 350)
                .Finish("name");
        }),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TSystemInformation::LoadEnvironmentVariables>),
        .icon = [](const TItem&) { return static_cast<int>(iiEnvironment); },
        .searchTerm =
            [](const TCommandTarget& target) { return TRowFields::Field(target, "name"); },
    };
    return item;
}

} // namespace driftscope
