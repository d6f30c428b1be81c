#include "platform/process_info.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <climits>
#include <vector>

namespace driftscope {

std::int64_t TProcessInfo::WorkingSetKB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) == 0) {
        return 0;
    }
    return static_cast<std::int64_t>(counters.WorkingSetSize / 1024);
}

std::filesystem::path TProcessInfo::ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool TProcessInfo::HasFullRights() {
    return IsAdministrator();
}

std::string TProcessInfo::LimitsWithoutFullRights() {
    return {};
}

bool TProcessInfo::IsAdministrator() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                 DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators) == 0) {
        return false;
    }
    const std::unique_ptr<void, decltype(&FreeSid)> owned(administrators, &FreeSid);
    // The token of this process: under user account control an administrator's filtered
    // token does not count, as the system itself decides.
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators, &member) != 0 && member != FALSE;
}

int TProcessInfo::ExitStatus(long long count) {
    // Windows carries 32 bits; a negative count (a run that broke off) is the largest.
    return count < 0 || count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

std::string TProcessInfo::LastErrorText() {
    return win32::ErrorText(GetLastError());
}

std::vector<std::string> TProcessInfo::Arguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    // Arguments that are not this process's own (a test's) are taken as they are.
    if (!wide || count != argc) {
        arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(win32::Utf8(wide.get()[i]));
    }
    return arguments;
}

std::uint32_t TProcessInfo::CurrentProcessId() {
    return GetCurrentProcessId();
}

bool TProcessInfo::IsRunning(std::uint32_t processId) {
    const win32::THandle process =
        win32::OwnHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        // A process of another user that this one may not open still runs.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    return GetExitCodeProcess(process.get(), &code) != 0 && code == STILL_ACTIVE;
}

} // namespace driftscope
