#include "actions/item_commands.h"

#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "platform/file_paths.h"
#include "platform/registry.h"
#include "values/text_utilities.h"

#include <map>

namespace driftscope {
namespace {

bool HasRow(const TDataTable* table) {
    return table != nullptr && !table->IsEmpty();
}

// A field of the selected row; empty without a row or such a field.
std::string Field(const TCommandTarget& target, std::string_view name) {
    if (!HasRow(target.table)) {
        return {};
    }
    const int index = target.table->FindField(name);
    return index < 0 ? std::string() : target.table->AsString(index);
}

bool IsCustom(const TCommandTarget& target, TCustomKind kind) {
    return target.item != nullptr && target.item->isCustom && target.item->customKind == kind;
}

std::int32_t IdOf(const TCommandTarget& target) {
    return target.item == nullptr || target.item->isCustom ? -1 : target.item->id;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return {};
    }
    return TFilePaths::ToText(TFilePaths::ToPath(folder) / TFilePaths::ToPath(name));
}

std::string LastPart(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) {
        trimmed.pop_back();
    }
    return TItemCommands::FileNamePart(trimmed);
}

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Explore and Command Prompt share one table; only Explore knows the tasks folder.
std::string FolderCommandPath(const TCommandTarget& target, bool explore) {
    if (IsCustom(target, TCustomKind::Folder)) {
        return Field(target, "name");
    }
    if (target.item == nullptr || target.item->isCustom) {
        return {};
    }
    switch (IdOf(target)) {
    case idTemp:
        return HasRow(target.table) ? Field(target, "name") : TSystemLocations::TempFolder();
    case idScheduledTasks:
        return explore ? Joined(TSystemLocations::WindowsFolder(), "tasks") : std::string();
    case idSystemInformation:
        switch (target.infoGrid) {
        case TInfoGrid::SpecialFolders:
            return Field(target, "value");
        case TInfoGrid::DriveSummary:
            return Field(target, "drive");
        case TInfoGrid::Information:
            return {};
        }
        return {};
    case idProcesses:
        return Field(target, "location");
    case idModules:
    case idStartup:
    case idMostRecentlyUsed:
        return Field(target, "file");
    case idDownloadedProgramFiles:
        return HasRow(target.table) ? TSystemLocations::ActiveXCacheFolder() : std::string();
    case idProgramFiles:
        return Field(target, "name");
    default:
        return {};
    }
}

} // namespace

std::string TItemCommands::FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TItemCommands::ExplorePath(const TCommandTarget& target) {
    return FolderCommandPath(target, true);
}

std::string TItemCommands::CommandPromptPath(const TCommandTarget& target) {
    return FolderCommandPath(target, false);
}

TPropertiesTarget TItemCommands::PropertiesPath(const TCommandTarget& target) {
    if (IsCustom(target, TCustomKind::Folder)) {
        return {Field(target, "name")};
    }
    if (IsCustom(target, TCustomKind::Ini)) {
        return {HasRow(target.table) ? static_cast<const TCustomIniItem*>(target.item)->file
                                     : std::string()};
    }
    if (target.item == nullptr || target.item->isCustom) {
        return {};
    }
    switch (IdOf(target)) {
    case idHostsFile:
        return {TSystemLocations::HostsFilePath()};
    case idProcesses: {
        const std::string location = Field(target, "location");
        return {location.empty() ? std::string() : Joined(location, Field(target, "name"))};
    }
    case idDownloadedProgramFiles:
        return {TSystemLocations::ActiveXCacheFolder()};
    case idSharedDlls: {
        const std::string file = Field(target, "file");
        const std::string cache = TSystemLocations::ActiveXCacheFolder();
        if (!file.empty() && !cache.empty() &&
            TTextUtilities::SameText(WithoutTrailingSeparator(FolderPart(file)),
                                     WithoutTrailingSeparator(cache))) {
            return {FolderPart(file), true};
        }
        return {file};
    }
    default:
        return {FolderCommandPath(target, false)};
    }
}

std::string TItemCommands::RegistryKeyText(const TCommandTarget& target) {
    if (IsCustom(target, TCustomKind::Registry)) {
        if (HasRow(target.table)) {
            return Field(target, "rootKey") + Field(target, "path");
        }
        const auto* item = static_cast<const TCustomRegistryItem*>(target.item);
        return std::string(TRegistryNames::RootName(item->rootKey)) + "\\" + item->key;
    }
    switch (IdOf(target)) {
    case idRun:
    case idSoftware:
        return Field(target, "rootKey") + Field(target, "path");
    case idShellServiceObjects:
        return kShellServiceObjectsKey;
    case idSharedDlls:
        return kSharedDllsKey;
    default:
        return {};
    }
}

std::string TItemCommands::SearchTerm(const TCommandTarget& target) {
    if (target.item == nullptr || !HasRow(target.table)) {
        return {};
    }
    if (target.item->isCustom) {
        switch (target.item->customKind) {
        case TCustomKind::Folder:
            return FileNamePart(Field(target, "name"));
        case TCustomKind::Registry:
            return LastPart(Field(target, "path")) + " " + Field(target, "name");
        case TCustomKind::Ini:
            return target.item->name + " " + Field(target, "section") + " " +
                   Field(target, "entry");
        }
        return {};
    }
    switch (target.item->id) {
    case idProcesses:
    case idScheduledTasks:
    case idEnvironmentVariables:
        return Field(target, "name");
    case idServices:
        return Field(target, "service") + " " + Field(target, "name");
    case idModules:
    case idStartup:
    case idSharedDlls:
        return FileNamePart(Field(target, "file"));
    case idRun:
        return Field(target, "name") + " " + FileNamePart(Field(target, "value"));
    case idShellServiceObjects:
    case idBrowserHelperObjects:
    case idBrowserToolbars:
    case idDownloadedProgramFiles:
        return Field(target, "name") + " " + FileNamePart(Field(target, "location"));
    case idHostsFile:
        return Field(target, "hostName");
    case idSoftware:
        return LastPart(Field(target, "path"));
    case idProgramFiles:
        return FileNamePart(Field(target, "name"));
    default:
        return {};
    }
}

std::vector<std::string> TItemCommands::OptionBar(const TItem* item, TOptionBar bar) {
    if (bar == TOptionBar::Report) {
        return {"actExport", "actCopyToClipboard", "actCloseReport"};
    }
    if (item == nullptr) {
        return {};
    }
    const bool baselines = TItemManager::HasBaselines(item->id);
    if (bar == TOptionBar::Baseline) {
        return baselines ? std::vector<std::string>{"actCompareBaseline", "actDeleteBaseline",
                                                    "actEmailBaseline"}
                         : std::vector<std::string>{};
    }
    const std::vector<std::string> files{"actProperties", "actExplore", "actCommandPrompt"};
    if (!item->isCustom && item->id == idSystemInformation) {
        return bar == TOptionBar::Current
                   ? std::vector<std::string>{"actRefresh", "actSystemInformation",
                                              "actSystemProperties"}
                   : files;
    }
    if (bar != TOptionBar::Current) {
        return {};
    }
    std::vector<std::string> buttons;
    if (baselines) {
        buttons = {"actRefresh", "actCreateBaseline", "actWebSearch"};
    }
    std::vector<std::string> own;
    if (item->isCustom) {
        switch (item->customKind) {
        case TCustomKind::Folder:
            own = {"actOpen", "actProperties", "actExplore", "actCommandPrompt"};
            break;
        case TCustomKind::Registry:
            own = {"actRegistryEditor"};
            break;
        case TCustomKind::Ini:
            own = {"actOpen", "actProperties"};
            break;
        }
    } else {
        switch (item->id) {
        case idProcesses:
        case idModules:
            own = {"actTaskManager", "actProperties", "actExplore", "actCommandPrompt"};
            break;
        case idServices:
            own = {"actServices"};
            break;
        case idScheduledTasks:
            own = {"actExplore", "actDeleteEntries"};
            break;
        case idRun:
            own = {"actRegistryEditor", "actBackup", "actDeleteEntries"};
            break;
        case idStartup:
            own = {"actExplore", "actCommandPrompt", "actDeleteEntries"};
            break;
        case idShellServiceObjects:
            own = {"actRegistryEditor"};
            break;
        case idBrowserHelperObjects:
        case idBrowserToolbars:
            own = {"actInternetProperties", "actAddRemovePrograms", "actQuarantine",
                   "actViewQuarantine"};
            break;
        case idDownloadedProgramFiles:
            own = {"actInternetProperties", "actExplore"};
            break;
        case idHostsFile:
            own = {"actProperties", "actOpen"};
            break;
        case idSoftware:
            own = {"actAddRemovePrograms", "actRegistryEditor"};
            break;
        case idProgramFiles:
            own = {"actAddRemovePrograms", "actProperties", "actExplore", "actCommandPrompt"};
            break;
        case idSharedDlls:
            own = {"actRegistryEditor", "actProperties", "actSelectNonexistent",
                   "actDeleteEntries"};
            break;
        case idTemp:
            own = {"actRefresh", "actProperties", "actExplore", "actCommandPrompt",
                   "actDeleteEntries"};
            break;
        case idMostRecentlyUsed:
            own = {"actRefresh",      "actOpen",          "actProperties",
                   "actExplore",      "actCommandPrompt", "actSelectNonexistent",
                   "actDeleteEntries"};
            break;
        default:
            break;
        }
    }
    buttons.insert(buttons.end(), own.begin(), own.end());
    return buttons;
}

int TItemCommands::ViewMenuIcon(const std::string& command, const TCommandTarget& target) {
    if (command == "actExplore") {
        const std::int32_t id =
            target.item != nullptr && !target.item->isCustom ? target.item->id : -1;
        return id == idDownloadedProgramFiles ? iiFolder
               : id == idScheduledTasks       ? iiScheduledTasks
                                              : iiExplore;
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
    std::vector<std::string> menu;
    if (TItemManager::HasBaselines(item->id)) {
        if (!onReport) {
            menu = {"actRefresh", "-", "actCreateBaseline", "-"};
        }
        menu.insert(menu.end(), {"actWebSearch", "-"});
    } else {
        menu = {"actRefresh", "-"};
    }
    // Entries of the item; those after a "+" mark are left out on the report page.
    std::vector<std::string> entries;
    std::vector<std::string> notOnReport;
    const auto select = std::vector<std::string>{"actSelectAll", "actInvertSelection"};
    if (item->isCustom) {
        switch (item->customKind) {
        case TCustomKind::Folder:
            entries = {"actOpen", "actExplore", "actCommandPrompt", "actProperties"};
            break;
        case TCustomKind::Registry:
            entries = {"actRegistryEditor"};
            break;
        case TCustomKind::Ini:
            entries = {"actOpen", "actProperties"};
            break;
        }
    } else {
        switch (item->id) {
        case idSystemInformation:
            entries =
                target.infoGrid == TInfoGrid::Information
                    ? std::vector<std::string>{"actSystemInformation", "actSystemProperties"}
                    : std::vector<std::string>{"actExplore", "actCommandPrompt", "actProperties"};
            break;
        case idProcesses:
            entries = {"actTaskManager", "actExplore", "actCommandPrompt", "actProperties"};
            break;
        case idServices:
            entries = {"actServices"};
            break;
        case idModules:
            entries = {"actTaskManager", "actExplore", "actProperties"};
            break;
        case idScheduledTasks:
            entries = {"actExplore"};
            notOnReport = {"actDeleteEntries", "-", "actSelectAll", "actInvertSelection"};
            break;
        case idRun:
            entries = {"actRegistryEditor"};
            notOnReport = {"actBackup", "actDeleteEntries", "-", "actSelectAll",
                           "actInvertSelection"};
            break;
        case idStartup:
            entries = {"actExplore", "actCommandPrompt", "-"};
            notOnReport = select;
            break;
        case idShellServiceObjects:
            entries = {"actRegistryEditor"};
            break;
        case idBrowserHelperObjects:
        case idBrowserToolbars:
            entries = {"actInternetProperties", "actAddRemovePrograms"};
            notOnReport = {"actQuarantine", "actViewQuarantine", "-", "actSelectAll",
                           "actInvertSelection"};
            break;
        case idDownloadedProgramFiles:
            entries = {"actInternetProperties", "actExplore"};
            break;
        case idHostsFile:
            entries = {"actOpen", "actProperties"};
            break;
        case idSoftware:
            entries = {"actAddRemovePrograms", "actRegistryEditor"};
            break;
        case idProgramFiles:
            entries = {"actAddRemovePrograms", "actExplore", "actCommandPrompt", "actProperties"};
            break;
        case idSharedDlls:
            entries = {"actRegistryEditor", "actProperties"};
            notOnReport = {"-", "actSelectNonexistent", "actDeleteEntries"};
            break;
        case idTemp:
            entries = {"actExplore", "actCommandPrompt", "actProperties"};
            notOnReport = {"actDeleteEntries", "-", "actSelectAll", "actInvertSelection"};
            break;
        case idMostRecentlyUsed:
            entries = {"actOpen", "actExplore", "actCommandPrompt", "actProperties"};
            notOnReport = {"-", "actSelectNonexistent", "actDeleteEntries",
                           "-", "actSelectAll",         "actInvertSelection"};
            break;
        default:
            break;
        }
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
    if (IsCustom(target, TCustomKind::Folder)) {
        return Field(target, "name");
    }
    if (IsCustom(target, TCustomKind::Ini)) {
        return static_cast<const TCustomIniItem*>(target.item)->file;
    }
    if (IdOf(target) == idMostRecentlyUsed) {
        return Field(target, "file");
    }
    return {};
}

} // namespace driftscope
