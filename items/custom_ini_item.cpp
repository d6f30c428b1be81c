/*
 * Describes the custom INI item that every INI file the user adds shares, with rows collected by
 * CustomIni. Open always opens the item's own file, and Properties targets that file only while a
 * row is selected.
 */
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/help_topics.h"

namespace driftscope {
namespace {

// Casts target.item to TCustomIniItem without a check, so it holds only for targets whose item is
// of the Ini custom kind.
const std::string& IniFile(const TCommandTarget& target) {
    return static_cast<const TCustomIniItem*>(target.item)->file;
}

} // namespace

// An INI file the user chose, its rows the file's entries.
const TItemDescriptor& CustomIniItem() {
    static const TItemDescriptor item{
        .name = "Custom INI",
        .caption = "Custom INI",
        .helpTopic = THelpTopics::kCustomItems,
        .isCustom = true,
        .customKind = TCustomKind::Ini,
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .collector = TPerPlatform<TCollector>::Both(&TCollectors::CustomIni),
        .icon =
            [](const TItem& ini) {
                // The picture is the file icon of the item's own INI file, reached through the
                // same unchecked cast as IniFile.
                return TIconManager::FileIconIndex(static_cast<const TCustomIniItem&>(ini).file);
            },
        .optionBar = {TCommand::Open, TCommand::Properties},
        .viewMenu = {TCommand::Open, TCommand::Properties},
        .propertiesPath =
            [](const TCommandTarget& target) {
                // With no selected row the path is empty, so Properties has no file to show.
                return TPropertiesTarget{TRowFields::HasRow(target) ? IniFile(target)
                                                                    : std::string()};
            },
        .searchTerm =
            [](const TCommandTarget& target) {
                // Joins the item's name, the section and the entry with single spaces; name "win",
                // section "boot" and entry "shell" give "win boot shell".
                return target.item->name + " " + TRowFields::Field(target, "section") + " " +
                       TRowFields::Field(target, "entry");
            },
        .openPath = [](const TCommandTarget& target) { return IniFile(target); },
    };
    return item;
}

} // namespace driftscope
