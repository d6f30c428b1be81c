/*
 * Reads and writes registry files, the text form of keys and values. On import, ParseFile reads
 * the raw bytes and DecodeBytes turns UTF-16LE, UTF-8 with a byte order mark, or REGEDIT4
 * Windows-1252 text into UTF-8. Parse then turns the lines into TRegChange entries in file order.
 * On export, ExportKey walks a subtree and ExportValues writes given values of one key, both as
 * UTF-8 text with CRLF line ends. SaveText encodes that text for the chosen format and replaces
 * the file through a temporary one. Parsing reports errors by throwing ERegFileError with a line
 * number; exporting returns a TRegError.
 */
#include "platform/registry_file.h"

#include "platform/file_paths.h"
#include "values/text_utilities.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace driftscope {
namespace {

// The first non-blank line of a file must be one of these two headers, and it chooses the format.
constexpr std::string_view kVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4 = "REGEDIT4";

// Returns -1 for any character that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Accepts only hex digits, with no sign, prefix or blanks (callers trim first), from 1 to
// maxDigits of them. "1f" gives 31, and 8 digits always fit 32 bits.
bool ParseHexNumber(std::string_view text, std::size_t maxDigits, std::uint64_t& out) {
    if (text.empty() || text.size() > maxDigits) {
        return false;
    }
    out = 0;
    for (const char c : text) {
        const int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        out = out * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// Reads a quoted text at `pos` (which holds the opening quote); `pos` moves past the
// closing quote. "\n", "\r" and "\0" are a line feed, a carriage return and a zero; a
// backslash before any other character stands for that character.
bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') {
            return true;
        }
        if (c == '\\' && pos < line.size()) {
            const char escaped = line[pos++];
            out.push_back(escaped == 'n'   ? '\n'
                          : escaped == 'r' ? '\r'
                          : escaped == '0' ? '\0'
                                           : escaped);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

// The next code point of well-formed UTF-8 at `i` (moved past it); false when malformed.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (b0 < 0x80) {
        cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return false;
    }
    if (i + len > s.size()) {
        return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return false;
    }
    i += len;
    return true;
}

// The empty text counts as UTF-8.
bool IsUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!NextCodePoint(s, i, cp)) {
            return false;
        }
    }
    return true;
}

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves free stand for the control
// characters of the same number, as the system converts them.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F are their own code point.
char32_t FromWindows1252(std::uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
}

// The Windows-1252 byte of a code point; false when the code page has none.
bool ToWindows1252(char32_t cp, std::uint8_t& b) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        b = static_cast<std::uint8_t>(cp);
        return true;
    }
    for (std::size_t k = 0; k < kWindows1252High.size(); ++k) {
        if (kWindows1252High[k] == cp) {
            b = static_cast<std::uint8_t>(0x80 + k);
            return true;
        }
    }
    return false;
}

// Each byte becomes one code point, so this conversion cannot fail.
std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        TTextUtilities::AppendUtf8(out, FromWindows1252(static_cast<std::uint8_t>(c)));
    }
    return out;
}

// UTF-8 text as Windows-1252 bytes; false when a character has no byte there.
bool Utf8ToWindows1252(std::string_view text, std::string& out) {
    char32_t cp = 0;
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!NextCodePoint(text, i, cp) || !ToWindows1252(cp, b)) {
            return false;
        }
        out.push_back(static_cast<char>(b));
    }
    return true;
}

bool FitsWindows1252(std::string_view text) {
    std::string ignored;
    return Utf8ToWindows1252(text, ignored);
}

// String data of the old format (Windows-1252 bytes) in the stored UTF-16 layout, one unit
// per byte; readers of the format end data that lacks its zero with one.
std::vector<std::uint8_t> EightBitToStored(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t b : bytes) {
        const char32_t unit = FromWindows1252(b);
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    if (!bytes.empty() && bytes.back() != 0) {
        out.insert(out.end(), {0, 0});
    }
    return out;
}

// Stored string data as Windows-1252 bytes, one per UTF-16 unit; false when a unit has no
// byte in the code page or the bytes would not read back as the same data.
bool StoredToEightBit(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) {
    if (data.size() % 2 != 0) {
        return false;
    }
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        if (!ToWindows1252(data[i] | (static_cast<char32_t>(data[i + 1]) << 8), b)) {
            return false;
        }
        out.push_back(b);
    }
    return EightBitToStored(out) == data;
}

bool IsStringKind(TRegKind kind) {
    return kind == TRegKind::String || kind == TRegKind::ExpandString ||
           kind == TRegKind::MultiString;
}

// Reads the text after '=': a quoted string (always the String kind), "dword:" with up to 8 hex
// digits, or "hex:" or "hex(n):" with a comma list of bytes. The "-" of a deletion is handled by
// Parse. line only labels errors.
TRegValue ParseData(std::string name, std::string_view data, TRegFileFormat format, int line) {
    if (!data.empty() && data.front() == '"') {
        std::size_t pos = 0;
        std::string text;
        if (!ReadQuoted(data, pos, text)) {
            throw ERegFileError(line, "unterminated string");
        }
        // Only blanks may follow the closing quote.
        if (!TTextUtilities::Trim(data.substr(pos)).empty()) {
            throw ERegFileError(line, "unexpected text after the string");
        }
        return TRegValue::FromString(std::move(name), text);
    }
    if (data.substr(0, 6) == "dword:") {
        std::uint64_t v = 0;
        // "dword:0000001f" gives 31; more than 8 digits are refused, so the cast keeps the whole
        // value.
        if (!ParseHexNumber(TTextUtilities::Trim(data.substr(6)), 8, v)) {
            throw ERegFileError(line, "bad dword value '" + std::string(data.substr(6)) + "'");
        }
        return TRegValue::FromDword(std::move(name), static_cast<std::uint32_t>(v));
    }
    if (data.substr(0, 3) == "hex") {
        std::size_t colon = data.find(':');
        TRegKind kind = TRegKind::Binary;
        if (colon == std::string_view::npos) {
            throw ERegFileError(line, "bad hex value");
        }
        // The text between "hex" and ':' is empty for plain binary, or a hex kind in parentheses:
        // "(2)" gives kind 2. Any number that fits 8 digits is taken, named kind or not.
        const std::string_view typeText = data.substr(3, colon - 3);
        if (!typeText.empty()) {
            std::uint64_t k = 0;
            if (typeText.size() < 3 || typeText.front() != '(' || typeText.back() != ')' ||
                !ParseHexNumber(typeText.substr(1, typeText.size() - 2), 8, k)) {
                throw ERegFileError(line, "bad value type '" + std::string(typeText) + "'");
            }
            kind = static_cast<TRegKind>(k);
        }
        std::vector<std::uint8_t> bytes;
        // An empty list gives empty data.
        const std::string_view list = TTextUtilities::Trim(data.substr(colon + 1));
        if (!list.empty()) {
            for (const std::string& item : TTextUtilities::Split(list, ',')) {
                std::uint64_t b = 0;
                // Each item is at most two hex digits after trimming, so "1,0a" gives 01 0A.
                if (!ParseHexNumber(TTextUtilities::Trim(item), 2, b)) {
                    throw ERegFileError(line, "bad hex byte '" + item + "'");
                }
                bytes.push_back(static_cast<std::uint8_t>(b));
            }
        }
        // Readers of the old format take the string kinds' bytes as code page text.
        if (format == TRegFileFormat::Regedit4 && IsStringKind(kind)) {
            // In REGEDIT4, "hex(2):41,00" is stored as 41 00 00 00.
            bytes = EightBitToStored(bytes);
        }
        return TRegValue{std::move(name), kind, std::move(bytes)};
    }
    throw ERegFileError(line, "unknown value data '" + std::string(data) + "'");
}

// The inverse of ReadQuoted: a"b becomes "a\"b" with its quotes, and a backslash is doubled.
std::string EscapeQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n' || c == '\r' || c == '\0') {
            // A name cannot go as hex: its line breaks and zeros are written escaped.
            out.push_back('\\');
            out.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : '0');
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

TRegError NotInWindows1252(std::string_view what) {
    return {TStatus::Failed, std::string(what) +
                                 " holds what a REGEDIT4 file (Windows-1252 text) cannot hold; "
                                 "export it as version 5"};
}

TRegError NotUtf8(std::string_view what) {
    return {TStatus::Failed, std::string(what) +
                                 " holds bytes that are not UTF-8 text, which no registry file "
                                 "can carry as a name"};
}

// A name's text in the format, or the reason it cannot go.
TRegError CheckName(std::string_view name, TRegFileFormat format, std::string_view what) {
    if (format == TRegFileFormat::Regedit4 && !FitsWindows1252(name)) {
        return NotInWindows1252(what);
    }
    if (!IsUtf8(name)) {
        return NotUtf8(what);
    }
    return {};
}

// Two lowercase digits per byte, with commas between the bytes. After a comma, once the column
// passes 75 the line goes on after a backslash, CRLF and a two-space indent, and the column
// restarts at 2 for that indent. No byte gives the prefix alone. Parse joins continued lines back.
void AppendHex(std::string& out, std::string prefix, const std::vector<std::uint8_t>& bytes) {
    out += prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::array<char, 4> buf{};
        std::snprintf(buf.data(), buf.size(), "%02x", bytes[i]);
        out += buf.data();
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            if (column > 75) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
    out += "\r\n";
}

// The default value is written as "@=". A String whose data the quoted form reproduces goes
// quoted, a four-byte Dword goes as "dword:", and everything else goes as hex, ExpandString and
// MultiString included.
TRegError AppendValue(std::string& out, const TRegValue& v, TRegFileFormat format,
                      const std::string& keyText) {
    const bool ansi = format == TRegFileFormat::Regedit4;
    if (const TRegError e = CheckName(v.name, format, "The name of a value of " + keyText);
        !e.Ok()) {
        return e;
    }
    std::string prefix = v.name.empty() ? "@=" : EscapeQuoted(v.name) + "=";
    if (v.kind == TRegKind::String) {
        // A string the quoted form cannot carry goes as hex(1): (line breaks, data after its
        // zero, bytes that are not UTF-8).
        const std::string text = v.AsString();
        // 41 00 00 00 reads as "A", which encodes back to the same data and goes quoted. 41 00
        // lacks its zero, encodes back differently and goes as hex(1).
        const bool plain = TRegValue::FromString("", text).data == v.data &&
                           text.find_first_of("\r\n") == std::string::npos && IsUtf8(text) &&
                           (!ansi || FitsWindows1252(text));
        if (plain) {
            out += prefix + EscapeQuoted(text) + "\r\n";
            return {};
        }
    }
    // A Dword of any other length goes as hex(4) with its bytes as they are.
    if (v.kind == TRegKind::Dword && v.data.size() == 4) {
        std::array<char, 16> buf{};
        std::snprintf(buf.data(), buf.size(), "%08x", v.AsDword());
        out += prefix + "dword:" + buf.data() + "\r\n";
        return {};
    }
    std::vector<std::uint8_t> bytes = v.data;
    if (ansi && IsStringKind(v.kind)) {
        // The old format holds these as code page text: data that does not come back the
        // same from it (characters the code page lacks) cannot go.
        bytes.clear();
        if (!StoredToEightBit(v.data, bytes)) {
            return NotInWindows1252((v.name.empty() ? std::string("The default value")
                                                    : "The value \"" + v.name + "\"") +
                                    " of " + keyText);
        }
    }
    // Other kinds are written with their number in lowercase hex: MultiString as hex(7): and Qword
    // as hex(b):.
    if (v.kind == TRegKind::Binary) {
        prefix += "hex:";
    } else {
        std::array<char, 24> buf{};
        std::snprintf(buf.data(), buf.size(), "hex(%x):", static_cast<unsigned>(v.kind));
        prefix += buf.data();
    }
    AppendHex(out, prefix, bytes);
    return {};
}

// Writes the key line, its values and a blank line, then each subkey's tree depth-first in
// EnumKeys order. The first error stops the walk, and the text written so far stays in out.
TRegError ExportTree(IRegistry& registry, TRootKey root, const std::string& path,
                     TRegFileFormat format, std::string& out) {
    const std::string keyText =
        std::string(TRegistryNames::RootName(root)) + (path.empty() ? "" : "\\" + path);
    if (const TRegError e = CheckName(keyText, format, "The key name " + keyText); !e.Ok()) {
        return e;
    }
    out += "[" + keyText + "]\r\n";
    auto values = registry.EnumValues(root, path);
    if (!values.Ok()) {
        return {values.status, values.message};
    }
    for (const TRegValue& v : values.value) {
        if (const TRegError e = AppendValue(out, v, format, keyText); !e.Ok()) {
            return e;
        }
    }
    out += "\r\n";
    auto keys = registry.EnumKeys(root, path);
    if (!keys.Ok()) {
        return {keys.status, keys.message};
    }
    for (const std::string& sub : keys.value) {
        const TRegError e =
            ExportTree(registry, root, path.empty() ? sub : path + "\\" + sub, format, out);
        if (!e.Ok()) {
            return e;
        }
    }
    return {};
}

} // namespace

// Checks the UTF-16LE byte order mark first, then the UTF-8 one, and then a REGEDIT4 header after
// leading blanks. Any other text is returned as it is and checked as UTF-8 by Parse. The marks
// themselves are not part of the result.
std::string TRegFile::DecodeBytes(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string out;
        int line = 1;
        const auto unit = [&](std::size_t i) {
            return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        };
        std::size_t i = 2;
        for (; i + 1 < bytes.size(); i += 2) {
            char32_t u = unit(i);
            // A high surrogate followed by a low one becomes one code point and the index skips
            // the second unit; any other surrogate stops the decode.
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
                unit(i + 2) < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            } else if (u >= 0xD800 && u < 0xE000) {
                throw ERegFileError(line, "not UTF-16 text (a lone surrogate)");
            }
            // line starts at 1 and counts line feeds decoded so far, so an error names the line of
            // the bad unit.
            line += u == '\n' ? 1 : 0;
            TTextUtilities::AppendUtf8(out, u);
        }
        // An odd byte left after the last unit means a unit was cut off.
        if (i < bytes.size()) {
            throw ERegFileError(line, "the file ends inside a UTF-16 character");
        }
        return out;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return std::string(bytes.substr(3));
    }
    // The old format is ANSI text: Windows-1252, the code page of Western systems.
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    // The whole file is converted, header and leading blanks included.
    if (start != std::string_view::npos && bytes.substr(start, kRegedit4.size()) == kRegedit4) {
        return Windows1252ToUtf8(bytes);
    }
    return std::string(bytes);
}

// Splits at line feeds and drops a trailing carriage return from each line. Blank leading lines
// are skipped, and the next line must be a known header. The whole file, header included, must be
// UTF-8 before any line is parsed. Key lines set the root and path for the value lines below them.
std::vector<TRegChange> TRegFile::Parse(std::string_view text) {
    std::vector<std::string> lines = TTextUtilities::Split(text, '\n');
    for (std::string& l : lines) {
        if (!l.empty() && l.back() == '\r') {
            l.pop_back();
        }
    }
    std::size_t i = 0;
    while (i < lines.size() && TTextUtilities::Trim(lines[i]).empty()) {
        ++i;
    }
    if (i == lines.size()) {
        throw ERegFileError(1, "the file is empty");
    }
    TRegFileFormat format = TRegFileFormat::Version5;
    // The header is compared exactly after trimming blanks.
    const std::string_view header = TTextUtilities::Trim(lines[i]);
    if (header == kRegedit4) {
        format = TRegFileFormat::Regedit4;
    } else if (header != kVersion5) {
        throw ERegFileError(static_cast<int>(i) + 1,
                            "not a registry file (header '" + std::string(header) + "')");
    }
    std::vector<TRegChange> changes;
    bool inKey = false;
    // root and path are not used until a key line sets them, because inKey stays false before it.
    TRootKey root = TRootKey::CurrentUser;
    std::string path;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Bytes of another code page are refused rather than stored as U+FFFD.
        if (!IsUtf8(lines[k])) {
            throw ERegFileError(static_cast<int>(k) + 1,
                                "text that is not UTF-8 (a version 5 file is UTF-16 or UTF-8)");
        }
    }
    for (++i; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        // Lines are trimmed, so a ';' comment may be indented, but a ';' after other text is part
        // of that line.
        std::string line(TTextUtilities::Trim(lines[i]));
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                throw ERegFileError(lineNo, "unterminated key name");
            }
            // "[-HKEY_CURRENT_USER\A]" gives DeleteKey for A. Values after a deleted key are
            // refused, since inKey turns false.
            std::string_view key = std::string_view(line).substr(1, line.size() - 2);
            const bool remove = !key.empty() && key.front() == '-';
            if (remove) {
                key.remove_prefix(1);
            }
            if (!TRegistryNames::SplitKeyText(key, root, path)) {
                throw ERegFileError(lineNo, "unknown root key in '" + std::string(key) + "'");
            }
            changes.push_back(TRegChange{
                remove ? TRegChange::Op::DeleteKey : TRegChange::Op::CreateKey, root, path, {}});
            inKey = !remove;
            continue;
        }
        if (!inKey) {
            throw ERegFileError(lineNo, "a value outside a key");
        }
        std::size_t pos = 0;
        std::string name;
        // '@' stands for the default value, whose name stays empty.
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            if (!ReadQuoted(line, pos, name)) {
                throw ERegFileError(lineNo, "unterminated value name");
            }
        } else {
            throw ERegFileError(lineNo, "unexpected text '" + line + "'");
        }
        // Spaces between the name and '=' are allowed.
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != '=') {
            throw ERegFileError(lineNo, "'=' expected after the value name");
        }
        // The data is trimmed, so blanks after '=' and at the line's end are ignored.
        std::string data(TTextUtilities::Trim(std::string_view(line).substr(pos + 1)));
        // Hex lists continue over lines that end with a backslash.
        while (data.substr(0, 3) == "hex" && !data.empty() && data.back() == '\\') {
            data.pop_back();
            if (++i >= lines.size()) {
                throw ERegFileError(lineNo, "the file ends inside a continued value");
            }
            data += TTextUtilities::Trim(lines[i]);
        }
        // '"name"=-' deletes the value, and "@=-" deletes the default value.
        if (data == "-") {
            changes.push_back(TRegChange{TRegChange::Op::DeleteValue, root, path,
                                         TRegValue{name, TRegKind::None, {}}});
            continue;
        }
        changes.push_back(TRegChange{TRegChange::Op::SetValue, root, path,
                                     ParseData(name, data, format, lineNo)});
    }
    return changes;
}

std::vector<TRegChange> TRegFile::ParseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ERegFileError(0, "unable to open " + file.string());
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return Parse(DecodeBytes(bytes));
}

TRegResult<std::string> TRegFile::ExportKey(IRegistry& registry, TRootKey root,
                                            std::string_view path, TRegFileFormat format) {
    using R = TRegResult<std::string>;
    R r;
    // The header and a blank line come first, then the key and its subtree.
    r.value = std::string(format == TRegFileFormat::Regedit4 ? kRegedit4 : kVersion5) + "\r\n\r\n";
    const TRegError e = ExportTree(registry, root, std::string(path), format, r.value);
    if (!e.Ok()) {
        return R::Error(e.status, e.message);
    }
    return r;
}

// Produces a single key section without a header line, holding only the given values in their
// given order.
TRegResult<std::string> TRegFile::ExportValues(TRootKey root, std::string_view path,
                                               const std::vector<TRegValue>& values,
                                               TRegFileFormat format) {
    using R = TRegResult<std::string>;
    const std::string keyText = std::string(TRegistryNames::RootName(root)) +
                                (path.empty() ? "" : "\\" + std::string(path));
    if (const TRegError e = CheckName(keyText, format, "The key name " + keyText); !e.Ok()) {
        return R::Error(e.status, e.message);
    }
    R r;
    r.value = "[" + keyText + "]\r\n";
    for (const TRegValue& v : values) {
        if (const TRegError e = AppendValue(r.value, v, format, keyText); !e.Ok()) {
            return R::Error(e.status, e.message);
        }
    }
    r.value += "\r\n";
    return r;
}

void TRegFile::SaveText(const std::filesystem::path& file, std::string_view text,
                        TRegFileFormat format) {
    std::string bytes;
    // Version 5 text goes as UTF-16LE after the byte order mark FF FE, by the same encoding as
    // stored strings, so bytes that are not UTF-8 go as lone surrogates.
    if (format == TRegFileFormat::Version5) {
        const TRegValue encoded = TRegValue::FromString("", text);
        bytes = "\xFF\xFE";
        // Without the terminating zero of a stored string.
        bytes.append(encoded.data.begin(), encoded.data.end() - 2);
    } else if (!Utf8ToWindows1252(text, bytes)) {
        throw ERegFileError(0, "unable to write " + file.string() +
                                   ": the text holds characters Windows-1252 cannot hold");
    }
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The stream lives in its own scope, so it is closed before the rename. A failed write
        // removes the partial temporary file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw ERegFileError(0, "unable to write " + file.string());
        }
    }
    std::error_code ec;
    // The temporary file replaces the target only after it is fully written.
    RenameReplacing(temp, file, ec);
    if (ec) {
        // The message is taken before remove reuses ec.
        const std::string why = ec.message();
        std::filesystem::remove(temp, ec);
        throw ERegFileError(0, "unable to write " + file.string() + ": " + why);
    }
}

} // namespace driftscope
