#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Pure parsers of the text files collectors read.
class TTextParsers {
public:
    // The text of a file as lines: byte-order mark dropped, CRLF or LF, a last line
    // without line end kept.
    static std::vector<std::string> TextLines(std::string_view text);
    // One hosts line: false for blank and comment lines.
    static bool ParseHostsLine(std::string_view line, std::string& ipAddress,
                               std::string& hostName);
};

} // namespace driftscope
