/*
 * Answers the shared view commands of the item views from the catalogue's descriptor for the
 * target's item. It gives the paths and texts a command acts on, the option bar buttons and the
 * view menu entries. Each lookup goes through TItemCatalogue::Current(); a missing descriptor or a
 * null descriptor hook gives an empty result, so the command does nothing. FillItemDetails copies
 * one row of a source table into the name/value details table.
 */
#include "actions/item_commands.h"

#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "items/row_fields.h"

namespace driftscope {

using C = TCommand;
namespace {

const TItemDescriptor* DescriptorOf(const TCommandTarget& target) {
    return TItemCatalogue::Current().Of(target.item);
}

// Explore and Command Prompt share one path; only some items' Explore differs.
std::string FolderCommandPath(const TCommandTarget& target, bool explore) {
    const TItemDescriptor* item = DescriptorOf(target);
    // Items without a folderPath hook give an empty text.
    return item != nullptr && item->folderPath != nullptr ? item->folderPath(target, explore)
                                                          : std::string();
}

} // namespace

std::string TItemCommands::FileNamePart(const std::string& path) {
    return TRowFields::FileNamePart(path);
}

std::string TItemCommands::ExplorePath(const TCommandTarget& target) {
    return FolderCommandPath(target, true);
}

std::string TItemCommands::CommandPromptPath(const TCommandTarget& target) {
    return FolderCommandPath(target, false);
}

TPropertiesTarget TItemCommands::PropertiesPath(const TCommandTarget& target) {
    const TItemDescriptor* item = DescriptorOf(target);
    if (item == nullptr) {
        return {};
    }
    // A descriptor without its own properties hook falls back to the Command Prompt folder,
    // wrapped as a properties target.
    if (item->propertiesPath != nullptr) {
        return item->propertiesPath(target);
    }
    return {FolderCommandPath(target, false)};
}

std::string TItemCommands::RegistryKeyText(const TCommandTarget& target) {
    const TItemDescriptor* item = DescriptorOf(target);
    return item != nullptr && item->registryKey != nullptr ? item->registryKey(target)
                                                           : std::string();
}

std::string TItemCommands::SearchTerm(const TCommandTarget& target) {
    const TItemDescriptor* item = DescriptorOf(target);
    // A search term needs a selected row as well as the hook.
    if (item == nullptr || item->searchTerm == nullptr || !TRowFields::HasRow(target)) {
        return {};
    }
    return item->searchTerm(target);
}

std::vector<TCommand> TItemCommands::OptionBar(const TItem* item, TOptionBar bar) {
    // The report bar is the same for every item and is answered even with no item.
    if (bar == TOptionBar::Report) {
        return {C::Export, C::CopyToClipboard, C::CloseReport};
    }
    if (item == nullptr) {
        return {};
    }
    const TItemDescriptor* descriptor = TItemCatalogue::Current().Of(item);
    const bool baselines = descriptor != nullptr && descriptor->hasBaselines;
    // The baseline bar has buttons only for items that keep baselines.
    if (bar == TOptionBar::Baseline) {
        return baselines
                   ? std::vector<TCommand>{C::CompareBaseline, C::DeleteBaseline, C::EmailBaseline}
                   : std::vector<TCommand>{};
    }
    if (descriptor != nullptr && descriptor->page == TPageKind::SystemInformation &&
        bar != TOptionBar::Current) {
        // The lower grids list folders and drives.
        return {C::Properties, C::Explore, C::CommandPrompt};
    }
    // Only the current bar remains; the other bars get no buttons.
    if (bar != TOptionBar::Current || descriptor == nullptr) {
        return {};
    }
    std::vector<TCommand> buttons;
    // Items with baselines get Refresh, Create Baseline and Web Search first, then the
    // descriptor's own buttons; others get only the descriptor's.
    if (baselines) {
        buttons = {C::Refresh, C::CreateBaseline, C::WebSearch};
    }
    buttons.insert(buttons.end(), descriptor->optionBar.begin(), descriptor->optionBar.end());
    return buttons;
}

int TItemCommands::ViewMenuIcon(TCommand command, const TCommandTarget& target) {
    if (command == C::Explore) {
        const TItemDescriptor* item = DescriptorOf(target);
        // A negative exploreIcon means the item has no picture of its own, so the common Explore
        // icon is used.
        return item != nullptr && item->exploreIcon >= 0 ? item->exploreIcon
                                                         : static_cast<int>(iiExplore);
    }
    switch (command) {
    case C::CommandPrompt:
        return iiCommandPrompt;
    case C::RegistryEditor:
        return iiRegistry;
    case C::TaskManager:
        return iiProcesses;
    case C::WebSearch:
        return iiWebSearch;
    default:
        return iiNone;
    }
}

std::string TItemCommands::NotAvailableText(const std::string& tool, const std::string& system) {
    return tool + " is not available on " + system + ".";
}

std::vector<TMenuEntry> TItemCommands::ViewMenu(const TCommandTarget& target, bool currentLoaded,
                                                bool onReport) {
    const TItem* item = target.item;
    if (item == nullptr) {
        return {};
    }
    // Before the current data is loaded, the menu holds Refresh alone.
    if (!currentLoaded) {
        return {C::Refresh};
    }
    const TItemDescriptor* descriptor = TItemCatalogue::Current().Of(item);
    if (descriptor == nullptr) {
        return {};
    }
    std::vector<TMenuEntry> menu;
    // On a report, the Refresh and Create Baseline part is dropped, but Web Search stays for items
    // with baselines.
    if (descriptor->hasBaselines) {
        if (!onReport) {
            menu = {C::Refresh, kSeparator, C::CreateBaseline, kSeparator};
        }
        menu.insert(menu.end(), {C::WebSearch, kSeparator});
    } else {
        menu = {C::Refresh, kSeparator};
    }
    // The item's entries; those not on the report are left out there.
    std::vector<TMenuEntry> entries = descriptor->viewMenu;
    const std::vector<TMenuEntry>& notOnReport = descriptor->viewMenuNotOnReport;
    if (descriptor->page == TPageKind::SystemInformation &&
        target.infoGrid != TInfoGrid::Information) {
        // The lower grids list folders and drives.
        entries = {C::Explore, C::CommandPrompt, C::Properties};
    }
    if (!onReport) {
        entries.insert(entries.end(), notOnReport.begin(), notOnReport.end());
    }
    menu.insert(menu.end(), entries.begin(), entries.end());
    // E.g. a report grid of a baseline item with no entries gives Web Search, separator, Export,
    // separator, Close Report. The separator before Export is added only after entries.
    if (onReport) {
        if (!entries.empty()) {
            menu.push_back(kSeparator);
        }
        menu.insert(menu.end(), {C::Export, kSeparator, C::CloseReport});
    }
    return menu;
}

std::string TItemCommands::ItemDetailsTitle(const TItem* item, bool onReport) {
    if (onReport || item == nullptr) {
        return " Report Item";
    }
    // E.g. an item named "Run" gives " Run Item"; the leading space is part of the title.
    return " " + item->name + " Item";
}

void TItemCommands::FillItemDetails(const TDataTable& source,
                                    const std::vector<TShownColumn>& columns, TDataTable& details) {
    // The details table is emptied first, so an empty source leaves it empty.
    details.EmptyTable();
    if (source.IsEmpty()) {
        return;
    }
    for (const TShownColumn& column : columns) {
        // Columns whose field index is out of range, or whose field is hidden, get no row.
        if (column.field < 0 || column.field >= source.FieldCount() ||
            !source.Field(column.field).visible) {
            continue;
        }
        details.Append();
        // Texts already in their stored form go in as they are.
        details.SetValue(details.FieldIndex("name"),
                         column.title.empty() ? source.Field(column.field).Label() : column.title);
        details.SetValue(details.FieldIndex("value"), source.AsString(column.field));
        details.Post();
    }
    // Leaves the details on their first row.
    details.First();
}

std::string TItemCommands::OpenPath(const TCommandTarget& target) {
    const TItemDescriptor* item = DescriptorOf(target);
    return item != nullptr && item->openPath != nullptr ? item->openPath(target) : std::string();
}

} // namespace driftscope
