#pragma once

#include "platform/registry.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class ERegFileError : public std::runtime_error {
public:
    ERegFileError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

enum class TRegFileFormat { Version5, Regedit4 };

// Registry editor text: "Windows Registry Editor Version 5.00" (UTF-16LE on disk, or UTF-8)
// and "REGEDIT4" (Windows-1252), with [key], [-key], "name"=-, @=, dword:, hex: and hex(N):
// values and backslash line continuations. Quoted texts take \\, \", \n, \r and \0.
class TRegFile {
public:
    // The changes the UTF-8 text describes, in order; a fault (text that is not UTF-8
    // among them) names its line and nothing is returned.
    static std::vector<TRegChange> Parse(std::string_view text);
    // Decodes file bytes to UTF-8 text: UTF-16LE with its byte-order mark (a lone surrogate
    // is a fault of its line), UTF-8 with its mark, a REGEDIT4 file as Windows-1252, and
    // anything else as it is.
    static std::string DecodeBytes(std::string_view bytes);
    static std::vector<TRegChange> ParseFile(const std::filesystem::path& file);

    // The key with its values and subkeys, depth first, as text. A string the quoted form
    // cannot carry goes as hex(1): (version 5: its UTF-16LE bytes; REGEDIT4: its Windows-1252
    // bytes, as the string kinds' hex data of that format is read). A name, or in REGEDIT4 a
    // string of any kind, that the format cannot hold fails the export (Failed).
    static TRegResult<std::string> ExportKey(IRegistry& registry, TRootKey root,
                                             std::string_view path, TRegFileFormat format);
    // One key's section holding only the given values (no header line, no subkeys).
    static TRegResult<std::string> ExportValues(TRootKey root, std::string_view path,
                                                const std::vector<TRegValue>& values,
                                                TRegFileFormat format);
    // Writes export text to a file in the encoding of the format (REGEDIT4: Windows-1252).
    static void SaveText(const std::filesystem::path& file, std::string_view text,
                         TRegFileFormat format);
};

} // namespace driftscope
