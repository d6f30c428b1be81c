/*
 * Answers the system facts the program reports on Windows: product name, version numbers, folders,
 * computer and user names, memory, locale, time zone, shell folders, environment and drives.
 * Version facts come from SystemVersion, which asks RtlGetVersion afresh on every call. Texts the
 * system writes into caller buffers go through SystemText, or through the same two-call size
 * retry. Every wide string becomes UTF-8 through win32::Utf8. Most methods answer an empty string,
 * zero or an empty list when the system call fails. Only ComputerName and UserName return a
 * TResult carrying the system error.
 */
#include "platform/system_facts.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

namespace driftscope {
namespace {

// The version the system really runs: GetVersionEx answers what the program's manifest
// claims to know.
struct TVersion {
    // All fields keep these zero and empty values when RtlGetVersion cannot be found or fails.
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    std::string servicePack;
    bool nt = false; // only NT systems have RtlGetVersion
};

// ntdll's RTL_OSVERSIONINFOW layout, which winnt.h names OSVERSIONINFOW.
using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);

// Looks up RtlGetVersion in the already loaded ntdll by name at run time. Nothing is cached, so
// OperatingSystemVersion, BuildNumber, ServicePack and IsNtFamily each query again.
TVersion SystemVersion() {
    TVersion version;
    OSVERSIONINFOW info{};
    // The size field must be set before the call so the callee knows which structure layout it
    // fills.
    info.dwOSVersionInfoSize = sizeof info;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get = ntdll != nullptr ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(
                                            GetProcAddress(ntdll, "RtlGetVersion")))
                                      : nullptr;
    // RtlGetVersion returns an NTSTATUS, and 0 is success; on any other result the version keeps
    // its zero defaults.
    if (get != nullptr && get(&info) == 0) {
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
        version.build = info.dwBuildNumber;
        version.servicePack = win32::Utf8(info.szCSDVersion);
        version.nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }
    return version;
}

std::string RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD size = 0;
    // With no data buffer, this call only reports the value's size in bytes.
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return {};
    }
    // Bytes become characters plus one extra zeroed character. For example, 20 bytes give 11
    // characters, so the text stays terminated even if the stored value has no terminator.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // Cuts at the first null, dropping the terminator and the spare zeroed characters.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return win32::Utf8(text);
}

// A text a sized system call fills; empty when the call fails.
template <typename Call>
std::string SystemText(Call call) {
    // Starts with MAX_PATH characters, which fits most folder paths in one call.
    std::wstring text(MAX_PATH, L'\0');
    UINT length = call(text.data(), static_cast<UINT>(text.size()));
    // When the buffer is too small, these calls return the size needed including the null. For
    // example, 300 on a 260-character buffer leads to a resize to 300, and the second call then
    // returns 299.
    if (length >= text.size()) {
        text.resize(length);
        length = call(text.data(), static_cast<UINT>(text.size()));
    }
    // Zero means the call failed. A length still too large means the answer outgrew the resized
    // buffer, which is also treated as failure.
    if (length == 0 || length >= text.size()) {
        return {};
    }
    text.resize(length);
    return win32::Utf8(text);
}

// Frees the item ID list the shell allocates, so SpecialFolder releases it on every path.
struct TIdListFree {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

// Anything the mapping does not name, including DRIVE_UNKNOWN and DRIVE_NO_ROOT_DIR, reports
// "Unknown".
std::string DriveType(UINT type) {
    switch (type) {
    case DRIVE_REMOVABLE:
        return "Removable";
    case DRIVE_FIXED:
        return "Fixed";
    case DRIVE_REMOTE:
        return "Remote";
    case DRIVE_CDROM:
        return "CD-ROM";
    case DRIVE_RAMDISK:
        return "RAM Disk";
    default:
        return "Unknown";
    }
}

class TWin32SystemFacts final : public ISystemFacts {
public:
    std::string OperatingSystemName() override {
        std::string name = RegistryText(
            HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName");
        // Falls back to "Windows" when the registry value is missing or unreadable.
        return name.empty() ? "Windows" : name;
    }
    std::string OperatingSystemVersion() override {
        const TVersion v = SystemVersion();
        // For example, major 10 and minor 0 give "10.0"; an unknown version gives "0.0".
        return std::to_string(v.major) + "." + std::to_string(v.minor);
    }
    std::string BuildNumber() override { return std::to_string(SystemVersion().build); }
    std::string ServicePack() override { return SystemVersion().servicePack; }
    bool IsNtFamily() override { return SystemVersion().nt; }
    std::string WindowsFolder() override {
        return SystemText([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
    }
    std::string SystemFolder() override {
        return SystemText([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
    }

    TResult<std::string> ComputerName() override {
        // One extra character leaves room for the null. On success size holds the count without
        // it, so only that many characters are converted.
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        if (GetComputerNameW(name, &size) == 0) {
            return win32::FailureOf<std::string>(GetLastError(),
                                                 "Unable to read the computer name");
        }
        return {TStatus::Ok, win32::Utf8(std::wstring_view(name, size)), {}};
    }
    TResult<std::string> UserName() override {
        wchar_t name[257] = {};
        DWORD size = 257;
        if (GetUserNameW(name, &size) == 0) {
            return win32::FailureOf<std::string>(GetLastError(), "Unable to read the user name");
        }
        // The buffer is zero-filled and the call terminates the name, so the conversion reads up
        // to the first null.
        return {TStatus::Ok, win32::Utf8(name), {}};
    }
    std::uint64_t TotalPhysicalMemory() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        // Answers 0 when the memory status cannot be read.
        return GlobalMemoryStatusEx(&status) != 0 ? status.ullTotalPhys : 0;
    }
    std::string DefaultLanguage() override {
        wchar_t name[128] = {};
        // The returned length includes the null, so 0 alone marks failure.
        const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, name, 128);
        return length > 0 ? win32::Utf8(name) : std::string();
    }
    std::string TimeZoneName() override {
        TIME_ZONE_INFORMATION zone{};
        if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) {
            return {};
        }
        // Always the standard-time name, even while daylight saving time is in effect.
        return win32::Utf8(zone.StandardName);
    }

    std::string SpecialFolder(int csidl) override {
        ITEMIDLIST* list = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr) {
            return {};
        }
        // From here on, owned frees the list on every return.
        const std::unique_ptr<ITEMIDLIST, TIdListFree> owned(list);
        wchar_t path[MAX_PATH] = {};
        return SHGetPathFromIDListW(list, path) != 0 ? win32::Utf8(path) : std::string();
    }

    std::vector<std::string> EnvironmentBlock() override {
        const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> block(
            GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
        std::vector<std::string> entries;
        // The block is a run of null-terminated strings ending with an empty one; each step skips
        // one string and its null. A null block gives an empty list.
        for (const wchar_t* p = block.get(); p != nullptr && *p != L'\0'; p += wcslen(p) + 1) {
            entries.push_back(win32::Utf8(p));
        }
        return entries;
    }
    std::string EnvironmentVariable(std::string_view name) override {
        const std::wstring wideName = win32::Wide(name);
        std::wstring value(256, L'\0');
        // Same two-call sizing as SystemText. An unset variable and a failed call both give an
        // empty string.
        DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                               static_cast<DWORD>(value.size()));
        if (length >= value.size()) {
            value.resize(length);
            length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                             static_cast<DWORD>(value.size()));
        }
        if (length == 0 || length >= value.size()) {
            return {};
        }
        value.resize(length);
        return win32::Utf8(value);
    }

    std::string HostsFilePath() override {
        const std::string system = SystemFolder();
        // Empty when the system folder cannot be read.
        return system.empty() ? std::string() : system + "\\drivers\\etc\\hosts";
    }

    std::vector<TDriveInfo> Drives() override {
        std::vector<TDriveInfo> drives;
        wchar_t roots[512] = {};
        // The answer excludes the final null, so up to 511 leaves it room. A larger answer is the
        // size needed, and the function then returns no drives.
        const DWORD length = GetLogicalDriveStringsW(511, roots);
        if (length == 0 || length > 511) {
            return drives;
        }
        // Asking an empty floppy or card reader must not stop the run with a dialog.
        const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        for (const wchar_t* root = roots; *root != L'\0'; root += wcslen(root) + 1) {
            TDriveInfo d;
            d.root = win32::Utf8(root);
            d.type = DriveType(GetDriveTypeW(root));
            wchar_t label[MAX_PATH + 1] = {};
            wchar_t fileSystem[MAX_PATH + 1] = {};
            DWORD serial = 0;
            // False, for example, for a drive with no medium; label, file system and serial then
            // stay empty.
            d.volumeKnown = GetVolumeInformationW(root, label, MAX_PATH + 1, &serial, nullptr,
                                                  nullptr, fileSystem, MAX_PATH + 1) != 0;
            if (d.volumeKnown) {
                d.label = win32::Utf8(label);
                d.fileSystem = win32::Utf8(fileSystem);
                char text[16] = {};
                // Splits the serial into high and low halves; for example, 0x1A2B3C4D becomes
                // "1A2B - 3C4D".
                std::snprintf(text, sizeof text, "%04X - %04X", static_cast<unsigned>(serial >> 16),
                              static_cast<unsigned>(serial & 0xFFFF));
                d.serial = text;
            }
            ULARGE_INTEGER available{};
            ULARGE_INTEGER total{};
            // available counts the bytes free to the calling user. On failure, both byte counts
            // keep their defaults.
            if (GetDiskFreeSpaceExW(root, &available, &total, nullptr) != 0) {
                d.totalBytes = total.QuadPart;
                d.freeBytes = available.QuadPart;
            }
            drives.push_back(std::move(d));
        }
        // Restores the error mode the process had before the loop.
        SetErrorMode(oldMode);
        return drives;
    }
};

} // namespace

std::unique_ptr<ISystemFacts> CreateSystemFacts() {
    return std::make_unique<TWin32SystemFacts>();
}

} // namespace driftscope
