/*
 * Implements the file system interface over POSIX calls: listing folders with or without stat
 * details, examining one path, reading whole files, creating folders, deleting outright or into a
 * freedesktop trash, and resolving canonical paths. A listing opens the folder through OpenFolder,
 * reads it with readdir, and stats each entry relative to the folder's descriptor when details are
 * asked or the entry type is unknown. StatusOf maps errno to NotFound, AccessDenied or Failed, and
 * the error message carries the path. Deleting to the trash tries the home trash first, then the
 * trash at the top of the path's own filesystem.
 */
#include "platform/file_system.h"

#include "platform/user_folders.h"
#include "values/percent_encoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace driftscope {
namespace {

struct TDirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

bool ValidUtf8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The lead byte's high bits give the count of continuation bytes, e.g. 0xE2 matches
        // 1110xxxx, so two bytes of the form 10xxxxxx must follow; 0xC0 and 0xC1 (overlong
        // two-byte forms) and leads above 0xF4 are refused.
        int extra = (*p & 0xE0) == 0xC0   ? 1
                    : (*p & 0xF0) == 0xE0 ? 2
                    : (*p & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (extra < 0 || *p == 0xC0 || *p == 0xC1 || *p > 0xF4) {
            return false;
        }
        ++p;
        for (; extra > 0; --extra, ++p) {
            // The terminating zero fails the 10xxxxxx test, so a sequence cut short at the end of
            // the string returns false before the loop reads past it.
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
        }
    }
    return true;
}

TDateTime LocalTime(const timespec& t) {
    // Nanoseconds become whole milliseconds, e.g. 123456789 ns gives 123.
    return TDateTimeUtilities::FromUnixTime(t.tv_sec, static_cast<int>(t.tv_nsec / 1000000));
}

// The top folder of the filesystem a path lives on.
std::filesystem::path MountTop(const std::filesystem::path& path) {
    struct stat own {};
    // A path that cannot be stat'ed gives an empty result, which MoveToTrash treats as having no
    // top-folder trash.
    if (stat(path.c_str(), &own) != 0) {
        return {};
    }
    std::filesystem::path top = path;
    // Climbs one parent at a time while the parent sits on the same device (st_dev), stopping at
    // the root or before the first parent on another device; e.g. "/media/usb/docs" on a
    // filesystem mounted at "/media/usb" gives "/media/usb".
    while (top.has_parent_path() && top != top.root_path()) {
        struct stat up {};
        if (stat(top.parent_path().c_str(), &up) != 0 || up.st_dev != own.st_dev) {
            break;
        }
        top = top.parent_path();
    }
    return top;
}

// Moves one path into a freedesktop trash folder ("files" and "info" below it).
bool MoveToTrashFolder(const std::filesystem::path& path, const std::filesystem::path& trash) {
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up when the info file cannot be opened.
    std::filesystem::create_directories(trash / "files", ec);
    std::filesystem::create_directories(trash / "info", ec);
    const std::string base = path.filename().string();
    // Tries the plain name, then "name.1", "name.2" and so on up to 9999 until an info file name
    // is free.
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? base : base + "." + std::to_string(n);
        const auto info = trash / "info" / (name + ".trashinfo");
        // O_EXCL claims the name, as the trash layout asks.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        char stamp[32] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Local time without a zone, in the form the DeletionDate line takes, e.g.
        // "2024-03-05T14:07:09".
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        const std::string text =
            "[Trash Info]\nPath=" + TPercentEncoding::Encoded(path.string(), TUrlPart::Path) +
            "\nDeletionDate=" + stamp + "\n";
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        // The file is moved only after its info file is written; std::rename fails across
        // filesystems, and on any failure the info file is removed so no entry is left without a
        // file, and false lets the caller try another trash.
        if (written && std::rename(path.c_str(), (trash / "files" / name).c_str()) == 0) {
            return true;
        }
        std::filesystem::remove(info, ec);
        return false;
    }
    return false;
}

bool MoveToTrash(const std::filesystem::path& path) {
    // An absolute path keeps the Path= line and the mount search independent of the working
    // folder.
    const auto absolute = std::filesystem::absolute(path);
    if (MoveToTrashFolder(absolute, TUserFolders::DataFolder() / "Trash")) {
        return true;
    }
    // Another filesystem than the home trash: its own top-folder trash.
    const auto top = MountTop(absolute.parent_path());
    return !top.empty() &&
           MoveToTrashFolder(absolute, top / (".Trash-" + std::to_string(getuid())));
}

TStatus StatusOf(int error) {
    // ENOENT gives NotFound, EACCES or EPERM gives AccessDenied, and every other code gives
    // Failed.
    return error == ENOENT                     ? TStatus::NotFound
           : error == EACCES || error == EPERM ? TStatus::AccessDenied
                                               : TStatus::Failed;
}

// Opens a folder for listing. A path longer than the system's limit is opened one level at a
// time, each relative to the one before, so a deep tree is read to its end.
int OpenFolder(const std::string& folder) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const int fd = ::open(folder.c_str(), flags);
    // Success, and any error other than ENAMETOOLONG, goes straight back with errno as the open
    // left it.
    if (fd >= 0 || errno != ENAMETOOLONG) {
        return fd;
    }
    // Starts from "/" for an absolute path or "." for a relative one; each component is opened
    // with openat relative to the one before, which is then closed, e.g. "a//b" opens ".", then
    // "a", skips the empty part, then opens "b".
    int at = ::open(folder.front() == '/' ? "/" : ".", flags);
    std::size_t start = 0;
    while (at >= 0 && start < folder.size()) {
        std::size_t end = folder.find('/', start);
        end = end == std::string::npos ? folder.size() : end;
        if (end > start) {
            const int next = ::openat(at, folder.substr(start, end - start).c_str(), flags);
            // errno is saved around close so a failing openat's error reaches the caller's
            // strerror.
            const int error = errno;
            ::close(at);
            errno = error;
            at = next;
        }
        start = end + 1;
    }
    return at;
}

void Fill(TFileEntry& entry, const struct stat& st) {
    entry.date = LocalTime(st.st_mtim);
    // Folders report size 0, and only a non-folder with any execute bit is executable; for a link
    // the stat is of the link itself, so date and size are the link's.
    entry.size = entry.isFolder ? 0 : static_cast<std::int64_t>(st.st_size);
    entry.executable = !entry.isFolder && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

class TPosixFileSystem final : public IFileSystem {
public:
    TResult<std::vector<TFileEntry>> ListFolder(const std::string& folder, bool details) override {
        using R = TResult<std::vector<TFileEntry>>;
        const int folderFd = OpenFolder(folder);
        // On success fdopendir takes over the descriptor and closedir closes it, so only a failed
        // fdopendir leaves folderFd to close by hand, after errno is saved.
        std::unique_ptr<DIR, TDirCloser> dir(folderFd >= 0 ? fdopendir(folderFd) : nullptr);
        if (!dir) {
            const int error = errno;
            if (folderFd >= 0) {
                ::close(folderFd);
            }
            return R::Error(StatusOf(error), folder + ": " + std::strerror(error));
        }
        R result;
        const int fd = dirfd(dir.get());
        for (;;) {
            // readdir returns null both at the end and on error; clearing errno first is the only
            // way to tell them apart.
            errno = 0;
            const dirent* e = readdir(dir.get());
            if (e == nullptr) {
                if (errno != 0) {
                    const int error = errno;
                    return R::Error(StatusOf(error), folder + ": " + std::strerror(error));
                }
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
                continue;
            }
            // Without details, and where the filesystem reports d_type, the entry comes from
            // readdir alone with no stat: date, size and executable keep their defaults, and a
            // link to a folder has isFolder false.
            if (!details && e->d_type != DT_UNKNOWN) {
                TFileEntry entry;
                entry.name = e->d_name;
                entry.validName = ValidUtf8(e->d_name);
                entry.isFolder = e->d_type == DT_DIR;
                entry.isLink = e->d_type == DT_LNK;
                result.value.push_back(std::move(entry));
                continue;
            }
            struct stat st {};
            // AT_SYMLINK_NOFOLLOW makes the stat describe a link itself rather than its target.
            if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) {
                    continue; // vanished while listing
                }
                // An entry that cannot be examined leaves the folder not read.
                const int error = errno;
                return R::Error(StatusOf(error),
                                folder + "/" + e->d_name + ": " + std::strerror(error));
            }
            TFileEntry entry;
            entry.name = e->d_name;
            entry.validName = ValidUtf8(e->d_name);
            entry.isLink = S_ISLNK(st.st_mode);
            entry.isFolder = S_ISDIR(st.st_mode);
            if (entry.isLink) {
                struct stat target {};
                // A link counts as a folder only when its target exists and is one, so a broken
                // link counts as a file.
                entry.isFolder = fstatat(fd, e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
            Fill(entry, st);
            result.value.push_back(std::move(entry));
        }
        return result;
    }

    TResult<TFileEntry> Examine(const std::string& path) override {
        struct stat st {};
        // An empty path and every lstat failure are reported as NotFound, whatever errno says.
        if (path.empty() || lstat(path.c_str(), &st) != 0) {
            return TResult<TFileEntry>::Error(TStatus::NotFound, path + ": not found");
        }
        TResult<TFileEntry> r;
        // The name is the last component; a path ending in "/" has an empty filename.
        r.value.name = std::filesystem::path(path).filename().string();
        r.value.validName = ValidUtf8(r.value.name.c_str());
        r.value.isLink = S_ISLNK(st.st_mode);
        r.value.isFolder = S_ISDIR(st.st_mode);
        if (r.value.isLink) {
            struct stat target {};
            r.value.isFolder = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        }
        Fill(r.value, st);
        return r;
    }

    bool FolderExists(const std::string& path) override {
        struct stat st {};
        // stat follows links, so a link to a folder counts as a folder.
        return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    bool FileExists(const std::string& path) override {
        struct stat st {};
        return !path.empty() && stat(path.c_str(), &st) == 0;
    }

    TResult<std::string> ReadFile(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return TResult<std::string>::Error(
                errno == ENOENT ? TStatus::NotFound : TStatus::Failed,
                "Cannot open file \"" + path + "\". " + std::strerror(errno));
        }
        // The whole file is read as bytes; binary mode keeps line endings unchanged.
        return {TStatus::Ok, std::string{std::istreambuf_iterator<char>(in), {}}, {}};
    }

    bool CreateFolders(const std::string& path) override {
        std::error_code ec;
        // Errors are ignored; success is judged by whether the folder exists afterwards, so a
        // folder already there gives true.
        std::filesystem::create_directories(path, ec);
        return FolderExists(path);
    }

    TError Delete(const std::vector<std::string>& paths, bool toRecycleBin) override {
        // Stops at the first path that fails; paths before it stay deleted or trashed.
        for (const std::string& p : paths) {
            std::error_code ec;
            const bool done =
                toRecycleBin ? MoveToTrash(p) : std::filesystem::remove_all(p, ec) > 0 && !ec;
            if (!done) {
                return {TStatus::Failed, "Unable to delete " + p};
            }
        }
        return {};
    }

    std::string RecycleBinText() override {
        return "the trash (" + (TUserFolders::DataFolder() / "Trash").string() + ")";
    }

    std::string CanonicalPath(const std::string& path) override {
        std::error_code ec;
        // canonical resolves links and requires the path to exist; any error gives an empty
        // string.
        const auto canonical = std::filesystem::canonical(path, ec);
        return ec ? std::string() : canonical.string();
    }
};

} // namespace

char PathDelimiter() {
    return '/';
}

std::string IncludeTrailingDelimiter(const std::string& folder) {
    // "a" becomes "a/", "a/" is returned unchanged, and "" becomes "/".
    return (!folder.empty() && folder.back() == PathDelimiter()) ? folder
                                                                 : folder + PathDelimiter();
}

std::unique_ptr<IFileSystem> CreateSystemFileSystem() {
    return std::make_unique<TPosixFileSystem>();
}

} // namespace driftscope
