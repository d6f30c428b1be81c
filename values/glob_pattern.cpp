#include "values/glob_pattern.h"

#include "values/text_utilities.h"

namespace driftscope {

bool TGlobPattern::Matches(std::string_view pattern, std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    // After the last "*" seen: where the pattern goes on, and where its run in the text ends.
    std::size_t afterStar = kNone;
    std::size_t runEnd = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            afterStar = ++p;
            runEnd = t;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t nextP = p;
            std::size_t nextT = t;
            const bool any = pattern[p] == '?';
            const char32_t wanted = TTextUtilities::NextFolded(pattern, nextP);
            if (TTextUtilities::NextFolded(text, nextT) == wanted || any) {
                p = nextP;
                t = nextT;
                continue;
            }
        }
        if (afterStar == kNone) {
            return false;
        }
        // The last "*" takes one more character, and the rest is tried again after it.
        TTextUtilities::NextFolded(text, runEnd);
        t = runEnd;
        p = afterStar;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace driftscope
