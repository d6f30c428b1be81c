/*
 * POSIX file primitives: opening C streams from paths, forcing file and folder contents to disk,
 * making a private folder with a unique name, and renaming or creating files either replacing what
 * is there or only under a free name. The claim functions answer Claimed, Taken or Failed, so a
 * caller can tell a name someone else already holds from a real error.
 */
#include "platform/file_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace driftscope {

// File names are bytes here; the path holds the UTF-8 text as it is.
TFilePtr OpenCFile(const std::filesystem::path& path, const char* mode) {
    return TFilePtr(std::fopen(path.c_str(), mode));
}

// fflush moves stdio's buffer to the kernel and fsync then asks the kernel to write it to the
// device; fsync is not tried when fflush fails, and either failure gives false.
bool FlushToDisk(std::FILE* file) {
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

// A new or renamed entry lasts only once the folder holding it is synced too; O_DIRECTORY makes a
// path that is not a folder fail to open.
bool FlushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

std::filesystem::path CreatePrivateFolder(const std::filesystem::path& parent,
                                          std::string_view prefix) {
    // mkdtemp rewrites the six trailing X characters in place with a unique suffix, e.g. parent
    // "/tmp" and prefix "ds-" give the pattern "/tmp/ds-XXXXXX" and a folder such as
    // "/tmp/ds-q3Zk8w"; an empty path means failure.
    std::string pattern = (parent / std::string(prefix)).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) { // mode 0700
        return {};
    }
    return pattern;
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::rename(from, to);
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec) {
    std::filesystem::rename(from, to, ec);
}

TClaim RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // RENAME_NOREPLACE makes the check for a free name and the rename one atomic step, so EEXIST
    // means another holds the name.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return TClaim::Claimed;
    }
    if (errno == EEXIST) {
        return TClaim::Taken;
    }
    // EINVAL or ENOSYS means the flag or the call is not supported, so the link fallback is tried;
    // any other error is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return TClaim::Failed;
    }
    // Filesystems without the flag: a hard link is made only under a free name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno == EEXIST ? TClaim::Taken : TClaim::Failed;
    }
    ::unlink(from.c_str());
    return TClaim::Claimed;
}

TClaim CreateNewFile(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    // O_EXCL makes the open fail with EEXIST when the name exists, so only one caller claims it;
    // the descriptor is closed at once, leaving an empty file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            return TClaim::Taken;
        }
        ec = std::error_code(errno, std::generic_category());
        return TClaim::Failed;
    }
    ::close(fd);
    return TClaim::Claimed;
}

} // namespace driftscope
