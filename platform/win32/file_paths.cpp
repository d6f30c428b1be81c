#include "platform/file_paths.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <io.h>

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

TClaim RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken, in one step.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return TClaim::Claimed;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? TClaim::Taken
                                                                       : TClaim::Failed;
}

} // namespace driftscope
