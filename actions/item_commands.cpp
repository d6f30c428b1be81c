#include "actions/item_commands.h"

#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "items/row_fields.h"

#include <map>

namespace driftscope {
namespace {

const TItemDescriptor* DescriptorOf(const TCommandTarget& target) {
    return TItemCatalogue::Current().Of(target.item);
}

// Explore and Command Prompt share one path; only some items' Explore differs.
std::string FolderCommandPath(const TCommandTarget& target, bool explore) {
    const TItemDescriptor* item = DescriptorOf(target);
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
    if (item == nullptr || item->searchTerm == nullptr || !TRowFields::HasRow(target)) {
        return {};
    }
    return item->searchTerm(target);
}

std::vector<std::string> TItemCommands::OptionBar(const TItem* item, TOptionBar bar) {
    if (bar == TOptionBar::Report) {
        return {"actExport", "actCopyToClipboard", "actCloseReport"};
    }
    if (item == nullptr) {
        return {};
    }
    const TItemDescriptor* descriptor = TItemCatalogue::Current().Of(item);
    const bool baselines = descriptor != nullptr && descriptor->hasBaselines;
    if (bar == TOptionBar::Baseline) {
        return baselines ? std::vector<std::string>{"actCompareBaseline", "actDeleteBaseline",
                                                    "actEmailBaseline"}
                         : std::vector<std::string>{};
    }
    if (descriptor != nullptr && descriptor->page == TPageKind::SystemInformation &&
        bar != TOptionBar::Current) {
        // The lower grids list folders and drives.
        return {"actProperties", "actExplore", "actCommandPrompt"};
    }
    if (bar != TOptionBar::Current || descriptor == nullptr) {
        return {};
    }
    std::vector<std::string> buttons;
    if (baselines) {
        buttons = {"actRefresh", "actCreateBaseline", "actWebSearch"};
    }
    buttons.insert(buttons.end(), descriptor->optionBar.begin(), descriptor->optionBar.end());
    return buttons;
}

int TItemCommands::ViewMenuIcon(const std::string& command, const TCommandTarget& target) {
    if (command == "actExplore") {
        const TItemDescriptor* item = DescriptorOf(target);
        return item != nullptr && item->exploreIcon >= 0 ? item->exploreIcon
                                                         : static_cast<int>(iiExplore);
    }
    static const std::map<std::string, int> pictures{{"actCommandPrompt", iiCommandPrompt},
                                                     {"actRegistryEditor", iiRegistry},
                                                     {"actTaskManager", iiProcesses},
                                                     {"actWebSearch", iiWebSearch}};
    const auto it = pictures.find(command);
    return it != pictures.end() ? it->second : iiNone;
}

std::string TItemCommands::NotAvailableText(const std::string& tool, const std::string& system) {
    return tool + " is not available on " + system + ".";
}

std::vector<TItemCommands::TCommandState>
TItemCommands::RowFileCommandStates(bool mostRecentlyUsedShown, bool hasRows, bool fileExists) {
    const bool enabled = !mostRecentlyUsedShown || !hasRows || fileExists;
    return {{"actOpen", enabled},
            {"actProperties", enabled},
            {"actExplore", enabled},
            {"actCommandPrompt", enabled}};
}

std::vector<std::string> TItemCommands::ViewMenu(const TCommandTarget& target, bool currentLoaded,
                                                 bool onReport) {
    const TItem* item = target.item;
    if (item == nullptr) {
        return {};
    }
    if (!currentLoaded) {
        return {"actRefresh"};
    }
    const TItemDescriptor* descriptor = TItemCatalogue::Current().Of(item);
    if (descriptor == nullptr) {
        return {};
    }
    std::vector<std::string> menu;
    if (descriptor->hasBaselines) {
        if (!onReport) {
            menu = {"actRefresh", "-", "actCreateBaseline", "-"};
        }
        menu.insert(menu.end(), {"actWebSearch", "-"});
    } else {
        menu = {"actRefresh", "-"};
    }
    // The item's entries; those not on the report are left out there.
    std::vector<std::string> entries = descriptor->viewMenu;
    const std::vector<std::string>& notOnReport = descriptor->viewMenuNotOnReport;
    if (descriptor->page == TPageKind::SystemInformation &&
        target.infoGrid != TInfoGrid::Information) {
        // The lower grids list folders and drives.
        entries = {"actExplore", "actCommandPrompt", "actProperties"};
    }
    if (!onReport) {
        entries.insert(entries.end(), notOnReport.begin(), notOnReport.end());
    }
    menu.insert(menu.end(), entries.begin(), entries.end());
    if (onReport) {
        if (!entries.empty()) {
            menu.push_back("-");
        }
        menu.insert(menu.end(), {"actExport", "-", "actCloseReport"});
    }
    return menu;
}

std::string TItemCommands::ItemDetailsTitle(const TItem* item, bool onReport) {
    if (onReport || item == nullptr) {
        return " Report Item";
    }
    return " " + item->name + " Item";
}

void TItemCommands::FillItemDetails(const TDataTable& source,
                                    const std::vector<TShownColumn>& columns, TDataTable& details) {
    details.EmptyTable();
    if (source.IsEmpty()) {
        return;
    }
    for (const TShownColumn& column : columns) {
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
    details.First();
}

std::string TItemCommands::OpenPath(const TCommandTarget& target) {
    const TItemDescriptor* item = DescriptorOf(target);
    return item != nullptr && item->openPath != nullptr ? item->openPath(target) : std::string();
}

} // namespace driftscope
