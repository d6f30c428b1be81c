/*
 * Splits file text into lines and reads a hosts-file line into its address and its host names;
 * both functions work on the given text alone and keep no state.
 */
#include "collectors/text_parsers.h"

#include "values/text_utilities.h"

namespace driftscope {

std::vector<std::string> TTextParsers::TextLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<std::string> lines = TTextUtilities::Split(text, '\n');
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    // Example: "a\r\nb\r\n" splits into "a", "b" and "", and the last is dropped; only one empty
    // piece goes, so "a\n\n" keeps "a" and "".
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back(); // the line end of the last line opens no new line
    }
    return lines;
}

bool TTextParsers::ParseHostsLine(std::string_view line, std::string& ipAddress,
                                  std::string& hostName) {
    const std::string_view trimmed = TTextUtilities::Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') {
        return false;
    }
    const std::size_t gap = trimmed.find_first_of(" \t");
    ipAddress = std::string(TTextUtilities::Trim(trimmed.substr(0, gap)));
    hostName.clear();
    if (gap != std::string_view::npos) {
        std::string_view rest = trimmed.substr(gap);
        rest = rest.substr(0, rest.find('#'));
        // The names, joined with one space whatever blanks stood between them.
        bool gapBefore = false;
        for (const char c : rest) {
            if (c == ' ' || c == '\t') {
                // A gap counts only after a name, so leading and trailing blanks add no space: "
                // localhost\tlh " gives "localhost lh".
                gapBefore = !hostName.empty();
            } else {
                if (gapBefore) {
                    hostName.push_back(' ');
                    gapBefore = false;
                }
                hostName.push_back(c);
            }
        }
    }
    return true;
}

} // namespace driftscope
