// Feeds arbitrary bytes to the workbook's cell and sheet-name texts: whatever a machine holds,
// the cell text must be XML a spreadsheet reads (UTF-8 of characters XML carries, no control
// character but tab, line feed and carriage return), fit a cell, and read back as the value
// where the value is such text already, also by a reader that decodes "_XHHHH_" as well; a
// sheet name must be one the spreadsheet accepts.
#include "fuzz_input.h"
#include "reports/excel_utilities.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace driftscope;

namespace {

// Code points of well-formed UTF-8 that XML carries; false otherwise.
bool XmlText(std::string_view s, std::size_t& units, std::size_t& chars) {
    units = chars = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
        if ((b0 >= 0x80 && b0 < 0xC2) || b0 > 0xF4 || i + len > s.size()) {
            return false;
        }
        char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') ||
            (cp >= 0xD800 && cp < 0xE000) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) {
            return false;
        }
        units += cp >= 0x10000 ? 2 : 1;
        ++chars;
        i += len;
    }
    return true;
}

// The text as a spreadsheet reads it: _xHHHH_ (or _XHHHH_) stands for the character HHHH.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned value = 0;
        bool escape = i + 7 <= s.size() && s[i] == '_' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
                      s[i + 6] == '_';
        for (std::size_t k = 2; escape && k < 6; ++k) {
            const char c = s[i + k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            escape = d >= 0;
            value = value * 16 + static_cast<unsigned>(d);
        }
        if (escape && value < 0x80) {
            out.push_back(static_cast<char>(value));
            i += 7;
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TFuzzInput input(data, size);
    const std::string name = input.Text();
    const std::string_view value = input.Rest();

    std::string cell;
    TWorkbook::AppendCellText(cell, value);
    std::size_t units = 0;
    std::size_t chars = 0;
    if (!XmlText(cell, units, chars) || units > TWorkbook::kCellLimit ||
        chars > TWorkbook::kCellLimit) {
        std::abort();
    }
    // Text that is already what a cell holds, and fits, reads back exactly.
    std::size_t valueUnits = 0;
    std::size_t valueChars = 0;
    std::string control = std::string(value);
    for (char& c : control) {
        // Control characters go escaped but read back as they were.
        c = static_cast<unsigned char>(c) < 0x20 ? 'c' : c;
    }
    if (XmlText(control, valueUnits, valueChars) && value.size() < 4000 &&
        Unescape(cell) != value) {
        std::abort();
    }

    const std::string sheet = TWorkbook::ValidSheetName(name);
    if (!XmlText(sheet, units, chars) || units > 31 ||
        sheet.find_first_of(":\\/?*[]") != std::string::npos ||
        (!sheet.empty() && (sheet.front() == '\'' || sheet.back() == '\''))) {
        std::abort();
    }
    return 0;
}
