/*
 * Folds registry names by a fixed letter rule: Fold decodes each UTF-8 character, maps it through
 * FoldLetter and re-encodes it, and Same and Compare fold both names in full before comparing
 * their bytes.
 */
#include "values/registry_case.h"

#include "values/text_utilities.h"

namespace driftscope {
namespace {

// Latin-1 capitals sit 32 below their lower case (0xD7, the multiplication sign, excepted), as do
// Greek and most Cyrillic; Cyrillic 0x400–0x40F sits 80 below, so 0x401 folds to 0x451.
char32_t FoldLetter(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 32;
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: even upper / odd lower, except the ranges shifted by one.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c % 2 == 1) ? c + 1 : c;
        }
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        if (c == 0x178) {
            return 0xFF;
        }
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return c + 32;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    return c;
}

} // namespace

std::string TRegistryCase::Fold(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const std::size_t length = TTextUtilities::DecodeUtf8(name, i, cp);
        // DecodeUtf8 gives 0 for every ASCII byte too, so ASCII letters fold here; a byte past
        // ASCII that starts no valid sequence is copied as it is.
        if (length == 0) {
            const auto b = static_cast<unsigned char>(name[i]);
            out.push_back(static_cast<char>(b < 0x80 ? FoldLetter(b) : b));
            ++i;
            continue;
        }
        TTextUtilities::AppendUtf8(out, FoldLetter(cp));
        i += length;
    }
    return out;
}

bool TRegistryCase::Same(std::string_view a, std::string_view b) {
    return Compare(a, b) == 0;
}

int TRegistryCase::Compare(std::string_view a, std::string_view b) {
    return Fold(a).compare(Fold(b));
}

} // namespace driftscope
