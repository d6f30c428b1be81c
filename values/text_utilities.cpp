#include "values/text_utilities.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace driftscope {
namespace {

// Decodes one code point at `i`; a malformed byte decodes to itself and advances by one.
char32_t Decode(std::string_view s, std::size_t& i, bool& valid) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    valid = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        valid = false;
        ++i;
        return b0;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        valid = false;
        ++i;
        return b0;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            valid = false;
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// The simple case folding of a code point past ASCII: one character for one, as Unicode's
// CaseFolding.txt gives it (statuses C and S). Where Unicode folds a letter into several
// (the F status: "ß", ligatures), the letter's own lower case stands in, which keeps "ß" and
// folds capital "ẞ" to it. A character past ASCII never folds into ASCII (the Kelvin sign,
// the long s, the capital I with dot stay themselves), so ASCII text folds, compares, hashes
// and sorts byte by byte without looking at its neighbours.
char32_t UnicodeFold(char32_t c) {
    utf8proc_int32_t folded[4];
    int boundClass = 0;
    const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), folded, 4,
                                           UTF8PROC_CASEFOLD, &boundClass);
    const auto f = n == 1  ? folded[0]
                   : n > 1 ? utf8proc_tolower(static_cast<utf8proc_int32_t>(c))
                           : static_cast<utf8proc_int32_t>(c);
    return f < 0x80 ? c : static_cast<char32_t>(f);
}

// The folds of the Basic Multilingual Plane, worked out once: folding runs per cell over
// tables of a million rows.
const std::vector<char32_t>& BmpFolds() {
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> folds(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            folds[c] = c < 0x80 ? ((c >= 'A' && c <= 'Z') ? c + 32 : c) : UnicodeFold(c);
        }
        return folds;
    }();
    return table;
}

char32_t FoldCodePoint(char32_t c) {
    return c < 0x10000 ? BmpFolds()[c] : UnicodeFold(c);
}

// A malformed byte compares as a value past every code point, so it never equals a letter.
constexpr char32_t kMalformed = 0x200000;

// The character at `i` folded, and the bytes it takes: a valid UTF-8 sequence folded, any
// other byte past ASCII as kMalformed plus the byte (FoldCase keeps such a byte as it is).
std::size_t FoldedAt(std::string_view s, std::size_t i, char32_t& unit) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        unit = (b >= 'A' && b <= 'Z') ? b + 32u : b;
        return 1;
    }
    char32_t cp = 0;
    const std::size_t length = TTextUtilities::DecodeUtf8(s, i, cp);
    if (length == 0) {
        unit = kMalformed + b;
        return 1;
    }
    unit = FoldCodePoint(cp);
    return length;
}

// Writes one code point as UTF-8 into `bytes`; the number of bytes.
std::size_t EncodeTo(char32_t cp, std::array<char, 4>& bytes) {
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        return 1;
    }
    const std::size_t count = cp < 0x800 ? 2 : (cp < 0x10000 ? 3 : 4);
    constexpr std::array<unsigned, 5> kLead{0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t k = count - 1; k > 0; --k, cp >>= 6) {
        bytes[k] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    bytes[0] = static_cast<char>(kLead[count] | cp);
    return count;
}

void Encode(std::string& out, char32_t cp) {
    std::array<char, 4> bytes{};
    out.append(bytes.data(), EncodeTo(cp, bytes));
}

// Length of the character at `i` when it may stay as it is in stored text, else 0.
std::size_t StoredLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        const bool control = b0 < 0x20 && b0 != '\t' && b0 != '\n' && b0 != '\r';
        const bool escapeLike = b0 == '\\' && s.substr(i + 1, 2) == "x{";
        return control || escapeLike ? 0 : 1;
    }
    char32_t cp = 0;
    const std::size_t len = TTextUtilities::DecodeUtf8(s, i, cp);
    if (len == 0) {
        return 0;
    }
    const bool forbidden =
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
    return forbidden ? 0 : len;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

void TTextUtilities::AppendFolded(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b));
            ++i;
            continue;
        }
        char32_t unit = 0;
        const std::size_t length = FoldedAt(text, i, unit);
        if (unit >= kMalformed) {
            out.push_back(text[i]);
        } else {
            Encode(out, unit);
        }
        i += length;
    }
}

char32_t TTextUtilities::NextFolded(std::string_view text, std::size_t& i) {
    char32_t unit = 0;
    i += FoldedAt(text, i, unit);
    return unit;
}

std::string TTextUtilities::FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendFolded(out, text);
    return out;
}

bool TTextUtilities::SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

namespace {

constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t Load8(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return v;
}

// Lower-cases eight ASCII bytes at once.
std::uint64_t FoldAscii8(std::uint64_t x) {
    const std::uint64_t heptets = x & kLow7;
    const std::uint64_t aboveZ = heptets + 0x2525252525252525ull; // high bit where > 'Z'
    const std::uint64_t fromA = heptets + 0x3F3F3F3F3F3F3F3Full;  // high bit where >= 'A'
    const std::uint64_t upper = fromA & ~aboveZ & ~x & kHigh;
    return x | (upper >> 2);
}

} // namespace

int TTextUtilities::CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Eight ASCII bytes at a time while both texts have them.
    while (i + 8 <= a.size() && i + 8 <= b.size()) {
        const std::uint64_t wa = Load8(a.data() + i);
        const std::uint64_t wb = Load8(b.data() + i);
        if (((wa | wb) & kHigh) != 0) {
            break;
        }
        if (wa != wb && FoldAscii8(wa) != FoldAscii8(wb)) {
            break; // the byte loop below finds the first difference
        }
        i += 8;
    }
    j = i;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (la != lb) {
                return la < lb ? -1 : 1;
            }
            ++i;
            ++j;
            continue;
        }
        const char32_t fa = NextFolded(a, i);
        const char32_t fb = NextFolded(b, j);
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

std::uint64_t TTextUtilities::HashFoldedInto(std::uint64_t hash, std::string_view text) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            hash = (hash ^ ((b >= 'A' && b <= 'Z') ? b + 32u : b)) * kPrime;
            ++i;
            continue;
        }
        // The bytes FoldCase writes for the character.
        char32_t unit = 0;
        const std::size_t length = FoldedAt(text, i, unit);
        std::array<char, 4> bytes{text[i]};
        const std::size_t count = unit >= kMalformed ? 1 : EncodeTo(unit, bytes);
        for (std::size_t k = 0; k < count; ++k) {
            hash = (hash ^ static_cast<unsigned char>(bytes[k])) * kPrime;
        }
        i += length;
    }
    return hash;
}

std::size_t TTextUtilities::HashFolded(std::string_view text) {
    return static_cast<std::size_t>(HashFoldedInto(kHashSeed, text));
}

std::size_t TTextUtilities::CharCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        bool valid = false;
        Decode(text, i, valid);
        ++count;
    }
    return count;
}

std::string_view TTextUtilities::CutToChars(std::string_view text, std::size_t count) {
    if (text.size() <= count) {
        return text;
    }
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        bool valid = false;
        Decode(text, i, valid);
    }
    return text.substr(0, i);
}

void TTextUtilities::AppendUtf8(std::string& out, char32_t codePoint) {
    Encode(out, codePoint);
}

std::string_view TTextUtilities::Trim(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string> TTextUtilities::Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

TTextUtilities::TTextMatch TTextUtilities::FindText(std::string_view text, std::string_view pattern,
                                                    std::size_t from) {
    for (std::size_t at = from; at <= text.size();) {
        std::size_t i = at;
        std::size_t j = 0;
        bool same = true;
        while (same && j < pattern.size()) {
            same = i < text.size() && NextFolded(text, i) == NextFolded(pattern, j);
        }
        if (same) {
            return {at, i - at};
        }
        if (at == text.size()) {
            break;
        }
        NextFolded(text, at);
    }
    return {std::string_view::npos, 0};
}

std::string TTextUtilities::ReplaceAllText(std::string_view text, std::string_view pattern,
                                           std::string_view replacement) {
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t start = 0;
    for (TTextMatch m = FindText(text, pattern); m.at != std::string_view::npos;
         m = FindText(text, pattern, start)) {
        out.append(text.substr(start, m.at - start));
        out.append(replacement);
        start = m.at + m.length;
    }
    out.append(text.substr(start));
    return out;
}

bool TTextUtilities::NeedsStoring(std::string_view raw) {
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t len = StoredLength(raw, i);
        if (len == 0) {
            return true;
        }
        i += len;
    }
    return false;
}

std::string TTextUtilities::StoredText(std::string_view raw) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t len = StoredLength(raw, i);
        if (len > 0) {
            out.append(raw.substr(i, len));
            i += len;
            continue;
        }
        // A character a file cannot carry goes out byte by byte, as does a malformed byte.
        std::size_t bad = 1;
        const auto b0 = static_cast<unsigned char>(raw[i]);
        if (b0 >= 0xC2 && b0 <= 0xF4) {
            const std::size_t want = b0 <= 0xDF ? 2 : (b0 <= 0xEF ? 3 : 4);
            bool whole = i + want <= raw.size();
            for (std::size_t k = 1; whole && k < want; ++k) {
                whole = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
            }
            bad = whole ? want : 1;
        }
        for (std::size_t k = 0; k < bad; ++k) {
            const auto b = static_cast<unsigned char>(raw[i + k]);
            out.append("\\x{");
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
            out.push_back('}');
        }
        i += bad;
    }
    return out;
}

std::string TTextUtilities::RawText(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored.substr(i, 3) == "\\x{" && i + 5 < stored.size() && stored[i + 5] == '}') {
            const int high = HexDigit(stored[i + 3]);
            const int low = HexDigit(stored[i + 4]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 5;
                continue;
            }
        }
        out.push_back(stored[i]);
    }
    return out;
}

std::size_t TTextUtilities::DecodeUtf8(std::string_view s, std::size_t i, char32_t& codePoint) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) {
        return 0; // overlong
    }
    codePoint = cp;
    return len;
}

} // namespace driftscope
