#pragma once

#include <string_view>

namespace driftscope {

// Wildcard patterns as file masks write them: "*" stands for any run of characters (none
// as well), "?" for exactly one character; every other character stands for itself without
// regard to case (TTextUtilities::FoldCase).
class TGlobPattern {
public:
    static bool Matches(std::string_view pattern, std::string_view text);
};

} // namespace driftscope
