#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

struct TDriveInfo {
    std::string root;        // "C:\" on Windows, the mount point on Linux
    std::string type;        // "Fixed", "Removable", "Remote", "CD-ROM", "RAM Disk", ...
    bool volumeKnown = true; // false: label, serial and file system could not be read
    std::string label;
    std::string serial; // "XXXX - XXXX"
    std::string fileSystem;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0; // available to the user
};

// A named fact shown as one row of System Information.
struct TNamedFact {
    std::string name;
    std::string value;
};

// Facts about the machine and its operating system.
class ISystemFacts {
public:
    virtual ~ISystemFacts() = default;
    virtual std::string OperatingSystemName() = 0;
    virtual std::string OperatingSystemVersion() = 0;
    virtual std::string BuildNumber() = 0;
    virtual std::string ServicePack() = 0;
    // Whether the system is of the Windows NT family, whose tools the view commands start;
    // Linux counts as one, its stand-ins serving for those tools.
    virtual bool IsNtFamily() = 0;
    virtual std::string WindowsFolder() = 0;
    virtual std::string SystemFolder() = 0;
    // The rows that describe the operating system after its name, in display order. Windows
    // has its version, build, service pack and folders; Linux overrides this with its kernel,
    // architecture and desktop session, since the Windows rows mean nothing there.
    virtual std::vector<TNamedFact> OperatingSystemDetails();
    virtual TResult<std::string> ComputerName() = 0;
    virtual TResult<std::string> UserName() = 0;
    virtual std::uint64_t TotalPhysicalMemory() = 0; // bytes
    virtual std::string DefaultLanguage() = 0;
    virtual std::string TimeZoneName() = 0;
    // The path of a shell special folder by its CSIDL number; empty when there is none.
    virtual std::string SpecialFolder(int csidl) = 0;
    // The environment block: "name=value" strings in block order.
    virtual std::vector<std::string> EnvironmentBlock() = 0;
    virtual std::string EnvironmentVariable(std::string_view name) = 0;
    virtual std::vector<TDriveInfo> Drives() = 0;
    // The hosts file: "drivers\etc\hosts" below the system folder on Windows, /etc/hosts.
    virtual std::string HostsFilePath() = 0;
};

std::unique_ptr<ISystemFacts> CreateSystemFacts();

} // namespace driftscope
