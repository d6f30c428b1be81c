/*
 * Builds spreadsheet workbooks in memory and saves them as Office Open XML packages, zip files of
 * XML parts; it also keeps, by file name, the workbooks a merged run holds open. A TWorksheet
 * stores cells as slots in rows. Every cell text is appended to one string, and each slot keeps
 * its offset and length. Looks are interned in the workbook and named by index. Save writes valid
 * unique sheet names, each sheet with its drawing and picture relations, then the media, shared
 * strings, styles, workbook, relations and content types. All of this goes into a temporary file
 * that replaces the target only once the zip is closed.
 */
#include "reports/excel_utilities.h"

#include "base/application_log.h"
#include "base/desktop.h"
#include "base/exception_handler.h"
#include "platform/file_paths.h"
#include "reports/zip_writer.h"
#include "values/markup_escaper.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace driftscope {
namespace {

// Removes a temporary file unless it was given its final name.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    // Errors from the removal are ignored so the destructor never throws; it also runs when Save
    // throws partway.
    ~TTemporaryFile() {
        if (!kept_) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
    }
    // Called once the temporary file has been renamed to the target, so the destructor leaves it
    // in place.
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of a well-formed UTF-8 sequence at `i`, else 0; `xmlChar` tells whether XML can
// carry it, `units` its length in UTF-16 units (what a spreadsheet counts).
std::size_t Utf8Length(std::string_view s, std::size_t i, std::size_t& units, bool& xmlChar) {
    char32_t cp = 0;
    // DecodeUtf8 returns 0 for a malformed sequence; units and xmlChar then keep the values the
    // caller set.
    const std::size_t len = TTextUtilities::DecodeUtf8(s, i, cp);
    if (len == 0) {
        return 0;
    }
    // Surrogates, the two noncharacters and values beyond Unicode cannot appear in XML.
    const bool notXml =
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
    // For example, a four-byte sequence above U+FFFF counts as two UTF-16 units.
    units = cp >= 0x10000 ? 2 : 1;
    xmlChar = !notXml;
    return len;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Tab, line feed and carriage return are characters XML carries (the carriage return as a
// character reference, which every reader gives back); every other control character is
// escaped.
bool NeedsEscape(unsigned char c) {
    // For example, byte 0x01 is written as "_x0001_", while a tab passes through unchanged.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// "_xHHHH" (or "_XHHHH", which some readers decode as well) at `i` followed by what is
// written beginning with "_" (an underscore, or a control character's escape): the form the
// workbook format reads as an escaped character.
bool IsEscapeForm(std::string_view s, std::size_t i) {
    // Needs seven bytes; for example, "_x0041_" matches, but "_x0041a" does not.
    return i + 7 <= s.size() && s[i] == '_' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
           IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5]) &&
           (s[i + 6] == '_' || NeedsEscape(static_cast<unsigned char>(s[i + 6])));
}

// The longest start of well-formed UTF-8 text that takes at most `units` UTF-16 units (the
// spreadsheet counts a character beyond the 16-bit range as two).
std::string_view CutToUnits(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t size = 1;
        bool xmlChar = true;
        // A malformed byte advances by one and counts as one unit, because size was preset to 1.
        const std::size_t len = std::max<std::size_t>(Utf8Length(text, i, size, xmlChar), 1);
        // For example, with units 3 and the text "ab" followed by a four-byte character: a uses 1,
        // b uses 2, and the next would make 4, so the result is "ab".
        if (used + size > units) {
            break;
        }
        used += size;
        i += len;
    }
    return text.substr(0, i);
}

constexpr std::size_t kSheetNameLimit = 31; // UTF-16 units

// Spreadsheet programs keep this name for themselves.
constexpr std::string_view kReservedSheetName = "History";

// `name`, or `name` with " (2)", " (3)"... (cut to fit 31 characters) when `used` says so.
template <typename Used>
std::string UniqueName(const std::string& name, Used&& used) {
    std::string candidate = name;
    // Each round cuts the original name rather than the last candidate, so suffixes never pile up.
    // For example, a taken 31-unit name becomes its first 27 units plus " (2)". An empty name is
    // returned without checking.
    for (int n = 2; !candidate.empty() && used(candidate); ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = std::string(CutToUnits(name, kSheetNameLimit - suffix.size())) + suffix;
    }
    return candidate;
}

// The shared strings of a workbook being saved: each distinct cell text once, numbered in
// the order first met. The texts stay where the sheets hold them: the table keeps views of
// them and an open-addressed index of their numbers, a few bytes a text.
class TSharedStrings {
public:
    std::size_t Number(std::string_view text) {
        // Counts every call, repeats included; this becomes the count attribute of the
        // shared-string part.
        ++count_;
        // Keeps the table at most half full before the new text arrives, which keeps the linear
        // probing below short.
        if (slots_.size() < 2 * (texts_.size() + 1)) {
            Grow();
        }
        const std::size_t mask = slots_.size() - 1;
        // Linear probing; the mask works because the slot count is always a power of two.
        for (std::size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                // Stores only a view, so the text must outlive the table; in Save the views point
                // into the sheets' text strings.
                texts_.push_back(text);
                // Stores number + 1 so that 0 can mark a free slot.
                slots_[i] = static_cast<std::uint32_t>(texts_.size());
                return texts_.size() - 1;
            }
            if (texts_[slot - 1] == text) {
                return slot - 1;
            }
        }
    }
    const std::vector<std::string_view>& Texts() const { return texts_; }
    // How many cells refer to the table.
    std::size_t Count() const { return count_; }

private:
    static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
    void Grow() {
        // Starts at 1024 slots and doubles, keeping the power of two the mask relies on. Existing
        // texts are rehashed with their numbers unchanged.
        std::vector<std::uint32_t> slots(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t n = 0; n < texts_.size(); ++n) {
            std::size_t i = Hash(texts_[n]) & mask;
            while (slots[i] != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = static_cast<std::uint32_t>(n + 1);
        }
        slots_ = std::move(slots);
    }

    std::vector<std::string_view> texts_;
    std::vector<std::uint32_t> slots_; // 0: free, else a text's number + 1
    std::size_t count_ = 0;
};

// The workbooks a merged run holds open, by file name.
std::map<std::string, std::unique_ptr<TWorkbook>>& HeldWorkbooks() {
    // Lives until ShowExcel or CloseWorkbooks clears it, or until the program ends.
    static std::map<std::string, std::unique_ptr<TWorkbook>> held;
    return held;
}

// Returned for cells that have no look of their own.
const TCellLook kDefaultLook;

// The sheet limits; Save checks every written cell against them before writing any rows.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;
// Converts picture pixels to drawing units; for example, 100 pixels become 952500.
constexpr std::size_t kEmuPerPixel = 9525;
constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelationsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

void AppendNumber(std::string& out, std::size_t value) {
    // Twenty-four characters hold any 64-bit value in decimal.
    char digits[24];
    const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, end);
}

// "A1", "AB12": the cell's name from its row and column counted from 1.
void AppendCellName(std::string& out, std::size_t row, std::size_t column) {
    char letters[4];
    int n = 0;
    // Bijective base 26. For example, column 28: (28 - 1) % 26 = 1 gives B, then (28 - 1) / 26 = 1
    // gives A, reversed to "AB". Column 16384 gives "XFD", so three letters are enough.
    for (std::size_t c = column; c > 0; c = (c - 1) / 26) {
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    }
    while (n > 0) {
        out.push_back(letters[--n]);
    }
    AppendNumber(out, row);
}

// Spaces at either end of a cell's text are lost unless the XML says to keep them.
bool KeepsSpaces(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

// A cell text as the XML of a string: escaped for the format (AppendCellText), then for XML.
void AppendStringXml(std::string& xml, std::string_view value, std::string& text) {
    text.clear();
    // The text buffer is the caller's scratch string, reused across calls rather than reallocated
    // each time.
    TWorkbook::AppendCellText(text, value);
    xml += "<t";
    if (KeepsSpaces(text)) {
        xml += " xml:space=\"preserve\"";
    }
    xml += '>';
    TMarkupEscaper::kXmlText.Append(xml, text);
    xml += "</t>";
}

// A width in characters as the spreadsheet stores it: whole pixels of the default font
// (7 a digit, 5 of padding), in 1/256 steps.
std::string ColumnWidth(double characters) {
    // For example, 10 characters give floor(70.5) + 5 = 75 pixels, and 75 / 7 × 256 = 2742.86
    // floors to 2742, stored as 10.7109375.
    const double pixels = std::floor(characters * 7.0 + 0.5) + 5.0;
    const double stored = std::floor(pixels / 7.0 * 256.0) / 256.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", stored);
    return text;
}

std::string RgbText(TColor color) {
    const TColor c = TTheme::ResolveColor(color);
    char text[16];
    // After TTheme::ResolveColor, the low byte is written first, after the FF alpha. For example,
    // 0x0000FF becomes "FFFF0000".
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// The styles part: style 0 is the default cell, 1 the plain left-aligned cell, and style
// 2 + i the look `i`.
std::string StylesXml(const std::vector<TCellLook>& looks) {
    // Font 0 is the default font; fills 0 and 1 are fixed, and unfilled looks use fill 0.
    std::vector<std::string> fonts = {"<font><sz val=\"11\"/><color rgb=\"FF000000\"/>"
                                      "<name val=\"Calibri\"/><family val=\"2\"/></font>"};
    std::vector<std::string> fills = {"<fill><patternFill patternType=\"none\"/></fill>",
                                      "<fill><patternFill patternType=\"gray125\"/></fill>"};
    // Deduplicates by the XML text, so looks that differ only in fill or indent share one font
    // entry.
    const auto indexOf = [](std::vector<std::string>& list, std::string item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) {
            return static_cast<std::size_t>(it - list.begin());
        }
        list.push_back(std::move(item));
        return list.size() - 1;
    };
    std::string xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                      "applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>";
    for (const TCellLook& look : looks) {
        std::string font = "<font>";
        font += look.bold ? "<b/>" : "";
        font += look.italic ? "<i/>" : "";
        font += look.strikeOut ? "<strike/>" : "";
        font += look.underline ? "<u/>" : "";
        font += "<sz val=\"" + std::to_string(look.size) + "\"/><color rgb=\"" +
                RgbText(look.fontColor) + "\"/><name val=\"";
        TMarkupEscaper::kXmlAttribute.Append(font, look.face.empty() ? std::string_view("Calibri")
                                                                     : look.face);
        font += "\"/><family val=\"2\"/></font>";
        std::size_t fill = 0;
        if (look.filled) {
            fill = indexOf(fills, "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                                      RgbText(look.background) +
                                      "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
        }
        // Every look gets its own xf, even when it equals another, so look i is always style 2 +
        // i.
        xfs += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(indexOf(fonts, font)) +
               "\" fillId=\"" + std::to_string(fill) +
               "\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
               "applyAlignment=\"1\"><alignment horizontal=\"left\"";
        if (look.indent > 0) {
            xfs += " indent=\"" + std::to_string(look.indent) + "\"";
        }
        xfs += "/></xf>";
    }
    std::string xml(kXmlDeclaration);
    xml += "<styleSheet xmlns=\"" + std::string(kMainNamespace) + "\"><fonts count=\"" +
           std::to_string(fonts.size()) + "\">";
    for (const std::string& font : fonts) {
        xml += font;
    }
    xml += "</fonts><fills count=\"" + std::to_string(fills.size()) + "\">";
    for (const std::string& fill : fills) {
        xml += fill;
    }
    xml += "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(looks.size() + 2) + "\">" + xfs +
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/></cellStyles></styleSheet>";
    return xml;
}

} // namespace

TWorksheet::TWorksheet(TWorkbook& workbook, std::string name)
    : workbook_(workbook), name_(std::move(name)) {}

// Grows rows and cells on demand and throws for a row or column below 1. A reference returned here
// can be invalidated by a later call that resizes the same vectors.
TWorksheet::TSlot& TWorksheet::Slot(int row, int column) {
    if (row < 1 || column < 1) {
        throw std::out_of_range("Cell " + std::to_string(row) + "," + std::to_string(column) +
                                " is outside the sheet");
    }
    if (rows_.size() < static_cast<std::size_t>(row)) {
        rows_.resize(static_cast<std::size_t>(row));
    }
    auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    if (cells.size() < static_cast<std::size_t>(column)) {
        cells.resize(static_cast<std::size_t>(column));
    }
    return cells[static_cast<std::size_t>(column - 1)];
}

const TWorksheet::TSlot* TWorksheet::FindSlot(int row, int column) const {
    if (row < 1 || column < 1 || rows_.size() < static_cast<std::size_t>(row)) {
        return nullptr;
    }
    const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    return cells.size() < static_cast<std::size_t>(column)
               ? nullptr
               : &cells[static_cast<std::size_t>(column - 1)];
}

void TWorksheet::SetValue(int row, int column, std::string_view text) {
    TSlot& slot = Slot(row, column);
    // Replacing a value appends new text; the old bytes stay in text_ unreferenced. Offsets and
    // lengths are 32-bit.
    slot.offset = static_cast<std::uint32_t>(text_.size());
    slot.length = static_cast<std::uint32_t>(text.size());
    slot.hasValue = true;
    text_.append(text);
}

std::string TWorksheet::Value(int row, int column) const {
    const TSlot* slot = FindSlot(row, column);
    return slot == nullptr || !slot->hasValue ? std::string()
                                              : text_.substr(slot->offset, slot->length);
}

const TCellLook& TWorksheet::Look(int row, int column) const {
    const TSlot* slot = FindSlot(row, column);
    // A slot with a negative look, or no slot at all, reads as kDefaultLook.
    return slot == nullptr || slot->look < 0 ? kDefaultLook : workbook_.LookAt(slot->look);
}

void TWorksheet::SetLook(int row, int column, const TCellLook& look) {
    Slot(row, column).look = workbook_.Intern(look);
}

void TWorksheet::AddPicture(int row, int column, std::string file, int top, int width, int height) {
    // Applies Slot's range check to the anchor cell; a cell with only a picture is still not
    // written as a cell.
    Slot(row, column);
    // Each file is listed once in files_; pictures refer to it by that number.
    const auto [it, added] = fileIndex_.emplace(std::move(file), files_.size());
    if (added) {
        files_.push_back(it->first);
    }
    pictures_.push_back({row, column, it->second, top, width, height});
}

TWorksheet& TWorkbook::AddWorksheet() {
    sheets_.push_back(std::make_unique<TWorksheet>(*this, std::string()));
    return *sheets_.back();
}

void TWorkbook::RemoveWorksheet(const TWorksheet& sheet) {
    // Matches by identity, so the sheet is destroyed; nothing happens when it is not in this
    // workbook.
    sheets_.erase(std::remove_if(sheets_.begin(), sheets_.end(),
                                 [&](const auto& held) { return held.get() == &sheet; }),
                  sheets_.end());
}

std::string TWorkbook::UniqueSheetName(const std::string& name, const TWorksheet* except) const {
    // The reserved name counts as taken, and except lets a sheet keep its own current name.
    return UniqueName(name, [&](const std::string& candidate) {
        return TTextUtilities::SameText(candidate, kReservedSheetName) ||
               std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& sheet) {
                   return sheet.get() != except &&
                          TTextUtilities::SameText(sheet->Name(), candidate);
               });
    });
}

std::string TWorkbook::ValidSheetName(std::string_view text) {
    std::string name;
    // Drops ASCII controls, DEL and the characters :\/?*[], as well as malformed UTF-8 and
    // characters XML cannot carry.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c >= 0x20 && c != 0x7F &&
                std::string_view(":\\/?*[]").find(text[i]) == std::string_view::npos) {
                name.push_back(text[i]);
            }
            ++i;
            continue;
        }
        std::size_t units = 0;
        bool xmlChar = false;
        const std::size_t len = Utf8Length(text, i, units, xmlChar);
        if (len > 0 && xmlChar) {
            name.append(text.substr(i, len));
        }
        i += len > 0 ? len : 1;
    }
    // No apostrophe may begin or end a sheet name.
    const std::size_t first = name.find_first_not_of('\'');
    // Leading apostrophes go before the cut and trailing ones after it, since the cut can leave
    // one at the end; "'Data'" becomes "Data".
    name.erase(0, first == std::string::npos ? name.size() : first);
    name = std::string(CutToUnits(name, kSheetNameLimit));
    while (!name.empty() && name.back() == '\'') {
        name.pop_back();
    }
    return name;
}

void TWorkbook::AppendCellText(std::string& out, std::string_view text) {
    // Counted as the larger of the library's count (characters of the text handed over)
    // and the spreadsheet's (UTF-16 units of the text read back), so both accept the cell.
    const std::size_t keep = kCellLimit - TTextUtilities::CharCount(kCutMark);
    std::size_t count = 0;
    // Records where out ended at the last character that still left room for the mark.
    std::size_t fits = out.size(); // the end of the text while it fits before the mark
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t next = i + 1;
        std::size_t units = 1;
        if (c < 0x80) {
            if (NeedsEscape(c)) {
                constexpr char kHex[] = "0123456789ABCDEF";
                out += "_x00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
                out.push_back('_');
                // An escape counts its seven written characters.
                units = 7;
            } else if (c == '_' && IsEscapeForm(text, i)) {
                // The underscore itself escaped, so the text reads back unchanged.
                out += "_x005F_";
                units = 7;
            } else {
                out.push_back(text[i]);
            }
        } else {
            bool xmlChar = false;
            const std::size_t len = Utf8Length(text, i, units, xmlChar);
            if (len > 0 && xmlChar) {
                out.append(text.substr(i, len));
            } else {
                out.append(kReplacement);
                // A malformed or non-XML sequence becomes one replacement character counting one
                // unit.
                units = 1;
            }
            next = i + std::max<std::size_t>(len, 1);
        }
        count += units;
        // Past keep, characters are still appended while fits stays put; only when count passes
        // kCellLimit is out cut back to fits and the mark added. A text that never passes the
        // limit is kept whole, with no mark.
        if (count <= keep) {
            fits = out.size();
        } else if (count > kCellLimit) {
            out.resize(fits);
            out.append(kCutMark);
            return;
        }
        i = next;
    }
}
int TWorkbook::Intern(const TCellLook& look) {
    // Equal looks share one index. Indexes stay stable because looks_ only grows.
    const auto it = std::find(looks_.begin(), looks_.end(), look);
    if (it != looks_.end()) {
        return static_cast<int>(it - looks_.begin());
    }
    looks_.push_back(look);
    return static_cast<int>(looks_.size() - 1);
}

const TCellLook& TWorkbook::LookAt(int index) const {
    return looks_[static_cast<std::size_t>(index)];
}

void TWorkbook::Save(const std::string& fileName) const {
    std::error_code created;
    // On failure the path is empty and created holds the reason.
    const std::filesystem::path temp = CreateTemporaryFile(TFilePaths::ToPath(fileName), created);
    if (temp.empty()) {
        throw std::runtime_error("Unable to create " + fileName + ": " + created.message());
    }
    TTemporaryFile tempFile(temp);
    // The zip is written into the temporary file; if anything below throws, tempFile removes it
    // and the target is untouched.
    TZipWriter zip(temp);
    // A cell is written when it has a text or a look of its own.
    const auto Written = [](const TWorksheet::TSlot& slot) {
        // A slot that exists only through growth or a picture anchor, or that holds empty text
        // without a look, is skipped.
        return (slot.hasValue && slot.length > 0) || slot.look >= 0;
    };
    // Names the spreadsheet accepts, whatever the sheets were called; a sheet without one
    // gets "Sheet" and its number.
    std::vector<std::string> names;
    for (const auto& sheet : sheets_) {
        std::string name = ValidSheetName(sheet->name_);
        if (name.empty()) {
            // Named by position; for example, a third sheet with no usable name gets "Sheet3", and
            // UniqueName adds a suffix if that is taken.
            name = "Sheet" + std::to_string(names.size() + 1);
        }
        names.push_back(UniqueName(name, [&](const std::string& candidate) {
            return TTextUtilities::SameText(candidate, kReservedSheetName) ||
                   std::any_of(names.begin(), names.end(), [&](const std::string& taken) {
                       return TTextUtilities::SameText(taken, candidate);
                   });
        }));
    }
    // A workbook has at least one sheet: an empty one when nothing was added.
    std::vector<const TWorksheet*> sheets;
    for (const auto& sheet : sheets_) {
        sheets.push_back(sheet.get());
    }
    if (sheets.empty()) {
        // A null entry is written through noRows, noPictures and noText as a sheet with no cells
        // or pictures.
        sheets.push_back(nullptr);
        names.emplace_back("Sheet1");
    }
    const std::vector<std::vector<TWorksheet::TSlot>> noRows;
    const std::vector<TWorksheet::TPicture> noPictures;
    const std::string noText;

    // Every picture file is read once; pictures equal in content are stored once.
    std::vector<std::string> media;
    std::map<std::string, int> mediaOfFile;    // -1: not a readable picture
    std::map<std::string, int> mediaOfContent; // picture bytes to their index in `media`
    // Results are cached by file name, so each file is read at most once.
    const auto mediaOf = [&](const std::string& file) {
        const auto known = mediaOfFile.find(file);
        if (known != mediaOfFile.end()) {
            return known->second;
        }
        std::ifstream in(TFilePaths::ToPath(file), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        int index = -1;
        // A read that stopped at end of file counts as complete; a file that cannot be opened sets
        // neither flag and stays at -1.
        if (in.good() || in.eof()) {
            // Only files longer than three bytes that begin with this prefix are taken; they are
            // stored as .jpeg parts.
            if (bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
                const auto [it, added] =
                    mediaOfContent.emplace(std::move(bytes), static_cast<int>(media.size()));
                if (added) {
                    // media keeps its own copy of the bytes; equal content maps to the existing
                    // index.
                    media.push_back(it->first);
                }
                index = it->second;
            }
        }
        mediaOfFile.emplace(file, index);
        return index;
    };

    // Cell texts go through the shared strings, which every reader unescapes alike.
    TSharedStrings strings;
    std::string xml;
    // Writes the buffered XML to the open zip part once it reaches 262144 bytes, or on request,
    // which bounds memory for large sheets.
    const auto flush = [&](bool always) {
        if (always || xml.size() >= (1 << 18)) {
            zip.Write(xml);
            xml.clear();
        }
    };
    // Ids increase across all sheets; the first picture gets id 2 and the name "Picture 1".
    int pictureId = 1;
    std::vector<int> drawingOfSheet(sheets.size(), 0);
    int drawings = 0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const auto& rows = sheets[s] != nullptr ? sheets[s]->rows_ : noRows;
        const auto& sheetPictures = sheets[s] != nullptr ? sheets[s]->pictures_ : noPictures;
        std::vector<int> mediaOfSheetFile;
        if (sheets[s] != nullptr) {
            for (const std::string& file : sheets[s]->files_) {
                mediaOfSheetFile.push_back(mediaOf(file));
            }
        }
        const std::string& sheetText = sheets[s] != nullptr ? sheets[s]->text_ : noText;
        // The pictures this sheet can show, each with the picture it shows.
        std::vector<std::pair<const TWorksheet::TPicture*, int>> pictures;
        int failedPictures = 0;
        std::vector<int> relationOfMedia;
        std::vector<int> sheetMedia;
        for (const TWorksheet::TPicture& p : sheetPictures) {
            const int m = mediaOfSheetFile[p.file];
            if (m < 0) {
                ++failedPictures;
                continue;
            }
            // relationOfMedia maps a workbook media index to this sheet's 1-based relation (0
            // means none), and sheetMedia maps back. For example, pictures of media 3, 0, 3 give
            // sheetMedia {3, 0} and relations 1, 2, 1.
            if (relationOfMedia.size() <= static_cast<std::size_t>(m)) {
                relationOfMedia.resize(static_cast<std::size_t>(m) + 1, 0);
            }
            if (relationOfMedia[static_cast<std::size_t>(m)] == 0) {
                sheetMedia.push_back(m);
                relationOfMedia[static_cast<std::size_t>(m)] = static_cast<int>(sheetMedia.size());
            }
            pictures.emplace_back(&p, relationOfMedia[static_cast<std::size_t>(m)]);
        }
        if (failedPictures > 0) {
            // The cells keep their text; the pictures that could not be read are left out.
            LogRecord("ERROR: " + std::to_string(failedPictures) +
                          " picture(s) could not be added to " + fileName,
                      true);
        }

        // Sheet part s + 1 matches the rId and sheetId the workbook part gives it below.
        zip.BeginPart("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml");
        xml = kXmlDeclaration;
        xml += "<worksheet xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" +
               std::string(kRelationsNamespace) + "\">";
        // The used range and the fitted column widths come from one pass over the cells.
        std::size_t firstRow = 0;
        std::size_t lastRow = 0;
        // Starts at the maximum so the first written cell sets it through min.
        std::size_t firstColumn = kMaxColumns;
        std::size_t lastColumn = 0;
        std::vector<double> widths;
        std::string text;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const TWorksheet::TSlot& slot = cells[c];
                if (!Written(slot)) {
                    continue;
                }
                // lastRow 0 means no cell has been found yet; rows are visited in order, so the
                // first one found is the first row.
                if (lastRow == 0) {
                    firstRow = r + 1;
                }
                lastRow = r + 1;
                firstColumn = std::min(firstColumn, c + 1);
                lastColumn = std::max(lastColumn, c + 1);
                if (slot.hasValue && slot.length > 0) {
                    text.clear();
                    // Measured on the escaped text, so escapes count their seven characters.
                    AppendCellText(text,
                                   std::string_view(sheetText).substr(slot.offset, slot.length));
                    // Fitting the width: characters scaled by the font's size, and the indent.
                    const TCellLook& look = slot.look < 0 ? kDefaultLook : looks_[slot.look];
                    if (widths.size() <= c) {
                        widths.resize(c + 1, 0.0);
                    }
                    // For example, 20 characters at size 11 with no indent give 20 × 1.1 + 1 = 23.
                    widths[c] =
                        std::max(widths[c], static_cast<double>(TTextUtilities::CharCount(text)) *
                                                    look.size / 11.0 * 1.1 +
                                                1.0 + 2.0 * look.indent);
                }
            }
        }
        // Checked before any row is written, so an oversized sheet fails without a partial part.
        if (lastRow > kMaxRows || lastColumn > kMaxColumns) {
            throw std::runtime_error("Unable to write a cell of \"" + names[s] + "\" in " +
                                     fileName + ": the sheet holds at most " +
                                     std::to_string(kMaxRows) + " rows and " +
                                     std::to_string(kMaxColumns) + " columns");
        }
        xml += "<dimension ref=\"";
        // An empty sheet reports the range A1; a single cell is written without a colon, such as
        // "B2".
        if (lastRow == 0) {
            xml += "A1";
        } else {
            AppendCellName(xml, firstRow, firstColumn);
            if (lastRow != firstRow || lastColumn != firstColumn) {
                xml += ':';
                AppendCellName(xml, lastRow, lastColumn);
            }
        }
        xml += "\"/><sheetViews><sheetView showGridLines=\"0\"";
        // Only the first sheet is selected, matching activeTab 0 in the workbook part.
        if (s == 0) {
            xml += " tabSelected=\"1\"";
        }
        xml += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
        bool anyWidth = false;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            if (widths[c] <= 0) {
                continue;
            }
            xml += anyWidth ? "" : "<cols>";
            anyWidth = true;
            const std::string column = std::to_string(c + 1);
            xml += "<col min=\"" + column + "\" max=\"" + column + "\" width=\"" +
                   ColumnWidth(std::min(255.0, widths[c])) + "\" customWidth=\"1\"/>";
        }
        xml += anyWidth ? "</cols>" : "";
        xml += "<sheetData>";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r];
            if (std::none_of(cells.begin(), cells.end(), Written)) {
                continue;
            }
            xml += "<row r=\"";
            AppendNumber(xml, r + 1);
            xml += "\">";
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const TWorksheet::TSlot& slot = cells[c];
                if (!Written(slot)) {
                    continue;
                }
                xml += "<c r=\"";
                AppendCellName(xml, r + 1, c + 1);
                xml += "\" s=\"";
                // Style 1 is the plain left-aligned cell; each look follows.
                AppendNumber(xml, static_cast<std::size_t>(slot.look + 2));
                if (slot.hasValue && slot.length > 0) {
                    xml += "\" t=\"s\"><v>";
                    // Numbers are assigned in the order texts are first met across all sheets,
                    // which is the order the shared-string part is written.
                    AppendNumber(xml, strings.Number(std::string_view(sheetText).substr(
                                          slot.offset, slot.length)));
                    xml += "</v></c>";
                } else {
                    xml += "\"/>";
                }
            }
            xml += "</row>";
            flush(false);
        }
        xml += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
               "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
        if (!pictures.empty()) {
            // This rId1 is resolved by the sheet's own relations part written just below.
            xml += "<drawing r:id=\"rId1\"/>";
        }
        xml += "</worksheet>";
        flush(true);
        zip.EndPart();
        if (pictures.empty()) {
            continue;
        }

        // Only sheets with pictures get a drawing; for example, if sheets 1 and 3 have pictures,
        // they get drawing1 and drawing2.
        drawingOfSheet[s] = ++drawings;
        const std::string drawing = std::to_string(drawings);
        zip.AddPart("xl/worksheets/_rels/sheet" + std::to_string(s + 1) + ".xml.rels",
                    std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                        std::string(kPackageRelationsNamespace) +
                        "\"><Relationship Id=\"rId1\" Type=\"" + std::string(kRelationsNamespace) +
                        "/drawing\" Target=\"../drawings/drawing" + drawing +
                        ".xml\"/></Relationships>");
        std::string relations = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                                std::string(kPackageRelationsNamespace) + "\">";
        for (std::size_t i = 0; i < sheetMedia.size(); ++i) {
            relations += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" +
                         std::string(kRelationsNamespace) + "/image\" Target=\"../media/image" +
                         std::to_string(sheetMedia[i] + 1) + ".jpeg\"/>";
        }
        relations += "</Relationships>";
        zip.AddPart("xl/drawings/_rels/drawing" + drawing + ".xml.rels", relations);

        // Each picture sits at its cell's top left plus its offset, at its own size.
        zip.BeginPart("xl/drawings/drawing" + drawing + ".xml");
        xml = kXmlDeclaration;
        xml += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
               "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
               "2006/main\" xmlns:r=\"" +
               std::string(kRelationsNamespace) + "\">";
        for (const auto& [p, relation] : pictures) {
            xml += "<xdr:oneCellAnchor><xdr:from><xdr:col>";
            AppendNumber(xml, static_cast<std::size_t>(p->column - 1));
            xml += "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>";
            AppendNumber(xml, static_cast<std::size_t>(p->row - 1));
            xml += "</xdr:row><xdr:rowOff>";
            // Only a row offset is used; negative offsets and sizes are clamped to 0.
            AppendNumber(xml, static_cast<std::size_t>(std::max(0, p->top)) * kEmuPerPixel);
            xml += "</xdr:rowOff></xdr:from><xdr:ext cx=\"";
            AppendNumber(xml, static_cast<std::size_t>(std::max(0, p->width)) * kEmuPerPixel);
            xml += "\" cy=\"";
            AppendNumber(xml, static_cast<std::size_t>(std::max(0, p->height)) * kEmuPerPixel);
            xml += "\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"";
            AppendNumber(xml, static_cast<std::size_t>(++pictureId));
            xml += "\" name=\"Picture ";
            AppendNumber(xml, static_cast<std::size_t>(pictureId - 1));
            xml += "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr>"
                   "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId";
            AppendNumber(xml, static_cast<std::size_t>(relation));
            xml += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>"
                   "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>"
                   "<xdr:clientData/></xdr:oneCellAnchor>";
            flush(false);
        }
        xml += "</xdr:wsDr>";
        flush(true);
        zip.EndPart();
    }
    // Media parts come after the sheets, because media are collected while the sheets are written.
    for (std::size_t m = 0; m < media.size(); ++m) {
        zip.AddPart("xl/media/image" + std::to_string(m + 1) + ".jpeg", media[m]);
    }

    // Shared strings are written last among the cell data, since their numbers are known only
    // after every sheet.
    zip.BeginPart("xl/sharedStrings.xml");
    xml = kXmlDeclaration;
    xml += "<sst xmlns=\"" + std::string(kMainNamespace) + "\" count=\"";
    // count is every cell reference; uniqueCount is the number of distinct texts.
    AppendNumber(xml, strings.Count());
    xml += "\" uniqueCount=\"";
    AppendNumber(xml, strings.Texts().size());
    xml += "\">";
    std::string text;
    for (const std::string_view value : strings.Texts()) {
        xml += "<si>";
        AppendStringXml(xml, value, text);
        xml += "</si>";
        flush(false);
    }
    xml += "</sst>";
    flush(true);
    zip.EndPart();

    zip.AddPart("xl/styles.xml", StylesXml(looks_));
    std::string book = std::string(kXmlDeclaration) + "<workbook xmlns=\"" +
                       std::string(kMainNamespace) + "\" xmlns:r=\"" +
                       std::string(kRelationsNamespace) +
                       "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    std::string bookRelations = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                                std::string(kPackageRelationsNamespace) + "\">";
    std::string types = std::string(kXmlDeclaration) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                        "vnd.openxmlformats-package.relationships+xml\"/><Default "
                        "Extension=\"xml\" ContentType=\"application/xml\"/><Default "
                        "Extension=\"jpeg\" ContentType=\"image/jpeg\"/><Override "
                        "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    // sheetId and rId are both s + 1, matching the part names used above.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const std::string n = std::to_string(s + 1);
        book += "<sheet name=\"";
        TMarkupEscaper::kXmlAttribute.Append(book, names[s]);
        book += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        bookRelations += "<Relationship Id=\"rId" + n + "\" Type=\"" +
                         std::string(kRelationsNamespace) +
                         "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        if (drawingOfSheet[s] > 0) {
            types += "<Override PartName=\"/xl/drawings/drawing" +
                     std::to_string(drawingOfSheet[s]) +
                     ".xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.drawing+xml\"/>";
        }
    }
    book += "</sheets></workbook>";
    // Styles and shared strings take the ids after the sheets; with two sheets, they are rId3 and
    // rId4.
    bookRelations += "<Relationship Id=\"rId" + std::to_string(sheets.size() + 1) + "\" Type=\"" +
                     std::string(kRelationsNamespace) +
                     "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId" +
                     std::to_string(sheets.size() + 2) + "\" Type=\"" +
                     std::string(kRelationsNamespace) +
                     "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    types += "</Types>";
    zip.AddPart("xl/workbook.xml", book);
    zip.AddPart("xl/_rels/workbook.xml.rels", bookRelations);
    zip.AddPart("[Content_Types].xml", types);
    zip.AddPart("_rels/.rels", std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                                   std::string(kPackageRelationsNamespace) +
                                   "\"><Relationship Id=\"rId1\" Type=\"" +
                                   std::string(kRelationsNamespace) +
                                   "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                   "</Relationships>");
    // The zip must be complete before the rename exposes the file under its final name.
    zip.Close();
    RenameReplacing(temp, TFilePaths::ToPath(fileName));
    tempFile.Keep();
}

void TExcelUtilities::FormatRange(TWorksheet& sheet, TExcelFormatSettings& settings) {
    try {
        // Settings are reset before anything else, so they are cleared even for an invalid range
        // or an exception.
        const TExcelFormatSettings s = settings;
        settings.Reset();
        // An invalid range is ignored without any report.
        if (s.firstRow < 1 || s.firstColumn < 1 || s.lastRow < s.firstRow ||
            s.lastColumn < s.firstColumn) {
            return;
        }
        sheet.ChangeLooks(s.firstRow, s.lastRow, s.firstColumn, s.lastColumn, [&](TCellLook& look) {
            look.face = s.font.face;
            look.size = s.font.size;
            // A property whose condition is false is left as it was.
            look.bold = look.bold || s.font.bold || s.forceBold;
            look.italic = look.italic || s.font.italic;
            look.underline = look.underline || s.font.underline;
            look.strikeOut = look.strikeOut || s.font.strikeOut;
            look.fontColor = s.fontColor;
            look.filled = true;
            look.background = s.backgroundColor;
        });
    } catch (...) {
        // Exceptions go to the handler and never reach the caller.
        TExceptionHandler::HandleCurrent();
    }
}

bool TExcelUtilities::IsExcelAvailable() {
    return true;
}

bool TExcelUtilities::IsExcelRunning() {
    // True while any workbook is held.
    return !HeldWorkbooks().empty();
}

void TExcelUtilities::ShowExcel() {
    auto& held = HeldWorkbooks();
    for (const auto& entry : held) {
        // Opens each held file on the desktop, then drops every held workbook.
        TDesktop::OpenFile(entry.first, true);
    }
    held.clear();
}

TWorkbook* TExcelUtilities::OpenWorkbook(const std::string& fileName) {
    auto& held = HeldWorkbooks();
    const auto it = held.find(fileName);
    return it == held.end() ? nullptr : it->second.get();
}

TWorkbook& TExcelUtilities::HoldWorkbook(const std::string& fileName,
                                         std::unique_ptr<TWorkbook> book) {
    // Inserts the name when it is new; an earlier workbook held under the same name is destroyed.
    auto& slot = HeldWorkbooks()[fileName];
    slot = std::move(book);
    return *slot;
}

void TExcelUtilities::CloseWorkbooks() {
    // Destroys every held workbook without saving it.
    HeldWorkbooks().clear();
}

} // namespace driftscope
