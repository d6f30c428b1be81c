/*
 * Reads and writes single registry values through the installed registry service. Each read gives
 * the caller's default when the registry, key or value is missing, or when an exception occurs.
 * Booleans are stored as the integers 1 and 0, and fonts as binary font records. Exceptions from
 * reads, writes and font calls go to TExceptionHandler instead of reaching the caller. It also
 * matches, lists and splits root-key names using the kRootKeyNames table.
 */
#include "base/registry_values.h"

#include "base/exception_handler.h"
#include "base/services.h"
#include "platform/registry_key.h"
#include "values/text_utilities.h"

namespace driftscope {
namespace {

// Without an installed registry, reads give their default and writes do nothing. Reads pass false
// for create, writes true.
std::optional<TRegistryKey> OpenKey(TRootKey root, std::string_view key, bool create) {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return std::nullopt;
    }
    return TRegistryKey::Open(*registry, root, std::string(key), create);
}

} // namespace

bool TRegistryValues::ReadBoolValue(TRootKey root, std::string_view key, bool defaultValue,
                                    std::string_view name) {
    // Any nonzero stored integer reads as true.
    return ReadIntegerValue(root, key, defaultValue ? 1 : 0, name) != 0;
}

void TRegistryValues::WriteBoolValue(TRootKey root, std::string_view key, bool value,
                                     std::string_view name) {
    WriteIntegerValue(root, key, value ? 1 : 0, name);
}

int TRegistryValues::ReadIntegerValue(TRootKey root, std::string_view key, int defaultValue,
                                      std::string_view name) {
    try {
        const auto k = OpenKey(root, key, false);
        // A missing key or value gives the default without reporting an error.
        if (!k || !k->ValueExists(name)) {
            return defaultValue;
        }
        return k->ReadInteger(name);
    } catch (...) {
        // The failure is reported and the default is still returned.
        TExceptionHandler::HandleCurrent();
        return defaultValue;
    }
}

void TRegistryValues::WriteIntegerValue(TRootKey root, std::string_view key, int value,
                                        std::string_view name) {
    try {
        if (auto k = OpenKey(root, key, true)) {
            k->WriteInteger(name, value);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

bool TRegistryValues::DeleteRegistryEntry(TRootKey root, std::string_view key,
                                          std::string_view name) {
    // Unlike the other calls, a delete reports failure through its result instead of the error
    // handler.
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return false;
    }
    if (name.empty()) {
        return registry->DeleteKey(root, key).Ok();
    }
    return registry->DeleteValue(root, key, name).Ok();
}

TRootKey TRegistryValues::RootKeyFromText(std::string_view text) {
    const std::string folded = TTextUtilities::FoldCase(text);
    // A substring test, so the first name in table order that appears anywhere in the text wins.
    for (const TRootKeyName& r : kRootKeyNames) {
        if (folded.find(TTextUtilities::FoldCase(r.name)) != std::string::npos) {
            return r.root;
        }
    }
    return TRootKey::CurrentUser;
}

bool TRegistryValues::IsRootKeyName(std::string_view text) {
    for (const TRootKeyName& r : kRootKeyNames) {
        // The whole text must match a name, unlike the substring test in RootKeyFromText.
        if (TTextUtilities::SameText(text, r.name)) {
            return true;
        }
    }
    return false;
}

std::string TRegistryValues::RootKeyNames() {
    std::string names;
    for (const TRootKeyName& r : kRootKeyNames) {
        // Names are joined by CR LF, with no separator after the last one.
        names.append(names.empty() ? "" : "\r\n").append(r.name);
    }
    return names;
}

void TRegistryValues::SplitRegistryPath(std::string_view text, std::string& rootName,
                                        std::string& subPath) {
    rootName.clear();
    subPath.clear();
    // The search is case-sensitive, and any text before "HKEY_" is dropped.
    const std::size_t start = text.find("HKEY_");
    if (TTextUtilities::Trim(text).empty() || start == std::string_view::npos) {
        return;
    }
    const std::string_view rest = text.substr(start);
    const std::size_t slash = rest.find('\\');
    rootName = std::string(rest.substr(0, slash));
    // With no backslash, the whole rest is the root name: "HKEY_LOCAL_MACHINE" gives an empty
    // subPath.
    if (slash != std::string_view::npos) {
        subPath = std::string(rest.substr(slash + 1));
    }
}

void TRegistryValues::SaveFont(TRootKey root, std::string_view key, const TFont& font,
                               std::string_view name) {
    try {
        if (auto k = OpenKey(root, key, true)) {
            k->WriteBinary(name, font.ToRecord());
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

TFont TRegistryValues::LoadFont(TRootKey root, std::string_view key, std::string_view name) {
    try {
        // A value of any other size is ignored, and the default font is returned.
        if (const auto k = OpenKey(root, key, false)) {
            const auto value = k->Read(name);
            if (value && value->data.size() == TFont::kRecordSize) {
                return TFont::FromRecord(value->data);
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return TFont{};
}

} // namespace driftscope
