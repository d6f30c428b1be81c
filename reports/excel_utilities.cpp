#include "reports/excel_utilities.h"

#include "base/desktop.h"
#include "base/exception_handler.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace driftscope {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of a well-formed UTF-8 sequence at `i`, else 0; `xmlChar` tells whether XML can
// carry it, `units` its length in UTF-16 units (what a spreadsheet counts).
std::size_t Utf8Length(std::string_view s, std::size_t i, std::size_t& units, bool& xmlChar) {
    char32_t cp = 0;
    const std::size_t len = TTextUtilities::DecodeUtf8(s, i, cp);
    if (len == 0) {
        return 0;
    }
    const bool notXml =
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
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
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// "_xHHHH" (or "_XHHHH", which some readers decode as well) at `i` followed by what is
// written beginning with "_" (an underscore, or a control character's escape): the form the
// workbook format reads as an escaped character.
bool IsEscapeForm(std::string_view s, std::size_t i) {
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
        const std::size_t len = std::max<std::size_t>(Utf8Length(text, i, size, xmlChar), 1);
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
    for (int n = 2; !candidate.empty() && used(candidate); ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = std::string(CutToUnits(name, kSheetNameLimit - suffix.size())) + suffix;
    }
    return candidate;
}

// The workbooks a merged run holds open, by file name.
std::map<std::string, std::unique_ptr<TWorkbook>>& HeldWorkbooks() {
    static std::map<std::string, std::unique_ptr<TWorkbook>> held;
    return held;
}

const TCellLook kDefaultLook;

} // namespace

TWorksheet::TWorksheet(TWorkbook& workbook, std::string name)
    : workbook_(workbook), name_(std::move(name)) {}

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
    return slot == nullptr || slot->look < 0 ? kDefaultLook : workbook_.LookAt(slot->look);
}

void TWorksheet::SetLook(int row, int column, const TCellLook& look) {
    Slot(row, column).look = workbook_.Intern(look);
}

void TWorksheet::AddPicture(int row, int column, std::string file, int top, int width, int height) {
    Slot(row, column);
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
    sheets_.erase(std::remove_if(sheets_.begin(), sheets_.end(),
                                 [&](const auto& held) { return held.get() == &sheet; }),
                  sheets_.end());
}

std::string TWorkbook::UniqueSheetName(const std::string& name, const TWorksheet* except) const {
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
                units = 1;
            }
            next = i + std::max<std::size_t>(len, 1);
        }
        count += units;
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

std::vector<std::string> TWorkbook::SavedSheetNames() const {
    std::vector<std::string> names;
    for (const auto& sheet : sheets_) {
        std::string name = ValidSheetName(sheet->name_);
        if (name.empty()) {
            name = "Sheet" + std::to_string(names.size() + 1);
        }
        names.push_back(UniqueName(name, [&](const std::string& candidate) {
            return TTextUtilities::SameText(candidate, kReservedSheetName) ||
                   std::any_of(names.begin(), names.end(), [&](const std::string& taken) {
                       return TTextUtilities::SameText(taken, candidate);
                   });
        }));
    }
    return names;
}

void TExcelUtilities::FormatRange(TWorksheet& sheet, TExcelFormatSettings& settings) {
    try {
        const TExcelFormatSettings s = settings;
        settings.Reset();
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
        TExceptionHandler::HandleCurrent();
    }
}

bool TExcelUtilities::IsExcelAvailable() {
    return true;
}

bool TExcelUtilities::IsExcelRunning() {
    return !HeldWorkbooks().empty();
}

void TExcelUtilities::ShowExcel() {
    auto& held = HeldWorkbooks();
    for (const auto& entry : held) {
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
    auto& slot = HeldWorkbooks()[fileName];
    slot = std::move(book);
    return *slot;
}

void TExcelUtilities::CloseWorkbooks() {
    HeldWorkbooks().clear();
}

} // namespace driftscope
