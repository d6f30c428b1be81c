/*
 * Checks the five TMarkupEscaper instances, each escaping a different set of characters for its
 * readers, and that Escaped, Changes and Append agree on every input.
 */
#include "values/markup_escaper.h"

#include <gtest/gtest.h>

#include <string>

using driftscope::TMarkupEscaper;

TEST(MarkupEscaper, EachPlaceEscapesWhatItsReadersNeed) {
    struct Case {
        const TMarkupEscaper* escaper;
        const char* name;
        std::string text;
        std::string escaped;
    };
    const std::string mixed = "a&b<c>d\"e'f\r\n\tg\\";
    // Only the packet form writes numeric references with three decimal digits and also escapes
    // the apostrophe and the backslash; attributes escape tab, LF and CR, XML text only CR, and
    // HTML none of them.
    const Case cases[] = {
        {&TMarkupEscaper::kXmlText, "xml text", mixed, "a&amp;b&lt;c&gt;d\"e'f&#13;\n\tg\\"},
        {&TMarkupEscaper::kXmlAttribute, "xml attribute", mixed,
         "a&amp;b&lt;c&gt;d&quot;e'f&#13;&#10;&#9;g\\"},
        {&TMarkupEscaper::kDataPacket, "packet", mixed,
         "a&amp;b&lt;c&gt;d&quot;e&apos;f&#013;&#010;&#009;g&#092;"},
        {&TMarkupEscaper::kHtml, "html", mixed, "a&amp;b&lt;c&gt;d&quot;e'f\r\n\tg\\"},
        {&TMarkupEscaper::kHtmlAnyQuote, "html any quote", mixed,
         "a&amp;b&lt;c&gt;d&quot;e&#39;f\r\n\tg\\"},
        // Only the packet keeps to what XML can carry: control characters, stray bytes and
        // non-characters become U+FFFD, a whole character once.
        {&TMarkupEscaper::kDataPacket, "packet", "bell\x07|cut \xC3|\xED\xA0\x80|\xEF\xBF\xBE",
         "bell\xEF\xBF\xBD|cut \xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD"},
        {&TMarkupEscaper::kHtml, "html", "bell\x07|cut \xC3", "bell\x07|cut \xC3"},
        {&TMarkupEscaper::kDataPacket, "packet", "Zürich 𐐀 \xEF\xBF\xBD", "Zürich 𐐀 \xEF\xBF\xBD"},
        {&TMarkupEscaper::kXmlText, "xml text", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.escaper->Escaped(c.text), c.escaped) << c.name << ": " << c.text;
        // Changes must be true exactly when escaping would alter the text.
        EXPECT_EQ(c.escaper->Changes(c.text), c.text != c.escaped) << c.name << ": " << c.text;
        // Append adds to the end and leaves what the string already holds.
        std::string out = "<kept>";
        c.escaper->Append(out, c.text);
        EXPECT_EQ(out, "<kept>" + c.escaped) << c.name << ": " << c.text;
    }
}
