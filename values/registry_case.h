#pragma once

#include <string>
#include <string_view>

namespace driftscope {

// How the registry store tells key and value names apart: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters lower-cased one for one, every other character as it is. The
// Linux store keeps each name folded by this rule in its files (one key per folded name), so
// the rule cannot grow without losing keys stored under it; and it joins only letters that
// Windows joins as well, so a name the store takes is one the Windows registry takes.
class TRegistryCase {
public:
    static std::string Fold(std::string_view name);
    static bool Same(std::string_view a, std::string_view b);
    // <0, 0, >0 like strcmp, on the folded names (the order the store lists keys in).
    static int Compare(std::string_view a, std::string_view b);
};

} // namespace driftscope
