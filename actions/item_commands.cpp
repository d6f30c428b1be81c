#include "actions/item_commands.h"

#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "platform/file_paths.h"
#include "platform/registry.h"
#include "values/text_utilities.h"

namespace driftscope {

using C = TCommand;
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

std::vector<TCommand> TItemCommands::OptionBar(const TItem* item, TOptionBar bar) {
    if (bar == TOptionBar::Report) {
        return {C::Export, C::CopyToClipboard, C::CloseReport};
    }
    if (item == nullptr) {
        return {};
    }
    const bool baselines = TItemManager::HasBaselines(item->id);
    if (bar == TOptionBar::Baseline) {
        return baselines
                   ? std::vector<TCommand>{C::CompareBaseline, C::DeleteBaseline, C::EmailBaseline}
                   : std::vector<TCommand>{};
    }
    const std::vector<TCommand> files{C::Properties, C::Explore, C::CommandPrompt};
    if (!item->isCustom && item->id == idSystemInformation) {
        return bar == TOptionBar::Current
                   ? std::vector<TCommand>{C::Refresh, C::SystemInformation, C::SystemProperties}
                   : files;
    }
    if (bar != TOptionBar::Current) {
        return {};
    }
    std::vector<TCommand> buttons;
    if (baselines) {
        buttons = {C::Refresh, C::CreateBaseline, C::WebSearch};
    }
    std::vector<TCommand> own;
    if (item->isCustom) {
        switch (item->customKind) {
        case TCustomKind::Folder:
            own = {C::Open, C::Properties, C::Explore, C::CommandPrompt};
            break;
        case TCustomKind::Registry:
            own = {C::RegistryEditor};
            break;
        case TCustomKind::Ini:
            own = {C::Open, C::Properties};
            break;
        }
    } else {
        switch (item->id) {
        case idProcesses:
        case idModules:
            own = {C::TaskManager, C::Properties, C::Explore, C::CommandPrompt};
            break;
        case idServices:
            own = {C::Services};
            break;
        case idScheduledTasks:
            own = {C::Explore, C::DeleteEntries};
            break;
        case idRun:
            own = {C::RegistryEditor, C::Backup, C::DeleteEntries};
            break;
        case idStartup:
            own = {C::Explore, C::CommandPrompt, C::DeleteEntries};
            break;
        case idShellServiceObjects:
            own = {C::RegistryEditor};
            break;
        case idBrowserHelperObjects:
        case idBrowserToolbars:
            own = {C::InternetProperties, C::AddRemovePrograms, C::Quarantine, C::ViewQuarantine};
            break;
        case idDownloadedProgramFiles:
            own = {C::InternetProperties, C::Explore};
            break;
        case idHostsFile:
            own = {C::Properties, C::Open};
            break;
        case idSoftware:
            own = {C::AddRemovePrograms, C::RegistryEditor};
            break;
        case idProgramFiles:
            own = {C::AddRemovePrograms, C::Properties, C::Explore, C::CommandPrompt};
            break;
        case idSharedDlls:
            own = {C::RegistryEditor, C::Properties, C::SelectNonexistent, C::DeleteEntries};
            break;
        case idTemp:
            own = {C::Refresh, C::Properties, C::Explore, C::CommandPrompt, C::DeleteEntries};
            break;
        case idMostRecentlyUsed:
            own = {C::Refresh,      C::Open,          C::Properties,
                   C::Explore,      C::CommandPrompt, C::SelectNonexistent,
                   C::DeleteEntries};
            break;
        default:
            break;
        }
    }
    buttons.insert(buttons.end(), own.begin(), own.end());
    return buttons;
}

int TItemCommands::ViewMenuIcon(TCommand command, const TCommandTarget& target) {
    if (command == C::Explore) {
        const std::int32_t id =
            target.item != nullptr && !target.item->isCustom ? target.item->id : -1;
        return id == idDownloadedProgramFiles ? iiFolder
               : id == idScheduledTasks       ? iiScheduledTasks
                                              : iiExplore;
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
    if (!currentLoaded) {
        return {C::Refresh};
    }
    std::vector<TMenuEntry> menu;
    if (TItemManager::HasBaselines(item->id)) {
        if (!onReport) {
            menu = {C::Refresh, kSeparator, C::CreateBaseline, kSeparator};
        }
        menu.insert(menu.end(), {C::WebSearch, kSeparator});
    } else {
        menu = {C::Refresh, kSeparator};
    }
    // Entries of the item; those after a "+" mark are left out on the report page.
    std::vector<TMenuEntry> entries;
    std::vector<TMenuEntry> notOnReport;
    const auto select = std::vector<TMenuEntry>{C::SelectAll, C::InvertSelection};
    if (item->isCustom) {
        switch (item->customKind) {
        case TCustomKind::Folder:
            entries = {C::Open, C::Explore, C::CommandPrompt, C::Properties};
            break;
        case TCustomKind::Registry:
            entries = {C::RegistryEditor};
            break;
        case TCustomKind::Ini:
            entries = {C::Open, C::Properties};
            break;
        }
    } else {
        switch (item->id) {
        case idSystemInformation:
            entries = target.infoGrid == TInfoGrid::Information
                          ? std::vector<TMenuEntry>{C::SystemInformation, C::SystemProperties}
                          : std::vector<TMenuEntry>{C::Explore, C::CommandPrompt, C::Properties};
            break;
        case idProcesses:
            entries = {C::TaskManager, C::Explore, C::CommandPrompt, C::Properties};
            break;
        case idServices:
            entries = {C::Services};
            break;
        case idModules:
            entries = {C::TaskManager, C::Explore, C::Properties};
            break;
        case idScheduledTasks:
            entries = {C::Explore};
            notOnReport = {C::DeleteEntries, kSeparator, C::SelectAll, C::InvertSelection};
            break;
        case idRun:
            entries = {C::RegistryEditor};
            notOnReport = {C::Backup, C::DeleteEntries, kSeparator, C::SelectAll,
                           C::InvertSelection};
            break;
        case idStartup:
            entries = {C::Explore, C::CommandPrompt, kSeparator};
            notOnReport = select;
            break;
        case idShellServiceObjects:
            entries = {C::RegistryEditor};
            break;
        case idBrowserHelperObjects:
        case idBrowserToolbars:
            entries = {C::InternetProperties, C::AddRemovePrograms};
            notOnReport = {C::Quarantine, C::ViewQuarantine, kSeparator, C::SelectAll,
                           C::InvertSelection};
            break;
        case idDownloadedProgramFiles:
            entries = {C::InternetProperties, C::Explore};
            break;
        case idHostsFile:
            entries = {C::Open, C::Properties};
            break;
        case idSoftware:
            entries = {C::AddRemovePrograms, C::RegistryEditor};
            break;
        case idProgramFiles:
            entries = {C::AddRemovePrograms, C::Explore, C::CommandPrompt, C::Properties};
            break;
        case idSharedDlls:
            entries = {C::RegistryEditor, C::Properties};
            notOnReport = {kSeparator, C::SelectNonexistent, C::DeleteEntries};
            break;
        case idTemp:
            entries = {C::Explore, C::CommandPrompt, C::Properties};
            notOnReport = {C::DeleteEntries, kSeparator, C::SelectAll, C::InvertSelection};
            break;
        case idMostRecentlyUsed:
            entries = {C::Open, C::Explore, C::CommandPrompt, C::Properties};
            notOnReport = {kSeparator, C::SelectNonexistent, C::DeleteEntries,
                           kSeparator, C::SelectAll,         C::InvertSelection};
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
