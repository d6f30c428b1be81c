#include "values/markup_escaper.h"

#include "values/text_utilities.h"

namespace driftscope {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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

void TMarkupEscaper::Append(std::string& out, std::string_view text) const {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::uint8_t kind = kind_[c];
        if (kind == kKept) {
            ++i;
            continue;
        }
        std::size_t length = 1;
        if (kind == kChecked) {
            // A whole character XML cannot carry gives one replacement, a stray byte one each.
            char32_t cp = 0;
            length = TTextUtilities::DecodeUtf8(text, i, cp);
            if (length > 0 && IsXmlCharacter(cp)) {
                i += length;
                continue;
            }
            length = length > 0 ? length : 1;
        }
        out.append(text.substr(start, i - start));
        out.append(kind == kReference ? references_[c] : kReplacement);
        i += length;
        start = i;
    }
    out.append(text.substr(start));
}

std::string TMarkupEscaper::Escaped(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    Append(out, text);
    return out;
}

} // namespace driftscope
