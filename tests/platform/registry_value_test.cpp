#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace driftscope;

namespace {

// UTF-16LE bytes of the units with the terminating zero, as a stored string.
std::vector<std::uint8_t> Stored(const std::u16string& units) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t u : units + u'\0') {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

} // namespace

TEST(RegValue, TextOfAnyBytesIsStoredAsItIsAndReadsBackTheSame) {
    struct Case {
        std::string text;
        std::u16string units;
    };
    const Case cases[] = {
        {"valid \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", u"valid \u00E4\u20AC\U0001F600"},
        // A byte that begins no valid sequence is kept; the bytes after it are not swallowed.
        {"a\xFF"
         "bcdef",
         u"a\xDCFF"
         u"bcdef"},
        {"a\xC3"
         "bcdef",
         u"a\xDCC3"
         u"bcdef"},
        {"cut \xE2\x82", u"cut \xDCE2\xDC82"},
        {"lone \x80", u"lone \xDC80"},
        {"overlong \xC0\xAF", u"overlong \xDCC0\xDCAF"},
        {"surrogate \xED\xB2\x80", u"surrogate \xDCED\xDCB2\xDC80"},
        {"beyond \xF4\x90\x80\x80", u"beyond \xDCF4\xDC90\xDC80\xDC80"},
        {"latin \xE9t\xE9", u"latin \xDCE9t\xDCE9"},
    };
    for (const Case& c : cases) {
        const TRegValue v = TRegValue::FromString("v", c.text);
        EXPECT_EQ(v.data, Stored(c.units)) << c.text;
        EXPECT_EQ(v.AsString(), c.text);
        const TRegValue multi = TRegValue::FromMultiString("m", {c.text, "x"});
        EXPECT_EQ(multi.AsMultiString(), (std::vector<std::string>{c.text, "x"})) << c.text;
    }
}

TEST(RegValue, DataAnotherProgramWroteReadsAsItsText) {
    struct Case {
        std::u16string units;
        std::string text;
    };
    const Case cases[] = {
        {u"x\xDCFF", "x\xFF"}, // a kept byte, written back as the same unit
        {u"x\xD83D\xDE00", "x\xF0\x9F\x98\x80"},
        {u"x\xDC7F", "x\xEF\xBF\xBD"}, // other lone surrogates stand for no byte
        {u"x\xD800y", "x\xEF\xBF\xBDy"},
    };
    for (const Case& c : cases) {
        const TRegValue v{"v", TRegKind::String, Stored(c.units)};
        EXPECT_EQ(v.AsString(), c.text);
    }
    const TRegValue kept{"v", TRegKind::String, Stored(u"x\xDCFF")};
    EXPECT_EQ(TRegValue::FromString("v", kept.AsString()), kept);
}
