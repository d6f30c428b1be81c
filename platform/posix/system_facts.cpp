/*
 * Gathers facts about a Linux system for the ISystemFacts interface: the operating system name and
 * kernel release, host and user names, memory, locale, time zone, folders, environment and mounted
 * drives. Raw text comes from /etc, /proc, /sys and /dev/disk and from uname, sysinfo and statvfs,
 * and is handed to TSystemFactsText for parsing, so each getter here only gathers input and picks
 * fallbacks. The helpers at the top resolve XDG folders from environment variables and
 * user-dirs.dirs, and map block devices to udev link names and removable flags. Nothing is cached
 * between calls, and CreateSystemFacts hands the caller a new instance.
 */
#include "platform/system_facts.h"
#include "platform/posix/system_facts_text.h"

#include "values/text_utilities.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

extern char** environ;

namespace driftscope {
namespace {

// Returns the whole file, or an empty string when it cannot be opened, so callers treat a missing
// file like an empty one.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? std::string{std::istreambuf_iterator<char>(in), {}} : std::string();
}

// Empty when HOME is unset, which the callers below take as having no home folder.
std::string Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// Only an absolute value counts, so an unset, empty or relative variable falls back to HOME plus
// the relative folder, e.g. XDG_CACHE_HOME unset and HOME "/home/u" give "/home/u/.cache"; with no
// HOME the result is empty.
std::string XdgHome(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    return Home().empty() ? std::string() : Home() + "/" + fallback;
}

// Yields the path only when it names an existing directory; an error from the check becomes an
// empty result.
std::string ExistingFolder(const std::string& path) {
    std::error_code ec;
    return (!path.empty() && std::filesystem::is_directory(path, ec)) ? path : std::string();
}

// A folder of ~/.config/user-dirs.dirs ("XDG_DESKTOP_DIR" -> "$HOME/Desktop"), or the
// usual default below the home folder.
std::string UserDir(const char* key, const char* fallback) {
    // When the file names the key, that folder is used even if it is absent, giving empty rather
    // than the default; only a key that is not in the file falls back to HOME/fallback.
    const std::string text = ReadText(XdgHome("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    if (const auto value = TSystemFactsText::UserDirFromText(text, key, Home())) {
        return ExistingFolder(*value);
    }
    return ExistingFolder(Home().empty() ? std::string() : Home() + "/" + fallback);
}

// Empty when uname fails.
std::string KernelRelease() {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

// Device path -> the name of its link in a /dev/disk/by-* folder.
std::map<std::string, std::string> DiskLinks(const char* folder) {
    std::map<std::string, std::string> links;
    std::error_code ec;
    // A missing or unreadable folder sets ec and leaves the loop and the map empty. Each link is
    // resolved to its target, e.g. by-label/DATA -> /dev/sdb1 stores "/dev/sdb1" -> "DATA"; when
    // two links resolve to one device, the later one in iteration order replaces the earlier.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code ignored;
        const auto target = std::filesystem::canonical(entry.path(), ignored);
        if (!ignored) {
            links[target.string()] = entry.path().filename().string();
        }
    }
    return links;
}

// Udev escapes blanks and other characters in link names as \xNN.
std::string UnescapeLinkName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Turns a backslash, 'x' and two hex digits into one byte and skips past them, e.g.
        // "My\x20Disk" becomes "My Disk"; every other character is copied as is.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

bool RemovableDevice(const std::string& device) {
    std::error_code ec;
    const auto real = std::filesystem::canonical(device, ec);
    // A device that does not resolve to a node under /dev, such as a tmpfs source or a network
    // share, is never removable.
    if (ec || real.string().rfind("/dev/", 0) != 0) {
        return false;
    }
    // A partition's own folder has no "removable"; its disk's has.
    const std::string name = real.filename().string();
    // Walks up the canonical sysfs path of the device, e.g. .../block/sda/sda1, so sda1 is judged
    // by sda's flag, because the first folder with a removable file decides. The walk stops at the
    // folder named block, or when the path cannot be resolved.
    for (auto block = std::filesystem::canonical("/sys/class/block/" + name, ec);
         !ec && block.has_parent_path(); block = block.parent_path()) {
        const std::string flag = ReadText(block / "removable");
        if (!flag.empty()) {
            return flag[0] == '1';
        }
        if (block.filename() == "block") {
            break;
        }
    }
    return false;
}

class TPosixSystemFacts final : public ISystemFacts {
public:
    // The first os-release file with a PRETTY_NAME wins, and "Linux" is the result when neither
    // file has one.
    std::string OperatingSystemName() override {
        for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
            std::string name = TSystemFactsText::PrettyNameFromOsRelease(ReadText(file));
            if (!name.empty()) {
                return name;
            }
        }
        return "Linux";
    }
    // This and BuildNumber each run uname and split the release on every call, and each returns
    // only the part it needs.
    std::string OperatingSystemVersion() override {
        std::string version;
        std::string build;
        TSystemFactsText::SplitKernelRelease(KernelRelease(), version, build);
        return version;
    }
    std::string BuildNumber() override {
        std::string version;
        std::string build;
        TSystemFactsText::SplitKernelRelease(KernelRelease(), version, build);
        return build;
    }
    std::string ServicePack() override { return {}; }
    std::vector<TNamedFact> OperatingSystemDetails() override {
        utsname names{};
        // When uname fails the kernel rows are still produced, with empty values.
        const bool known = uname(&names) == 0;
        return TSystemFactsText::LinuxDetails(
            known ? names.release : "", known ? names.version : "", known ? names.machine : "",
            EnvironmentVariable("XDG_CURRENT_DESKTOP"), EnvironmentVariable("XDG_SESSION_TYPE"));
    }
    bool IsNtFamily() override { return true; }
    std::string WindowsFolder() override { return {}; }
    std::string SystemFolder() override { return {}; }

    TResult<std::string> ComputerName() override {
        char name[256] = {};
        // One byte less than the buffer is offered, so the zero-filled last byte keeps the name
        // terminated even if gethostname truncates it.
        if (gethostname(name, sizeof name - 1) != 0) {
            return TResult<std::string>::Error(TStatus::Failed, "Unable to read the computer name");
        }
        return {TStatus::Ok, name, {}};
    }
    TResult<std::string> UserName() override {
        // Uses the effective user id, so a run under sudo reports root; USER is consulted only
        // when no password entry is found.
        if (const passwd* entry = getpwuid(geteuid())) {
            return {TStatus::Ok, entry->pw_name, {}};
        }
        if (const char* user = std::getenv("USER")) {
            return {TStatus::Ok, user, {}};
        }
        return TResult<std::string>::Error(TStatus::Failed, "Unable to read the user name");
    }
    std::uint64_t TotalPhysicalMemory() override {
        struct sysinfo info {};
        // totalram counts units of mem_unit bytes; widening to 64 bits before multiplying avoids
        // overflow. Returns 0 when sysinfo fails.
        return sysinfo(&info) == 0 ? static_cast<std::uint64_t>(info.totalram) * info.mem_unit : 0;
    }
    std::string DefaultLanguage() override {
        // The first non-empty variable in POSIX locale precedence decides; with none set, the C
        // locale is assumed.
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') {
                return TSystemFactsText::LanguageDisplayName(value);
            }
        }
        return TSystemFactsText::LanguageDisplayName("C");
    }
    std::string TimeZoneName() override {
        // tzset rereads TZ so a changed variable is seen; tzname[0] is the standard-time
        // abbreviation, passed through CutToChars with a limit of 32.
        tzset();
        return std::string(TTextUtilities::CutToChars(tzname[0] != nullptr ? tzname[0] : "", 32));
    }

    std::string SpecialFolder(int csidl) override {
        // Unknown codes give an empty string. Most cases go through ExistingFolder and give empty
        // when the folder is absent, but the data, state and cache cases return the XDG path
        // whether it exists or not.
        switch (csidl) {
        case 0x00:
            return UserDir("XDG_DESKTOP_DIR", "Desktop");
        case 0x02:
        case 0x0B:
            return ExistingFolder(XdgHome("XDG_DATA_HOME", ".local/share") + "/applications");
        case 0x05:
        case 0x0C:
            return UserDir("XDG_DOCUMENTS_DIR", "Documents");
        case 0x07:
            return ExistingFolder(XdgHome("XDG_CONFIG_HOME", ".config") + "/autostart");
        case 0x0D:
            return UserDir("XDG_MUSIC_DIR", "Music");
        case 0x0E:
            return UserDir("XDG_VIDEOS_DIR", "Videos");
        case 0x14:
            return ExistingFolder("/usr/share/fonts");
        case 0x15:
            return UserDir("XDG_TEMPLATES_DIR", "Templates");
        case 0x16:
        case 0x17:
            return ExistingFolder("/usr/share/applications");
        case 0x18:
            return ExistingFolder("/etc/xdg/autostart");
        case 0x1A:
            return XdgHome("XDG_DATA_HOME", ".local/share");
        case 0x1C:
            return XdgHome("XDG_STATE_HOME", ".local/state");
        case 0x20:
            return XdgHome("XDG_CACHE_HOME", ".cache");
        case 0x23:
            return ExistingFolder("/var/lib");
        case 0x26:
            return ExistingFolder("/opt");
        case 0x27:
            return UserDir("XDG_PICTURES_DIR", "Pictures");
        case 0x2B:
            return ExistingFolder("/usr/local");
        default:
            return {};
        }
    }

    std::vector<std::string> EnvironmentBlock() override {
        std::vector<std::string> block;
        // Copies each NAME=value entry of the process environment in its stored order.
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            block.emplace_back(*e);
        }
        return block;
    }
    std::string EnvironmentVariable(std::string_view name) override {
        // An unset variable and one set to empty both give an empty string.
        const char* value = std::getenv(std::string(name).c_str());
        return value != nullptr ? value : "";
    }

    std::string HostsFilePath() override { return "/etc/hosts"; }

    std::vector<TDriveInfo> Drives() override {
        std::vector<TDriveInfo> drives;
        // The by-label and by-uuid maps are built once per call, before the mount loop.
        const auto labels = DiskLinks("/dev/disk/by-label");
        const auto uuids = DiskLinks("/dev/disk/by-uuid");
        for (const auto& mount : TSystemFactsText::ParseMounts(ReadText("/proc/self/mounts"))) {
            struct statvfs vfs {};
            // Mount points that statvfs cannot read are left out rather than reported with zero
            // sizes.
            if (statvfs(mount.mountPoint.c_str(), &vfs) != 0) {
                continue;
            }
            TDriveInfo d;
            d.root = mount.mountPoint;
            d.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
            // f_bavail counts only blocks open to unprivileged users, so free space can be less
            // than total minus used.
            d.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            d.fileSystem = mount.fileSystem;
            d.type = TSystemFactsText::DriveTypeOf(mount.fileSystem, RemovableDevice(mount.device));
            std::error_code ec;
            // Resolving the mount's device gives the same canonical form as the map keys, so
            // symlinked sources still match; sources that are not paths fail to resolve and get no
            // label or serial.
            const std::string device = std::filesystem::canonical(mount.device, ec).string();
            if (!ec) {
                if (const auto l = labels.find(device); l != labels.end()) {
                    d.label = UnescapeLinkName(l->second);
                }
                if (const auto u = uuids.find(device); u != uuids.end()) {
                    d.serial = TSystemFactsText::SerialFromUuid(u->second);
                }
            }
            drives.push_back(std::move(d));
        }
        return drives;
    }
};

} // namespace

// The caller owns the returned instance.
std::unique_ptr<ISystemFacts> CreateSystemFacts() {
    return std::make_unique<TPosixSystemFacts>();
}

} // namespace driftscope
