/*
 * Writes text into markup through a per-byte table that each escaper's constexpr constructor
 * fills. KeptEnd finds the longest run that can go out unchanged. Append copies that run whole,
 * writes the reference or U+FFFD for the byte that stopped it, and repeats. Changes uses KeptEnd
 * alone, so a text that needs nothing costs one scan.
 */
#include "values/markup_escaper.h"

#include "values/text_utilities.h"

namespace driftscope {
namespace {

// U+FFFD as its three UTF-8 bytes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Only code points decoded from multi-byte UTF-8 reach this, so it needs no test for control
// characters; the kind_ table already settles those.
bool IsXmlCharacter(char32_t cp) {
    return !((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF);
}

} // namespace

constinit const TMarkupEscaper TMarkupEscaper::kXmlText{
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\r', "&#13;"}}, false};
constinit const TMarkupEscaper TMarkupEscaper::kXmlAttribute{{{'&', "&amp;"},
                                                              {'<', "&lt;"},
                                                              {'>', "&gt;"},
                                                              {'"', "&quot;"},
                                                              {'\n', "&#10;"},
                                                              {'\r', "&#13;"},
                                                              {'\t', "&#9;"}},
                                                             false};
// Only this escaper passes xmlOnly, so its control characters other than tab, line feed and
// carriage return are replaced and its bytes from 0x80 are checked; the other four copy
// unreferenced controls and high bytes as they are.
constinit const TMarkupEscaper TMarkupEscaper::kDataPacket{{{'<', "&lt;"},
                                                            {'>', "&gt;"},
                                                            {'"', "&quot;"},
                                                            {'&', "&amp;"},
                                                            {'\'', "&apos;"},
                                                            {'\r', "&#013;"},
                                                            {'\n', "&#010;"},
                                                            {'\t', "&#009;"},
                                                            {'\\', "&#092;"}},
                                                           true};
constinit const TMarkupEscaper TMarkupEscaper::kHtml{
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}}, false};
constinit const TMarkupEscaper TMarkupEscaper::kHtmlAnyQuote{
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}}, false};

std::size_t TMarkupEscaper::KeptEnd(std::string_view text, std::size_t i) const {
    while (i < text.size()) {
        const std::uint8_t kind = kind_[static_cast<unsigned char>(text[i])];
        if (kind == kKept) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        // A kReplaced byte gets length 0 and stops the run; a kChecked byte stops it only when it
        // starts no valid UTF-8 or decodes to a character XML refuses.
        const std::size_t length =
            kind == kChecked ? TTextUtilities::DecodeUtf8(text, i, cp) : std::size_t{0};
        if (length == 0 || !IsXmlCharacter(cp)) {
            break;
        }
        i += length;
    }
    return i;
}

void TMarkupEscaper::Append(std::string& out, std::string_view text) const {
    std::size_t i = 0;
    while (true) {
        const std::size_t end = KeptEnd(text, i);
        out.append(text.substr(i, end - i));
        if (end == text.size()) {
            return;
        }
        const auto c = static_cast<unsigned char>(text[end]);
        if (kind_[c] == kReference) {
            out.append(references_[c]);
            i = end + 1;
            continue;
        }
        // A whole character XML cannot carry gives one replacement, a stray byte one each.
        char32_t cp = 0;
        const std::size_t length =
            kind_[c] == kChecked ? TTextUtilities::DecodeUtf8(text, end, cp) : std::size_t{0};
        out.append(kReplacement);
        // For example, the surrogate bytes ED A0 80 decode with length 3 and give one U+FFFD,
        // while a lone 0xFF byte gives one and moves on by one.
        i = end + (length > 0 ? length : 1);
    }
}

bool TMarkupEscaper::Changes(std::string_view text) const {
    // True exactly when some byte stops the first run before the end; an empty text gives false.
    return KeptEnd(text, 0) != text.size();
}

std::string TMarkupEscaper::Escaped(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    Append(out, text);
    return out;
}

} // namespace driftscope
