#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace driftscope {

// Texts are UTF-8 inside the program. Every file the program names goes through these, so
// that folders with letters beyond ASCII work also where the system's narrow file names are
// not UTF-8 (Windows reads a plain narrow path in its ANSI code page).
class TFilePaths {
public:
    static std::filesystem::path ToPath(std::string_view text);
    static std::string ToText(const std::filesystem::path& path);
};

struct TFileCloser {
    void operator()(std::FILE* file) const;
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// A C stream on a path (with the system's wide-character call where it has one); none when
// the file cannot be opened, with errno telling why.
TFilePtr OpenCFile(const std::filesystem::path& path, const char* mode);

// Writes what the stream holds through to the disk; false when the system could not.
bool FlushToDisk(std::FILE* file);
// Makes the names in a folder (a file just renamed into it) last through a power cut.
bool FlushFolder(const std::filesystem::path& folder);

// A new folder under the parent, with a fresh name that starts with the prefix, that only
// this user may enter or write (nobody can have planted a file or a link in it); empty when
// it cannot be made.
std::filesystem::path CreatePrivateFolder(const std::filesystem::path& parent,
                                          std::string_view prefix);

// Gives a file its final name, replacing a file of that name in one step (the standard
// library's rename does not replace on every system); throws std::filesystem::filesystem_error
// when it cannot.
void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec);

enum class TClaim { Claimed, Taken, Failed };
// Gives a file its final name only when no file bears that name yet (Taken: nothing
// changed); the check and the rename are one step.
TClaim RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates an empty file only when no file bears the name yet (Taken: nothing changed); the
// check and the creation are one step. `ec` tells why it Failed.
TClaim CreateNewFile(const std::filesystem::path& path, std::error_code& ec);

// A temporary file of its own for one writer of `target`, made empty beside it: the target's
// name, a number, this process's id and ".tmp" ("report.txt.1.4242.tmp"). Making the file
// claims the name, so two writers of one target, in one process or in two, never share a
// temporary file, and a file already there is never taken over. Empty, with `ec` telling
// why, when none can be made.
std::filesystem::path CreateTemporaryFile(const std::filesystem::path& target, std::error_code& ec);

} // namespace driftscope
