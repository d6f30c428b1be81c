// Feeds arbitrary arguments (one per line) to the command line's argument parser.
#include "app/command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string argument(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        TCommandLine::IsKnownSwitch(argument);
        const TCommandLine::TArgument parsed = TCommandLine::ParseArgument(argument);
        const std::size_t colon = argument.find(':');
        if (parsed.wellFormed &&
            (colon == std::string::npos || parsed.target != argument.substr(colon + 1))) {
            std::abort();
        }
        // A number comes only from a number text, and a bad number is never read as a name.
        if ((parsed.number != -1 || !parsed.validNumber) &&
            !TCommandLine::IsNumberText(parsed.target)) {
            std::abort();
        }
        if (!parsed.validNumber && parsed.number != -1) {
            std::abort();
        }
    }
    return 0;
}
