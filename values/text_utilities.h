#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Case-insensitive text handling shared by the catalogue, the tables and the comparison.
// Folding is Unicode's simple case folding of UTF-8 (one character for one, from utf8proc),
// so it is the same on every platform and in every locale: "ẞ" folds to "ß" (never to
// "ss"), final "ς" to "σ"; a character past ASCII never folds into ASCII. Texts are not
// normalised: names written with different code points stay different names, as they are
// to the file systems and the registry. The registry store keeps its own rule
// (TRegistryCase).
class TTextUtilities {
public:
    static std::string FoldCase(std::string_view text);
    static void AppendFolded(std::string& out, std::string_view text);
    // The folded character at `i`, moving `i` past it; a byte that does not start valid
    // UTF-8 comes back as a value past every code point.
    static char32_t NextFolded(std::string_view text, std::size_t& i);
    static bool SameText(std::string_view a, std::string_view b);
    // <0, 0, >0 like strcmp, on the folded texts.
    static int CompareText(std::string_view a, std::string_view b);
    // Texts that are the same text hash the same.
    static std::size_t HashFolded(std::string_view text);
    // Continues an FNV-1a hash over the folded text, without allocating.
    static std::uint64_t HashFoldedInto(std::uint64_t hash, std::string_view text);
    static constexpr std::uint64_t kHashSeed = 14695981039346656037ull;

    // A place in a text: position and length in bytes; `at` is npos for none.
    struct TTextMatch {
        std::size_t at;
        std::size_t length;
    };
    // Where `pattern` first stands in the text at or after `from` (a character boundary),
    // without regard to case. Folding may change a character's byte length, so the match is
    // told in the text's own bytes.
    static TTextMatch FindText(std::string_view text, std::string_view pattern,
                               std::size_t from = 0);

    // Number of code points (a malformed byte counts as one).
    static std::size_t CharCount(std::string_view text);
    // The first `count` code points of the text.
    static std::string_view CutToChars(std::string_view text, std::size_t count);

    // The one form collected text is kept in (tables, baseline files, comparison): every
    // byte that is not part of valid UTF-8, and every character a data file cannot carry
    // (control characters but tab, line feed and carriage return; U+FFFE, U+FFFF), is
    // written "\x{HH}"; a backslash followed by "x{" is written "\x{5C}", so the form is
    // visible, reversible and keeps different texts different. Valid text without "\x{"
    // stays as it is.
    static std::string StoredText(std::string_view raw);
    // Whether StoredText would change the text.
    static bool NeedsStoring(std::string_view raw);
    // The text StoredText was made from.
    static std::string RawText(std::string_view stored);

    static std::string_view Trim(std::string_view text);
    // Appends one code point as UTF-8.
    static void AppendUtf8(std::string& out, char32_t codePoint);
    // The length of the multi-byte UTF-8 sequence at `i` with its code point, or 0 when none
    // starts there (a lone or cut sequence, an overlong form). Surrogates and code points past
    // U+10FFFF come back for the caller to judge.
    static std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& codePoint);
    static std::vector<std::string> Split(std::string_view text, char separator);
    // Replaces every occurrence of `pattern`, compared without regard to case.
    static std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                                      std::string_view replacement);
};

} // namespace driftscope
