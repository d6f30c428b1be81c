// Feeds arbitrary text to the readers of /proc and of the desktop's configuration: the
// first byte chooses maps, modules, mounts, os-release, user-dirs, a kernel release, a
// filesystem UUID or a locale name.
#include "fuzz_input.h"
#include "platform/posix/process_text.h"
#include "platform/posix/system_facts_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::string_view text = input.Rest();
    switch (choice % 8) {
    case 0:
        for (const std::string& file : TProcessText::ExecutableMappings(text)) {
            if (file.empty()) {
                std::abort();
            }
        }
        break;
    case 1:
        for (const std::string& name : TServiceText::LoadedModules(text)) {
            if (name.empty()) {
                std::abort();
            }
        }
        break;
    case 2:
        for (const TSystemFactsText::TMount& mount : TSystemFactsText::ParseMounts(text)) {
            TSystemFactsText::DriveTypeOf(mount.fileSystem, false);
        }
        break;
    case 3:
        TSystemFactsText::PrettyNameFromOsRelease(text);
        break;
    case 4:
        TSystemFactsText::UserDirFromText(text, "XDG_DESKTOP_DIR", "/home/fuzz");
        break;
    case 5: {
        std::string version;
        std::string build;
        TSystemFactsText::SplitKernelRelease(text, version, build);
        break;
    }
    case 6: {
        const std::string serial = TSystemFactsText::SerialFromUuid(text);
        if (!serial.empty() && serial.size() != 11) {
            std::abort(); // "XXXX - XXXX"
        }
        break;
    }
    default:
        TSystemFactsText::LanguageDisplayName(text);
    }
    return 0;
}
