/*
 * Checks the case handling of TTextUtilities on UTF-8 text: FoldCase maps each character to one
 * folded character, and SameText, HashFolded, CompareText, FindText and ReplaceAllText must agree
 * with that fold. CompareText must order as the bytes of the folded texts do, which needs every
 * character past ASCII to fold to a character past ASCII. Malformed bytes pass through, each
 * counted as one character. StoredText turns bytes that are not valid text into \x{HH} escapes
 * that RawText reverses.
 */
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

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
        // Texts that compare equal must hash alike, or hash lookups would miss case variants.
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
        // Raising a byte by one never yields its case partner, which is 32 away, so the texts must
        // differ.
        other[i] = static_cast<char>(other[i] + 1);
        EXPECT_NE(TTextUtilities::CompareText(base, other), 0) << i;
        EXPECT_EQ(TTextUtilities::CompareText(base, other) < 0,
                  TTextUtilities::FoldCase(base) < TTextUtilities::FoldCase(other))
            << i;
    }
    // A proper prefix sorts first.
    EXPECT_LT(TTextUtilities::CompareText("abcdefgh", "abcdefghi"), 0);
    EXPECT_LT(TTextUtilities::CompareText("Apple", "banana"), 0);
    // Case is ignored before length decides: "apple" equals "APPLE", so the longer text is
    // greater.
    EXPECT_GT(TTextUtilities::CompareText("apple2", "APPLE"), 0);
}

TEST(TextUtilities, FoldsEveryScriptOneCharacterForOne) {
    struct Case {
        const char* text;
        const char* folded;
    };
    // Folding may change the byte length, as "Ⱥ" shows, but always maps one character to one;
    // letters whose fold would land in ASCII keep their own form.
    const Case cases[] = {
        {"ΣΑΣ Ϊ", "σασ ϊ"},     // Greek
        {"ς", "σ"},             // final sigma is sigma
        {"ЖЁЇ Ҙ Ӂ", "жёї ҙ ӂ"}, // Cyrillic, its extensions as well
        {"ႠႡ", "ⴀⴁ"},           // Georgian Asomtavruli
        {"ᲐᲑ", "აბ"},       // Georgian Mtavruli
        {"ԱԲ", "աբ"},           // Armenian
        {"Ǆ ǅ", "ǆ ǆ"},         // title case as well
        {"Ⱥ", "ⱥ"},             // folds to a longer UTF-8 form
        {"ẞ", "ß"},             // capital sharp s
        {"ß", "ß"},             // one letter for one: never "ss"
        {"𐐀𐐁", "𐐨𐐩"},           // Deseret, past the Basic Multilingual Plane
        {"ꭰ", "Ꭰ"},           // Cherokee folds to its capitals
        {"\u212A \u017F \u0130", "\u212A \u017F \u0130"}, // never into ASCII
        {"ﬀ ı", "ﬀ ı"},                                   // no simple folding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTextUtilities::FoldCase(c.text), c.folded) << c.text;
        EXPECT_TRUE(TTextUtilities::SameText(c.text, c.folded)) << c.text;
        EXPECT_EQ(TTextUtilities::HashFolded(c.text), TTextUtilities::HashFolded(c.folded))
            << c.text;
        std::string appended = "X";
        // AppendFolded must give what FoldCase gives, placed after what the string already holds.
        TTextUtilities::AppendFolded(appended, c.text);
        EXPECT_EQ(appended, std::string("X") + c.folded) << c.text;
    }
}

TEST(TextUtilities, KeepsDifferentNamesApart) {
    struct Case {
        const char* a;
        const char* b;
    };
    // Each pair differs under simple folding: no multi-character folds, no normalisation, and a
    // lone Latin-1 byte is not read as its character.
    const Case cases[] = {
        {"Straße", "STRASSE"}, {"\u212A", "k"},  {"\u017F", "s"},
        {"\u0130", "i"},       {"ı", "i"},       {"é", "e\u0301"}, // not normalised
        {"caf\xE9", "café"},   {"\xC3", "\xE3"}, {"Ⴀ", "ⴁ"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(TTextUtilities::SameText(c.a, c.b)) << c.a;
        EXPECT_NE(TTextUtilities::FoldCase(c.a), TTextUtilities::FoldCase(c.b)) << c.a;
        // For unequal texts, swapping the arguments flips the sign.
        EXPECT_EQ(TTextUtilities::CompareText(c.a, c.b), -TTextUtilities::CompareText(c.b, c.a));
    }
}

TEST(TextUtilities, OrderIsTheByteOrderOfTheFoldedTexts) {
    // A folder walk orders by folded bytes and the comparison merges by CompareText; the
    // tables' sort keys put every character past ASCII after all of ASCII.
    const std::vector<std::string> texts = {
        "",  "a", "B", "z", "~",      "é", "É",   "ⱥ",          "Ⱥ",           "ẞ",
        "ß", "ς", "Σ", "𐐀", "\u212A", "Ꭰ", "ꭰ", "abcdefghij", "ABCDEFGHIJé", "abcdefghÈ"};
    // Every pair in both orders, including each text against itself.
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int order = TTextUtilities::CompareText(a, b);
            const int bytes = TTextUtilities::FoldCase(a).compare(TTextUtilities::FoldCase(b));
            EXPECT_EQ(order < 0, bytes < 0) << a << " " << b;
            EXPECT_EQ(order == 0, bytes == 0) << a << " " << b;
        }
    }
    // Every code point past ASCII except surrogates, which have no valid UTF-8 form; ASSERT stops
    // at the first failure instead of repeating it for the rest.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string text;
        TTextUtilities::AppendUtf8(text, c);
        const std::string folded = TTextUtilities::FoldCase(text);
        // A fold into ASCII would break the agreement between the tables' order, which puts the
        // character after all of ASCII, and the folded byte order.
        ASSERT_GE(static_cast<unsigned char>(folded.front()), 0x80u)
            << static_cast<std::uint32_t>(c);
    }
}

TEST(TextUtilities, FindsTextWithoutRegardToCaseInItsOwnBytes) {
    constexpr std::size_t kNone = std::string_view::npos;
    struct Case {
        const char* text;
        const char* pattern;
        std::size_t from;
        std::size_t at;
        std::size_t length;
    };
    // The match is reported in the bytes of the searched text, so its length can differ from the
    // pattern's: "Ⱥb" is three bytes though "ⱥB" is four. Starting at byte 1, inside the first
    // "Ⱥ", finds the second one at byte 3.
    const Case cases[] = {
        {"x$$SEARCH$$y", "$$search$$", 0, 1, 10},
        {"xȺb", "ⱥB", 0, 1, 3},      // "Ⱥ" is two bytes, its fold three
        {"ẞ!", "ß", 0, 0, 3},        // and the other way round
        {"ȺaȺa", "ⱥA", 1, 3, 3},     // from a later place
        {"abc", "", 2, 2, 0},        // the empty text stands everywhere
        {"abc", "bcd", 0, kNone, 0}, // cut off at the end
        {"abc", "x", 0, kNone, 0},
        {"Straße", "SS", 0, kNone, 0},
    };
    for (const Case& c : cases) {
        const auto m = TTextUtilities::FindText(c.text, c.pattern, c.from);
        EXPECT_EQ(m.at, c.at) << c.text << " " << c.pattern;
        // A length is checked only when something was found.
        if (c.at != kNone) {
            EXPECT_EQ(m.length, c.length) << c.text << " " << c.pattern;
        }
    }
}

TEST(TextUtilities, MalformedBytesAreKeptNotLost) {
    const std::string bad = "A\xff\xc3";
    // Bytes that are not valid UTF-8 are copied unchanged, and each counts as one character.
    EXPECT_EQ(TTextUtilities::FoldCase(bad), "a\xff\xc3");
    EXPECT_EQ(TTextUtilities::CharCount(bad), 3u);
}

TEST(TextUtilities, CutsAtCharacterBoundaries) {
    // The count is in characters, and a count past the end returns the whole text.
    EXPECT_EQ(TTextUtilities::CutToChars("äöü", 2), "äö");
    EXPECT_EQ(TTextUtilities::CutToChars("abc", 5), "abc");
    EXPECT_EQ(TTextUtilities::CharCount("Größe"), 5u);
}

TEST(TextUtilities, ReplacesWithoutRegardToCase) {
    // Each occurrence in any case mix is replaced, and "Ⱥb" matches "ⱥb" even though their byte
    // lengths differ.
    EXPECT_EQ(TTextUtilities::ReplaceAllText("Run_Old_run_1.XML", "run_", ""), "Old_1.XML");
    EXPECT_EQ(TTextUtilities::ReplaceAllText("a.xml.XML", ".xml", ""), "a");
    EXPECT_EQ(TTextUtilities::ReplaceAllText("ȺbȺB|", "ⱥb", "-"), "--|");
}

TEST(TextUtilities, StoredTextIsVisibleReversibleAndKeepsTextsApart) {
    struct Case {
        std::string raw;
        std::string stored;
    };
    // A backslash before "x{" is itself written as \x{5C}, so a hand-written escape reads back as
    // written; tab, LF, CR and valid characters stay, while stray, overlong, surrogate and
    // non-character bytes are escaped one byte at a time.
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
        // NeedsStoring must be true exactly when StoredText changes the text.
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
    // All 256 byte values in one text must survive storing and reading back.
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(TTextUtilities::RawText(TTextUtilities::StoredText(everyByte)), everyByte);
}
