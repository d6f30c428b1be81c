#pragma once

#include <string>

namespace driftscope {

// Special folder numbers (CSIDL) the program asks for by name.
enum TSpecialFolder : int {
    csidlDesktop = 0x00,
    csidlPersonal = 0x05,
    csidlStartup = 0x07,
    csidlMyDocuments = 0x0C,
    csidlCommonStartup = 0x18,
    csidlProgramFiles = 0x26,
};

// Where the system keeps things, and what it calls itself; empty texts where the system has
// no such place.
class TSystemLocations {
public:
    // Lookups: empty texts where the system has no such place.
    static std::string TempFolder();
    static std::string UserProfileFolder();
    static std::string AllUsersProfileFolder();
    static std::string WindowsFolder();
    static std::string SystemFolder();
    static std::string SpecialFolder(int csidl);
    static std::string CommonStartupFolder();
    static std::string UserStartupFolder();
    static std::string ProgramFilesFolder();
    static std::string ScheduledTasksFolder();
    static std::string ActiveXCacheFolder();
    static std::string HostsFilePath();
    static std::string ComputerName();
    static std::string UserName();
    static std::string OperatingSystemName();
    static std::string OperatingSystemVersion();
    static std::string BuildNumber();
    static std::string ServicePack();
    static std::string DefaultLanguage();
    static std::string TimeZoneName();
    static std::string DefaultBrowser();
};

} // namespace driftscope
