/*
 * Lists running processes with their program paths, and the modules loaded in one process, through
 * ToolHelp snapshots. Processes keeps only processes whose program path can be read. Modules
 * retries a snapshot that a starting or ending process refuses for a moment, and lists each path
 * once. Both pass paths through LongPath, so short 8.3 names come out as the long names other
 * paths use.
 */
#include "platform/process_list.h"

#include "platform/win32/win32_text.h"
#include "values/text_utilities.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>

namespace driftscope {
namespace {

// The long form of a path the system reported ("C:\PROGRA~1\x.exe" -> "C:\Program Files\x.exe").
std::string LongPath(const std::wstring& path) {
    // A first try with MAX_PATH; when that is too small the call answers the size it needs, and a
    // second call gets that room.
    std::wstring longPath(MAX_PATH, L'\0');
    DWORD length =
        GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length >= longPath.size()) {
        longPath.resize(length);
        length =
            GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    }
    // Failure, such as a file removed since, gives back the path as the system reported it.
    if (length == 0 || length >= longPath.size()) {
        return win32::Utf8(path);
    }
    longPath.resize(length);
    return win32::Utf8(longPath);
}

// The program file of a process; empty when it cannot be read (the system's idle and
// kernel processes, another user's process without the right to ask).
std::wstring ProgramOf(DWORD pid) {
    const win32::THandle process =
        win32::OwnHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        return {};
    }
    // 32768 characters is the longest extended path, so one call is always enough room.
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    // The length goes in as the buffer size and comes back as the characters written.
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &length) == 0) {
        return {};
    }
    path.resize(length);
    return path;
}

class TToolHelpProcessList final : public IProcessList {
public:
    TResult<std::vector<TProcessEntry>> Processes() override {
        const win32::THandle snapshot =
            win32::OwnHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) {
            return win32::FailureOf<std::vector<TProcessEntry>>(GetLastError(),
                                                                "Unable to list the processes");
        }
        TResult<std::vector<TProcessEntry>> result;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more != 0;
             more = Process32NextW(snapshot.get(), &entry)) {
            const std::wstring program = ProgramOf(entry.th32ProcessID);
            // Processes whose program cannot be read are left out rather than listed without a
            // path.
            if (!program.empty()) {
                result.value.push_back({entry.th32ProcessID, LongPath(program)});
            }
        }
        return result;
    }

    TResult<std::vector<std::string>> Modules(std::uint32_t pid) override {
        using R = TResult<std::vector<std::string>>;
        win32::THandle snapshot;
        // A process that is starting or ending answers ERROR_BAD_LENGTH for a moment.
        for (int attempt = 0; attempt < 5 && !snapshot; ++attempt) {
            snapshot = win32::OwnHandle(
                CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
            // Any error other than the passing ERROR_BAD_LENGTH ends the retries at once.
            if (!snapshot && GetLastError() != ERROR_BAD_LENGTH) {
                break;
            }
        }
        if (!snapshot) {
            const DWORD error = GetLastError();
            return win32::FailureOf<std::vector<std::string>>(
                error == ERROR_INVALID_PARAMETER ? ERROR_FILE_NOT_FOUND : error,
                "Process " + std::to_string(pid));
        }
        R result;
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        // The program itself comes first in the system's list.
        for (BOOL more = Module32FirstW(snapshot.get(), &module); more != 0;
             more = Module32NextW(snapshot.get(), &module)) {
            std::string path = LongPath(module.szExePath);
            // Case-insensitive, so a module listed twice in differing case, or by both the 32- and
            // 64-bit lists, appears once, at its first place.
            const bool seen = std::any_of(
                result.value.begin(), result.value.end(),
                [&path](const std::string& p) { return TTextUtilities::SameText(p, path); });
            if (!seen) {
                result.value.push_back(std::move(path));
            }
        }
        return result;
    }
};

} // namespace

std::unique_ptr<IProcessList> CreateSystemProcessList() {
    return std::make_unique<TToolHelpProcessList>();
}

} // namespace driftscope
