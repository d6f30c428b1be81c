#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/help_topics.h"

namespace driftscope {
namespace {

// The selected row's key, or the item's own key without rows.
std::string RegistryKey(const TCommandTarget& target) {
    if (TRowFields::HasRow(target)) {
        return TRowFields::Field(target, "rootKey") + TRowFields::Field(target, "path");
    }
    const auto* item = static_cast<const TCustomRegistryItem*>(target.item);
    return std::string(TRegistryNames::RootName(item->rootKey)) + "\\" + item->key;
}

} // namespace

// A registry key the user chose, its rows the subkeys (and values, when asked for).
const TItemDescriptor& CustomRegistryItem() {
    static const TItemDescriptor item{
        .name = "Custom Registry",
        .caption = "Custom Registry",
        .helpTopic = THelpTopics::kCustomItems,
        .isCustom = true,
        .customKind = TCustomKind::Registry,
        .hasBaselines = true,
        .rowSource = TRowSource::RegistryKey,
        .collector = TPerPlatform<TCollector>::Both(&TCollectors::CustomRegistry),
        .icon = [](const TItem&) { return static_cast<int>(iiRegistry); },
        .optionBar = {TCommand::RegistryEditor},
        .viewMenu = {TCommand::RegistryEditor},
        .registryKey = &RegistryKey,
        .searchTerm =
            [](const TCommandTarget& target) {
                return TRowFields::LastPart(TRowFields::Field(target, "path")) + " " +
                       TRowFields::Field(target, "name");
            },
    };
    return item;
}

} // namespace driftscope
