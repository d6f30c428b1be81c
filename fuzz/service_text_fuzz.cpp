// Feeds arbitrary text to the systemd readers: the first byte chooses a unit file or the
// unit list.
#include "fuzz_input.h"
#include "platform/posix/process_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::string_view text = input.Rest();
    if (choice % 2 == 0) {
        const TServiceText::TUnitFile unit = TServiceText::ParseUnit(text);
        if (unit.program.find_first_of(" \t") != std::string::npos || unit.type.empty()) {
            std::abort(); // the program is the first word of ExecStart; a type is always known
        }
    } else {
        for (const TServiceText::TUnitState& unit : TServiceText::ParseListUnits(text)) {
            if (unit.name.empty() || unit.state < 1 || unit.state > 5) {
                std::abort();
            }
        }
    }
    return 0;
}
