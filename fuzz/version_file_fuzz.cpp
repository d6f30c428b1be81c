// Reads arbitrary bytes as a downloaded version file: the lines joined, decoded and parsed
// as the update check does, with every message answered by its default.
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "update/version_code.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    THeadlessUserInterface ui;
    TApplicationOptions options;
    options.commandLineMode = true;
    TServices services;
    services.options = &options;
    services.ui = &ui;
    const TServicesScope scope(services);

    const std::string_view file(reinterpret_cast<const char*>(data), size);
    bool valid = false;
    const std::string decoded = TVersionCode::DecodeText(TVersionCode::JoinLines(file), valid);
    // Whatever was decoded encodes to a text that decodes back to it.
    bool again = false;
    if (TVersionCode::DecodeText(TVersionCode::EncodeText(decoded), again) != decoded || !again) {
        std::abort();
    }
    if (valid) {
        TVersionNumbers::Parse(decoded);
    }
    return 0;
}
