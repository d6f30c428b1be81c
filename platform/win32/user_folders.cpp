#include "platform/user_folders.h"

#include <windows.h>

#include <shlobj.h>

namespace driftscope {
namespace {

// A shell folder of the user; the temporary folder when the shell has none.
std::filesystem::path ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                   path))) {
        return path;
    }
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

} // namespace

// Settings roam with the user; data and logs stay on this machine.
std::filesystem::path TUserFolders::ConfigFolder() {
    return ShellFolder(CSIDL_APPDATA);
}
std::filesystem::path TUserFolders::DataFolder() {
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}
std::filesystem::path TUserFolders::StateFolder() {
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

} // namespace driftscope
