/*
 * Maps files, folder entries, drive types and system places to TIconIndex picture numbers.
 * EntryIconIndex decides from an entry's link, folder and executable flags and the first matching
 * name pattern; FileIconIndex examines a path through the file system in Services() and then
 * defers to it. Each place method resolves its location through TSystemLocations and keeps the
 * answer in a process-wide array of sixteen slots, one distinct slot per method, where -1 means
 * not yet looked up; ResetCache empties every slot.
 */
#include "icons/icon_manager.h"

#include "base/services.h"
#include "base/system_locations.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "values/glob_pattern.h"

namespace driftscope {
namespace {

// Sixteen slots, filled the first time their icon is asked for.
std::array<int, 16>& Cache() {
    // A function-local static, so the slots are set to -1 once, on first use.
    static std::array<int, 16> slots = [] {
        std::array<int, 16> s{};
        s.fill(-1);
        return s;
    }();
    return slots;
}

template <typename F>
int Cached(std::size_t slot, F&& lookup) {
    int& value = Cache()[slot];
    // -1 is also iiNone, so a lookup that yields iiNone is not kept and runs again on the next
    // call.
    if (value == -1) {
        value = lookup();
    }
    return value;
}

// The icon of a file by its name, the first pattern that matches; libraries and scripts
// before programs, as a library or script may be marked executable.
struct TNameIcon {
    std::string_view pattern;
    int icon;
};
// Searched top to bottom; the first match wins.
constexpr TNameIcon kNameIcons[] = {
    {"*.so", iiLibrary},       {"*.so.*", iiLibrary}, {"*.dll", iiLibrary},
    {"*.ocx", iiLibrary},      {"*.sh", iiScript},    {"*.py", iiScript},
    {"*.pl", iiScript},        {"*.rb", iiScript},    {"*.bat", iiScript},
    {"*.cmd", iiScript},       {"*.vbs", iiScript},   {"*.js", iiScript},
    {"*.exe", iiProgram},      {"*.com", iiProgram},  {"*.desktop", iiProgram},
    {"*.appimage", iiProgram}, {"*.reg", iiRegistry}, {"*.txt", iiText},
    {"*.log", iiText},         {"*.ini", iiText},     {"*.conf", iiText},
    {"*.cfg", iiText},         {"*.md", iiText},      {"*.xml", iiText},
    {"*.json", iiText},        {"*.csv", iiText},     {"*.html", iiText},
    {"*.htm", iiText},
};

} // namespace

int TIconManager::EntryIconIndex(const TFileEntry& entry) {
    // A link to a folder does not stop here and gets the folder picture below.
    if (entry.isLink && !entry.isFolder) {
        return iiLink;
    }
    if (entry.isFolder) {
        return iiFolder;
    }
    int icon = iiFile;
    for (const TNameIcon& n : kNameIcons) {
        if (TGlobPattern::Matches(n.pattern, entry.name)) {
            icon = n.icon;
            break;
        }
    }
    // E.g. an executable "run.sh" stays iiScript, while an executable "tool" or "notes.txt"
    // becomes iiProgram.
    return entry.executable && icon != iiLibrary && icon != iiScript ? iiProgram : icon;
}

int TIconManager::FileIconIndex(const std::string& path) {
    IFileSystem* fs = Services().fileSystem;
    // With no file system installed or no path, there is no picture.
    if (fs == nullptr || path.empty()) {
        return iiNone;
    }
    const auto entry = fs->Examine(path);
    return entry.Ok() ? EntryIconIndex(entry.value) : iiNone;
}

int TIconManager::ScheduledTasksIconIndex() {
    return Cached(4, [] {
        const std::string folder = TSystemLocations::ScheduledTasksFolder();
        // Without a known folder the item's own picture is used; otherwise the folder's, which is
        // iiNone when the folder does not exist.
        return folder.empty() ? static_cast<int>(iiScheduledTasks) : FileIconIndex(folder);
    });
}

int TIconManager::StartupIconIndex() {
    return Cached(6, [] {
        const int icon = FileIconIndex(TSystemLocations::CommonStartupFolder());
        return icon == iiNone ? static_cast<int>(iiStartup) : icon;
    });
}

int TIconManager::HostsFileIconIndex() {
    return Cached(11, [] { return FileIconIndex(TSystemLocations::HostsFilePath()); });
}

int TIconManager::ProgramFilesIconIndex() {
    return Cached(13, [] { return FileIconIndex(TSystemLocations::ProgramFilesFolder()); });
}

int TIconManager::TempIconIndex() {
    return Cached(0, [] {
        // A plain folder picture is swapped for iiTemp; a link or a missing folder keeps its own
        // result.
        const int icon = FileIconIndex(TSystemLocations::TempFolder());
        return icon == iiFolder ? static_cast<int>(iiTemp) : icon;
    });
}

// These are exact, case-sensitive matches; any other text, including an empty one, is a fixed
// drive.
int TIconManager::DriveIconIndex(const std::string& driveType) {
    if (driveType == "Removable") {
        return iiDriveRemovable;
    }
    if (driveType == "Remote") {
        return iiDriveRemote;
    }
    if (driveType == "CD-ROM") {
        return iiDriveCdRom;
    }
    if (driveType == "RAM Disk") {
        return iiDriveRam;
    }
    return iiDriveFixed;
}

int TIconManager::ProgramFolderIconIndex() {
    return Cached(15, [] {
        return FileIconIndex(TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path()));
    });
}

void TIconManager::ResetCache() {
    Cache().fill(-1);
}

} // namespace driftscope
