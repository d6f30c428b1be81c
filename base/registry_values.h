#pragma once

#include "base/options.h"
#include "model/item.h"

#include <array>
#include <string>
#include <string_view>

namespace driftscope {

// The run keys, in the order the Run collector and the backups visit them.
inline constexpr std::array<const char*, 5> kRunKeyNames{"Run", "RunOnce", "RunOnceEx",
                                                         "RunServices", "RunServicesOnce"};

// Settings and registry values read and written one at a time: missing keys and values give
// the default; failed writes go to the error handler. Root-key names and registry paths.
class TRegistryValues {
public:
    // Registry values under a root and key: missing keys and values give the default;
    // failed writes go to the error handler.
    static bool ReadBoolValue(TRootKey root, std::string_view key, bool defaultValue,
                              std::string_view name);
    static void WriteBoolValue(TRootKey root, std::string_view key, bool value,
                               std::string_view name);
    static int ReadIntegerValue(TRootKey root, std::string_view key, int defaultValue,
                                std::string_view name);
    static void WriteIntegerValue(TRootKey root, std::string_view key, int value,
                                  std::string_view name);
    // An empty value name deletes the key with everything below it.
    static bool DeleteRegistryEntry(TRootKey root, std::string_view key, std::string_view name);
    // The root of the first root name the text contains (any case); HKEY_CURRENT_USER when
    // it contains none.
    static TRootKey RootKeyFromText(std::string_view text);
    static bool IsRootKeyName(std::string_view text);
    static std::string RootKeyNames();
    // "x HKEY_USERS\S-1\Software" -> "HKEY_USERS", "S-1\Software"; both empty without "HKEY_".
    static void SplitRegistryPath(std::string_view text, std::string& rootName,
                                  std::string& subPath);
    static void SaveFont(TRootKey root, std::string_view key, const TFont& font,
                         std::string_view name);
    static TFont LoadFont(TRootKey root, std::string_view key, std::string_view name);
};

} // namespace driftscope
