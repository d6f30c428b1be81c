/*
 * Checks TPercentEncoding, which writes each byte outside a part's kept set as "%" and two
 * uppercase hex digits, taking UTF-8 characters byte by byte.
 */
#include "values/percent_encoding.h"

#include <gtest/gtest.h>

using driftscope::TPercentEncoding;
using driftscope::TUrlPart;

TEST(PercentEncoding, EachPartKeepsItsOwnCharacters) {
    struct Case {
        TUrlPart part;
        const char* text;
        const char* encoded;
    };
    // A segment keeps only letters, digits and "-_.~"; a path also keeps "/", and a file path also
    // keeps ":" but still escapes "\" and "?".
    const Case cases[] = {
        {TUrlPart::Segment, "az-AZ_09.~", "az-AZ_09.~"},
        {TUrlPart::Segment, "a b/c?d#e%f&g:h", "a%20b%2Fc%3Fd%23e%25f%26g%3Ah"},
        {TUrlPart::Segment, "Zürich", "Z%C3%BCrich"},
        {TUrlPart::Path, "/home/My Files/a:b#1", "/home/My%20Files/a%3Ab%231"},
        {TUrlPart::FilePath, "C:/Program Files/a:b", "C:/Program%20Files/a:b"},
        {TUrlPart::FilePath, "C:\\x?", "C:%5Cx%3F"},
        {TUrlPart::Path, "\x01\xFF", "%01%FF"},
        {TUrlPart::Segment, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPercentEncoding::Encoded(c.text, c.part), c.encoded) << c.text;
        std::string out = "x=";
        TPercentEncoding::Append(out, c.text, c.part);
        EXPECT_EQ(out, std::string("x=") + c.encoded) << c.text;
    }
}
