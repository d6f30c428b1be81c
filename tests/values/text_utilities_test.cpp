#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <cctype>

using driftscope::TTextUtilities;

TEST(TextUtilities, FoldsLettersOfTheCommonScripts) {
    struct Case {
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"PROCESSES", "processes"}, {"ÄÖÜ ÉÈ", "äöü éè"},
        {"ŁÓDŹ", "łódź"},           {"ΣΩ", "σω"},
        {"МОСКВА Ё", "москва ё"},   {"C:\\Program Files", "c:\\program files"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTextUtilities::FoldCase(c.upper), c.lower) << c.upper;
        EXPECT_TRUE(TTextUtilities::SameText(c.upper, c.lower)) << c.upper;
        EXPECT_EQ(TTextUtilities::HashFolded(c.upper), TTextUtilities::HashFolded(c.lower));
    }
    EXPECT_FALSE(TTextUtilities::SameText("abc", "abd"));
    // Long texts are compared eight bytes at a time; every position and both cases count.
    const std::string base = "/usr/lib/x86_64-linux-gnu/library@[`{.so";
    for (std::size_t i = 0; i < base.size(); ++i) {
        std::string upper = base;
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
        EXPECT_EQ(TTextUtilities::CompareText(base, upper), 0) << i;
        std::string other = base;
        other[i] = static_cast<char>(other[i] + 1);
        EXPECT_NE(TTextUtilities::CompareText(base, other), 0) << i;
        EXPECT_EQ(TTextUtilities::CompareText(base, other) < 0,
                  TTextUtilities::FoldCase(base) < TTextUtilities::FoldCase(other))
            << i;
    }
    EXPECT_LT(TTextUtilities::CompareText("abcdefgh", "abcdefghi"), 0);
    EXPECT_LT(TTextUtilities::CompareText("Apple", "banana"), 0);
    EXPECT_GT(TTextUtilities::CompareText("apple2", "APPLE"), 0);
}

TEST(TextUtilities, MalformedBytesAreKeptNotLost) {
    const std::string bad = "A\xff\xc3";
    EXPECT_EQ(TTextUtilities::FoldCase(bad), "a\xff\xc3");
    EXPECT_EQ(TTextUtilities::CharCount(bad), 3u);
}

TEST(TextUtilities, CutsAtCharacterBoundaries) {
    EXPECT_EQ(TTextUtilities::CutToChars("äöü", 2), "äö");
    EXPECT_EQ(TTextUtilities::CutToChars("abc", 5), "abc");
    EXPECT_EQ(TTextUtilities::CharCount("Größe"), 5u);
}

TEST(TextUtilities, ReplacesWithoutRegardToCase) {
    EXPECT_EQ(TTextUtilities::ReplaceAllText("Run_Old_run_1.XML", "run_", ""), "Old_1.XML");
    EXPECT_EQ(TTextUtilities::ReplaceAllText("a.xml.XML", ".xml", ""), "a");
}

TEST(TextUtilities, StoredTextIsVisibleReversibleAndKeepsTextsApart) {
    struct Case {
        std::string raw;
        std::string stored;
    };
    const Case cases[] = {
        {"plain C:\\Windows\\x86 é", "plain C:\\Windows\\x86 é"}, // valid text stays
        {"caf\xE9", "caf\\x{E9}"},                                // Latin-1
        {"caf\\x{E9}", "caf\\x{5C}x{E9}"},       // the escape itself, written by hand
        {"bell\x07 tab\t", "bell\\x{07} tab\t"}, // tab, LF and CR stay
        {"cut \xC3", "cut \\x{C3}"},
        {"nonchar \xEF\xBF\xBE", "nonchar \\x{EF}\\x{BF}\\x{BE}"},
        {"overlong \xC0\xAF", "overlong \\x{C0}\\x{AF}"},
        {"surrogate \xED\xA0\x80", "surrogate \\x{ED}\\x{A0}\\x{80}"},
        {"end \\x{", "end \\x{5C}x{"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTextUtilities::StoredText(c.raw), c.stored) << c.raw;
        EXPECT_EQ(TTextUtilities::NeedsStoring(c.raw), c.raw != c.stored) << c.raw;
        EXPECT_EQ(TTextUtilities::RawText(c.stored), c.raw) << c.stored;
    }
    // Every pair of different texts stays different.
    for (const Case& a : cases) {
        for (const Case& b : cases) {
            if (a.raw != b.raw) {
                EXPECT_NE(TTextUtilities::StoredText(a.raw), TTextUtilities::StoredText(b.raw));
            }
        }
    }
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(TTextUtilities::RawText(TTextUtilities::StoredText(everyByte)), everyByte);
}
