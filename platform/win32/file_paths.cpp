#include "platform/file_paths.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <sddl.h>

#include <io.h>

#include <random>

namespace driftscope {

// Paths hold UTF-16 on Windows; the wide call opens names beyond the ANSI code page.
TFilePtr OpenCFile(const std::filesystem::path& path, const char* mode) {
    return TFilePtr(_wfopen(path.c_str(), win32::Wide(mode).c_str()));
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// The renames that name files (RenameWithoutReplacing) are written through to the disk, so
// a folder's names need no flush of their own; a folder that is gone has nothing to keep.
bool FlushFolder(const std::filesystem::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec) {
    ec.clear();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    }
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    RenameReplacing(from, to, ec);
    if (ec) {
        throw std::filesystem::filesystem_error("cannot rename", from, to, ec);
    }
}

TClaim RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken, in one step.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return TClaim::Claimed;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? TClaim::Taken
                                                                       : TClaim::Failed;
}

TClaim CreateNewFile(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    // CREATE_NEW fails when the name exists, in one step.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return TClaim::Taken;
        }
        ec = std::error_code(static_cast<int>(error), std::system_category());
        return TClaim::Failed;
    }
    // Closed on return: the writer opens the file by its name.
    const win32::THandle owned = win32::OwnHandle(file);
    return TClaim::Claimed;
}

namespace {

// The security descriptor text that gives this user alone full access, inherited by all the
// folder holds; empty when the user's identity cannot be read.
std::wstring OwnerOnlyDescriptor() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return {};
    }
    const win32::THandle owned = win32::OwnHandle(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    if (size == 0 || GetTokenInformation(token, TokenUser, buffer.data(), size, &size) == 0) {
        return {};
    }
    wchar_t* sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid) == 0) {
        return {};
    }
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> sidText(sid, &LocalFree);
    return std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
}

} // namespace

std::filesystem::path CreatePrivateFolder(const std::filesystem::path& parent,
                                          std::string_view prefix) {
    const std::wstring descriptorText = OwnerOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (descriptorText.empty() ||
        ConvertStringSecurityDescriptorToSecurityDescriptorW(
            descriptorText.c_str(), SDDL_REVISION_1, &descriptor, nullptr) == 0) {
        return {};
    }
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[16] = {};
        swprintf(suffix, 16, L"%08x", static_cast<unsigned>(random()));
        const std::filesystem::path folder =
            parent / (TFilePaths::ToPath(prefix).native() + suffix);
        // Creating fails when the name exists: nobody can have prepared the folder.
        if (CreateDirectoryW(folder.c_str(), &attributes) != 0) {
            return folder;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return {};
        }
    }
    return {};
}

} // namespace driftscope
