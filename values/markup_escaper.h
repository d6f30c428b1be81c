#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace driftscope {

// Writes text into XML or HTML: each character the markup gives a meaning to is written as
// a reference. One escaper per kind of place, each made once here; they differ on purpose,
// and every file the program writes keeps the form it has always had.
class TMarkupEscaper {
public:
    struct TReference {
        char character;
        std::string_view text;
    };

    // `xmlOnly`: control characters without a reference, bytes that are not valid UTF-8 and
    // characters XML cannot carry are written as U+FFFD, so a reader takes the file whole.
    constexpr TMarkupEscaper(std::initializer_list<TReference> references, bool xmlOnly) {
        for (unsigned c = 0; c < 0x20; ++c) {
            kind_[c] = xmlOnly ? kReplaced : kKept;
        }
        for (unsigned c = 0x80; c < 0x100; ++c) {
            kind_[c] = xmlOnly ? kChecked : kKept;
        }
        for (const TReference& r : references) {
            const auto c = static_cast<unsigned char>(r.character);
            kind_[c] = kReference;
            references_[c] = r.text;
        }
    }

    // Appends the escaped text; runs that need nothing are copied whole.
    void Append(std::string& out, std::string_view text) const;
    std::string Escaped(std::string_view text) const;
    // Whether Append would write anything but the text itself.
    bool Changes(std::string_view text) const;

    // Element content of XML: "&", "<", ">", and a carriage return as "&#13;" (a plain one
    // reads back as a line feed).
    static const TMarkupEscaper kXmlText;
    // XML attribute values in double quotes: kXmlText, the quote, and tab and line feed as
    // references, which a reader would otherwise turn into blanks.
    static const TMarkupEscaper kXmlAttribute;
    // Attribute values of the data packet: the five named references, tab, line feeds and
    // the backslash as three-digit references, and only what XML can carry (see xmlOnly).
    static const TMarkupEscaper kDataPacket;
    // HTML text and double-quoted attribute values: "&", "<", ">" and the quote. HTML
    // differs from XML in needing no more: line breaks and tabs are blanks to it anyway.
    static const TMarkupEscaper kHtml;
    // HTML for any place of a page, attribute values in apostrophes as well: kHtml and the
    // apostrophe, as "&#39;" (HTML 4 knows no "&apos;").
    static const TMarkupEscaper kHtmlAnyQuote;

private:
    enum : std::uint8_t { kKept, kReference, kReplaced, kChecked };

    // Where the run from `i` that goes out as it is ends.
    std::size_t KeptEnd(std::string_view text, std::size_t i) const;

    std::array<std::uint8_t, 256> kind_{};
    std::array<std::string_view, 128> references_{};
};

} // namespace driftscope
