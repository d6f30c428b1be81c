/*
 * Checks TGlobPattern::Matches, which tests a whole text against a pattern without regard to case:
 * "*" takes any run of characters, including none, and "?" takes exactly one UTF-8 character.
 */
#include "values/glob_pattern.h"

#include <gtest/gtest.h>

using driftscope::TGlobPattern;

TEST(GlobPattern, StarsAndQuestionMarksMatchCharactersWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // Folding is one character for one, so "ß" never matches "SS"; a match must reach the end of
    // the text, so "*.so" rejects a trailing ".1".
    const Case cases[] = {
        {"*.so", "libz.so", true},
        {"*.so", "libz.so.1", false},
        {"*.so.*", "libz.so.1", true},
        {"*.SO.*", "LIBZ.so.1", true},
        {"*.txt", "notes.txt.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "aÄc", true}, // one character, not one byte
        {"?", "", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"**x", "x", true},
        {"*a*b", "xxaxxbxb", true}, // the stars take more on a second try
        {"*a*b", "xxaxxbxc", false},
        {"a*", "b", false},
        {"Ⴀ*", "ⴀbc", true}, // full Unicode folding
        {"résumé?", "RÉSUMÉS", true},
        {"straße", "STRASSE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TGlobPattern::Matches(c.pattern, c.text), c.matches)
            << c.pattern << " " << c.text;
    }
}
