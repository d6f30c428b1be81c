/*
 * Answers folder, path and system-name questions through the installed services, trying fixed
 * sources in order and moving on when one gives an empty text. Most answers come from the
 * ISystemFacts backend, reached through Services().Facts(), which throws when no backend is
 * installed. Registry-based lookups instead give an empty text when no registry is installed or
 * the value is missing or not text. Environment variables and composed fallback paths fill the
 * gaps.
 */
#include "base/system_locations.h"

#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system_facts.h"

#include <filesystem>

namespace driftscope {
namespace {

// Only string and expandable-string values count. A failed read or any other value type gives an
// empty text.
std::string RegistryString(TRootKey root, const std::string& path, const std::string& name) {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return {};
    }
    const auto value = registry->ReadValue(root, path, name);
    if (!value.Ok() ||
        (value.value.kind != TRegKind::String && value.value.kind != TRegKind::ExpandString)) {
        return {};
    }
    return value.value.AsString();
}

// Used to build fallback paths one segment at a time.
std::string JoinPath(const std::string& folder, const std::string& name) {
    return IncludeTrailingDelimiter(folder) + name;
}

ISystemFacts& Facts() {
    return Services().Facts();
}

} // namespace

std::string TSystemLocations::TempFolder() {
    // TEMP is tried, then TMPDIR, then the standard library's temporary folder. If that last one
    // also fails, the result is empty.
    for (const char* name : {"TEMP", "TMPDIR"}) {
        std::string value = Facts().EnvironmentVariable(name);
        if (!value.empty()) {
            return value;
        }
    }
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string() : TFilePaths::ToText(temp);
}

std::string TSystemLocations::UserProfileFolder() {
    return Facts().EnvironmentVariable("USERPROFILE");
}

std::string TSystemLocations::AllUsersProfileFolder() {
    return Facts().EnvironmentVariable("ALLUSERSPROFILE");
}

std::string TSystemLocations::WindowsFolder() {
    std::string folder = Facts().WindowsFolder();
    // WINDIR is used only when the backend gives no folder.
    return folder.empty() ? Facts().EnvironmentVariable("WINDIR") : folder;
}

std::string TSystemLocations::SystemFolder() {
    return Facts().SystemFolder();
}

std::string TSystemLocations::SpecialFolder(int csidl) {
    return Facts().SpecialFolder(csidl);
}

std::string TSystemLocations::CommonStartupFolder() {
    // With no special folder, the startup folder is composed from the all-users profile as Start
    // Menu, Programs, Startup. It stays empty when both are empty.
    std::string folder = SpecialFolder(csidlCommonStartup);
    const std::string profile = AllUsersProfileFolder();
    if (folder.empty() && !profile.empty()) {
        folder = JoinPath(JoinPath(JoinPath(profile, "Start Menu"), "Programs"), "Startup");
    }
    return folder;
}

std::string TSystemLocations::UserStartupFolder() {
    std::string folder = SpecialFolder(csidlStartup);
    const std::string profile = UserProfileFolder();
    if (folder.empty() && !profile.empty()) {
        folder = JoinPath(JoinPath(JoinPath(profile, "Start Menu"), "Programs"), "Startup");
    }
    return folder;
}

std::string TSystemLocations::ProgramFilesFolder() {
    // Three sources in turn: the registry value, the ProgramFiles variable, then the special
    // folder.
    std::string folder = RegistryString(
        TRootKey::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    if (folder.empty()) {
        folder = Facts().EnvironmentVariable("ProgramFiles");
    }
    if (folder.empty()) {
        folder = SpecialFolder(csidlProgramFiles);
    }
    return folder;
}

std::string TSystemLocations::ScheduledTasksFolder() {
    const std::string windows = WindowsFolder();
    if (windows.empty()) {
        return {};
    }
    const std::string folder = JoinPath(windows, "tasks");
    // The tasks folder is returned only when it exists.
    return Services().Files().FolderExists(folder) ? folder : std::string();
}

std::string TSystemLocations::ActiveXCacheFolder() {
    return RegistryString(TRootKey::LocalMachine,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                          "ActiveXCache");
}

std::string TSystemLocations::HostsFilePath() {
    return Facts().HostsFilePath();
}

std::string TSystemLocations::ComputerName() {
    const auto name = Facts().ComputerName();
    // A failed lookup gives an empty name instead of an error.
    return name.Ok() ? name.value : std::string();
}

std::string TSystemLocations::UserName() {
    const auto name = Facts().UserName();
    return name.Ok() ? name.value : std::string();
}

std::string TSystemLocations::OperatingSystemName() {
    return Facts().OperatingSystemName();
}

std::string TSystemLocations::OperatingSystemVersion() {
    return Facts().OperatingSystemVersion();
}

std::string TSystemLocations::BuildNumber() {
    return Facts().BuildNumber();
}

std::string TSystemLocations::ServicePack() {
    return Facts().ServicePack();
}

std::string TSystemLocations::DefaultLanguage() {
    return Facts().DefaultLanguage();
}

std::string TSystemLocations::TimeZoneName() {
    return Facts().TimeZoneName();
}

std::string TSystemLocations::DefaultBrowser() {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        // Without a registry, or without the open-command key, the result is "iexplore.exe".
        return "iexplore.exe";
    }
    const auto exists =
        registry->KeyExists(TRootKey::ClassesRoot, "htmlfile\\shell\\open\\command");
    if (!exists.Ok() || !exists.value) {
        return "iexplore.exe";
    }
    const std::string command =
        RegistryString(TRootKey::ClassesRoot, "htmlfile\\shell\\open\\command", "");
    // A key that exists with an empty or non-text default value gives an empty text, not
    // "iexplore.exe".
    if (command.empty()) {
        return command;
    }
    // The text between the first and the second double quote: a command without quotes
    // gives an empty text.
    const std::size_t first = command.find('"');
    // The second quote is searched for only after a first one is found. A command of
    // "\"C:\\B\\b.exe\" -nohome" gives C:\B\b.exe.
    const std::size_t second = first == std::string::npos ? first : command.find('"', first + 1);
    if (first == std::string::npos) {
        return {};
    }
    // With only an opening quote, everything after it is returned.
    return command.substr(first + 1,
                          second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace driftscope
