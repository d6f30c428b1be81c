// Feeds arbitrary bytes to the .reg reader; whatever it imports must export, in either
// format, to a file that imports to the same keys and values (REGEDIT4 may refuse what its
// code page cannot hold, never lose it).
#include "platform/fake/fake_registry.h"
#include "platform/registry_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace driftscope;

namespace {

// The same subkeys and values, all the way down.
bool SameTree(IRegistry& a, IRegistry& b, TRootKey root, const std::string& path) {
    const auto valuesA = a.EnumValues(root, path);
    const auto valuesB = b.EnumValues(root, path);
    const auto keysA = a.EnumKeys(root, path);
    const auto keysB = b.EnumKeys(root, path);
    if (valuesA.value != valuesB.value || keysA.value != keysB.value) {
        return false;
    }
    for (const std::string& key : keysA.value) {
        if (!SameTree(a, b, root, path.empty() ? key : path + "\\" + key)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TRegChange> changes;
    try {
        changes = TRegFile::Parse(TRegFile::DecodeBytes(bytes));
    } catch (const ERegFileError&) {
        return 0;
    }
    TFakeRegistry registry;
    if (!registry.Apply(changes).Ok()) {
        return 0;
    }
    for (const TRootKeyName& named : kRootKeyNames) {
        const TRootKey root = named.root;
        if (registry.EnumKeys(root, "").value.empty() &&
            registry.EnumValues(root, "").value.empty()) {
            continue;
        }
        for (const TRegFileFormat format : {TRegFileFormat::Version5, TRegFileFormat::Regedit4}) {
            const auto text = TRegFile::ExportKey(registry, root, "", format);
            if (!text.Ok()) {
                if (format == TRegFileFormat::Version5) {
                    std::abort();
                }
                continue;
            }
            TFakeRegistry copy;
            if (!copy.Apply(TRegFile::Parse(text.value)).Ok() ||
                !SameTree(registry, copy, root, "")) {
                std::abort();
            }
        }
    }
    return 0;
}
