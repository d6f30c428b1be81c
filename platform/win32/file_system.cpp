/*
 * Implements the file system interface on Windows through the wide Win32 and shell calls,
 * converting UTF-8 paths to UTF-16 and names back to UTF-8. Listing and examining both build
 * entries through EntryOf, which reads find data, turns file times into local date-times and marks
 * programs by the PATHEXT extensions, read once per call. Examine falls back to file attributes
 * for drive roots, which no find call returns. Failures become results through win32::FailureOf
 * with the path or a message; the existence checks and CanonicalPath answer false or empty
 * instead.
 */
#include "platform/file_system.h"

#include "platform/file_paths.h"
#include "platform/win32/win32_text.h"
#include "values/text_utilities.h"

#include <windows.h>

#include <shellapi.h>

#include <filesystem>

namespace driftscope {
namespace {

// Lets a unique_ptr close a find handle with FindClose instead of deleting it; unique_ptr never
// calls it for a null handle.
struct TFindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
using TFindHandle = std::unique_ptr<void, TFindCloser>;

// A failed start gives an empty handle, and callers read GetLastError right after for the reason.
// FindExInfoBasic skips short 8.3 names, and the large-fetch flag asks for bigger batches per
// directory query.
TFindHandle FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    return TFindHandle(find == INVALID_HANDLE_VALUE ? nullptr : find);
}

// A file time (UTC) as the local date-time of that moment, as the desktop shows it.
TDateTime LocalTime(const FILETIME& time) {
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (FileTimeToSystemTime(&time, &utc) == 0 ||
        SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) {
        // Any conversion failure gives 0, the same value given when the local time cannot be
        // encoded.
        return 0;
    }
    return TDateTimeUtilities::TryEncode({local.wYear, local.wMonth, local.wDay, local.wHour,
                                          local.wMinute, local.wSecond, local.wMilliseconds})
        .value_or(0);
}

// The program extensions the command interpreter runs (PATHEXT), upper case.
std::vector<std::string> ProgramExtensions() {
    wchar_t buffer[1024] = {};
    // The return value is the needed size when the buffer is too small, so 1024 or more, like 0
    // for an unset variable, falls back to the default list.
    const DWORD length = GetEnvironmentVariableW(L"PATHEXT", buffer, 1024);
    const std::string text =
        length > 0 && length < 1024 ? win32::Utf8(buffer) : std::string(".COM;.EXE;.BAT;.CMD");
    std::vector<std::string> extensions;
    for (const std::string& e : TTextUtilities::Split(text, ';')) {
        // Empty pieces, as in ".COM;;.EXE", are dropped.
        if (!e.empty()) {
            extensions.push_back(TTextUtilities::FoldCase(e));
        }
    }
    return extensions;
}

bool IsProgram(const std::string& name, const std::vector<std::string>& extensions) {
    // Only the text from the last dot on is compared, dot included: "setup.tar.exe" gives ".exe",
    // folded like the list. A name with no dot is never a program.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string extension = TTextUtilities::FoldCase(name.substr(dot));
    for (const std::string& e : extensions) {
        if (e == extension) {
            return true;
        }
    }
    return false;
}

TFileEntry EntryOf(const WIN32_FIND_DATAW& data, const std::vector<std::string>& extensions) {
    TFileEntry entry;
    entry.validName = win32::Utf8Exact(data.cFileName, entry.name);
    entry.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Symbolic links and junctions are listed, never entered.
    entry.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                   (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                    data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    entry.date = LocalTime(data.ftLastWriteTime);
    // The two 32-bit halves form the size: high 1 and low 5 give 4294967301. Folders always get 0.
    entry.size =
        entry.isFolder
            ? 0
            : static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                        data.nFileSizeLow);
    entry.executable = !entry.isFolder && IsProgram(entry.name, extensions);
    return entry;
}

DWORD Attributes(const std::string& path) {
    // An empty path counts as absent without a system call.
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::Wide(path).c_str());
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
    // The UNC form is tested first, since the shorter prefix also matches it. "\\?\UNC\srv\share":
    // substr(7) keeps "\srv\share", and the added backslash makes "\\srv\share".
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\" + path.substr(7);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}

class TWin32FileSystem final : public IFileSystem {
public:
    TResult<std::vector<TFileEntry>> ListFolder(const std::string& folder, bool) override {
        using R = TResult<std::vector<TFileEntry>>;
        WIN32_FIND_DATAW data{};
        // The folder plus "\*" matches every entry in it.
        const TFindHandle find =
            FindFirst(win32::Wide(IncludeTrailingDelimiter(folder) + "*"), data);
        R result;
        if (!find) {
            // Read at once, before any other call can overwrite it.
            const DWORD error = GetLastError();
            // An empty drive root has no "." entry, so nothing matches at all.
            if (error == ERROR_FILE_NOT_FOUND && FolderExists(folder)) {
                // Any other failure, including a folder that is missing, becomes an error result.
                return result;
            }
            return win32::FailureOf<std::vector<TFileEntry>>(error, folder);
        }
        const std::vector<std::string> extensions = ProgramExtensions();
        do {
            // The "." and ".." entries name the folder and its parent, not items in it.
            if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) {
                continue;
            }
            result.value.push_back(EntryOf(data, extensions));
        } while (FindNextFileW(find.get(), &data) != 0);
        const DWORD error = GetLastError();
        // The loop ends when FindNextFileW fails. Only ERROR_NO_MORE_FILES means the listing is
        // complete; any other error drops the partial list.
        if (error != ERROR_NO_MORE_FILES) {
            return win32::FailureOf<std::vector<TFileEntry>>(error, folder);
        }
        return result;
    }

    TResult<TFileEntry> Examine(const std::string& path) override {
        // A wildcard would make the find call match some other file, so such paths are reported as
        // not found.
        if (path.empty() || path.find_first_of("*?") != std::string::npos) {
            return TResult<TFileEntry>::Error(TStatus::NotFound, path + ": not found");
        }
        std::string trimmed = path;
        // Trailing separators are removed so the find call names the item itself, but a
        // 3-character root stays whole: "C:\Temp\\" becomes "C:\Temp", while "C:\" stays "C:\".
        while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/')) {
            trimmed.pop_back();
        }
        WIN32_FIND_DATAW data{};
        if (const TFindHandle find = FindFirst(win32::Wide(trimmed), data)) {
            return {TStatus::Ok, EntryOf(data, ProgramExtensions()), {}};
        }
        // A drive root is no entry of any folder; its attributes still tell what it is.
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        if (GetFileAttributesExW(win32::Wide(trimmed).c_str(), GetFileExInfoStandard,
                                 &attributes) == 0) {
            return win32::FailureOf<TFileEntry>(GetLastError(), path);
        }
        TResult<TFileEntry> r;
        // Only the name, kind and date are filled; size stays 0 and it is neither a link nor a
        // program.
        r.value.name = trimmed;
        r.value.isFolder = (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        r.value.date = LocalTime(attributes.ftLastWriteTime);
        return r;
    }

    bool FolderExists(const std::string& path) override {
        const DWORD attributes = Attributes(path);
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool FileExists(const std::string& path) override {
        return Attributes(path) != INVALID_FILE_ATTRIBUTES;
    }

    TResult<std::string> ReadFile(const std::string& path) override {
        // Sharing all access lets a file another program holds open still be read.
        const win32::THandle file = win32::OwnHandle(
            CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        const std::string what = "Cannot open file \"" + path + "\"";
        if (!file) {
            return win32::FailureOf<std::string>(GetLastError(), what);
        }
        TResult<std::string> r;
        char buffer[65536];
        DWORD read = 0;
        BOOL ok = FALSE;
        // Reading stops at end of file (0 bytes read) or on failure; a failure discards what was
        // already read.
        while ((ok = ::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) != 0 &&
               read > 0) {
            r.value.append(buffer, read);
        }
        if (ok == 0) {
            return win32::FailureOf<std::string>(GetLastError(), what);
        }
        return r;
    }

    bool CreateFolders(const std::string& path) override {
        std::error_code ec;
        // The error is ignored: the answer is whether the folder exists afterwards, so an existing
        // folder gives true and a file in the way gives false.
        std::filesystem::create_directories(TFilePaths::ToPath(path), ec);
        return FolderExists(path);
    }

    TError Delete(const std::vector<std::string>& paths, bool toRecycleBin) override {
        // Paths are deleted one at a time, and the first failure stops the rest; earlier deletions
        // stay done.
        for (const std::string& p : paths) {
            // The shell wants full paths (the recycle bin keeps where a file came from), as a
            // list that ends with two zeros.
            std::wstring from = win32::Wide(p);
            // The first call returns the size needed, terminator included; the second returns the
            // length without it, which the resize keeps. When the first call fails, the path is
            // passed on as given.
            const DWORD length = GetFullPathNameW(from.c_str(), 0, nullptr, nullptr);
            if (length > 0) {
                std::wstring full(length, L'\0');
                const DWORD written = GetFullPathNameW(from.c_str(), length, full.data(), nullptr);
                full.resize(written);
                from = full;
            }
            // With the string's own terminator, this makes the double zero that ends the list.
            from.push_back(L'\0');
            SHFILEOPSTRUCTW operation{};
            operation.wFunc = FO_DELETE;
            operation.pFrom = from.c_str();
            operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT |
                               (toRecycleBin ? FOF_ALLOWUNDO : 0);
            // A missing path is reported as NotFound without calling the shell; an operation the
            // shell aborted counts as a failure even when it returns 0.
            const int rc = FileExists(p) ? SHFileOperationW(&operation) : ERROR_FILE_NOT_FOUND;
            if (rc != 0 || operation.fAnyOperationsAborted) {
                return {rc == ERROR_FILE_NOT_FOUND ? TStatus::NotFound : TStatus::Failed,
                        "Unable to delete " + p};
            }
        }
        return {};
    }

    std::string CanonicalPath(const std::string& path) override {
        if (path.empty()) {
            return {};
        }
        // The system's own spelling of the final file, links followed, as the path names it.
        const win32::THandle file = win32::OwnHandle(CreateFileW(
            win32::Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) {
            return {};
        }
        std::wstring final(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(),
                                                 static_cast<DWORD>(final.size()), 0);
        // A buffer that is too small makes the call return the size it needs, terminator included,
        // so one retry with that size suffices; success returns a length below the buffer size.
        if (length >= final.size()) {
            final.resize(length);
            length = GetFinalPathNameByHandleW(file.get(), final.data(),
                                               static_cast<DWORD>(final.size()), 0);
        }
        if (length == 0 || length >= final.size()) {
            return {};
        }
        final.resize(length);
        return win32::Utf8(WithoutLongPrefix(final));
    }
};

} // namespace

char PathDelimiter() {
    return '\\';
}

std::string IncludeTrailingDelimiter(const std::string& folder) {
    // "C:" gives "C:\", "C:/x/" stays as it is, and an empty string gives "\".
    return (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
               ? folder
               : folder + PathDelimiter();
}

std::unique_ptr<IFileSystem> CreateSystemFileSystem() {
    return std::make_unique<TWin32FileSystem>();
}

} // namespace driftscope
