// Feeds arbitrary bytes to the hosts file's line parser, line by line.
#include "collectors/text_parsers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : TTextParsers::TextLines(text)) {
        std::string ip;
        std::string host;
        if (TTextParsers::ParseHostsLine(line, ip, host)) {
            // An address never holds blanks; names are joined by single blanks.
            if (ip.empty() || ip.find_first_of(" \t") != std::string::npos ||
                host.find("  ") != std::string::npos || host.find('\t') != std::string::npos ||
                host.find('#') != std::string::npos) {
                std::abort();
            }
        }
    }
    return 0;
}
