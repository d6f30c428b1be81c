#include "values/registry_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using driftscope::TRegistryCase;

// The store keeps every name folded by this rule: a folded form that changed would lose the
// keys stored under the old one.
TEST(RegistryCase, FoldsTheLettersTheStoreWasWrittenWith) {
    struct Case {
        const char* name;
        const char* folded;
    };
    const Case cases[] = {
        {"HKEY_Current_User\\Software", "hkey_current_user\\software"},
        {"ÀÉÎÕÜ Þ × ß", "àéîõü þ × ß"}, // Latin-1, the sign and sharp s as they are
        {"ĀĹŇŸŹ", "āĺňÿź"},             // Latin Extended-A, both pairings
        {"İ ı ĸ ŉ ſ", "İ ı ĸ ŉ ſ"},     // its letters without a partner
        {"ΣΩΫ ς", "σωϋ ς"},             // Greek; final sigma stays
        {"ЀЏАЯ", "ѐџая"},               // Cyrillic
        {"Ⴀ Ա Ⱥ ẞ Ҙ", "Ⴀ Ա Ⱥ ẞ Ҙ"},     // beyond the rule: as they are
        {"bad \xC3 \xFF", "bad \xC3 \xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRegistryCase::Fold(c.name), c.folded) << c.name;
        EXPECT_TRUE(TRegistryCase::Same(c.name, c.folded)) << c.name;
    }
    EXPECT_FALSE(TRegistryCase::Same("Ⴀ", "ⴀ"));
    EXPECT_FALSE(TRegistryCase::Same("\xC1", "\xE1"));
}

TEST(RegistryCase, OrdersAsTheStoreListsKeys) {
    // The Linux store lists keys by their folded bytes; the Windows listing is sorted alike.
    const std::vector<std::string> names = {"", "a", "B", "_x", "Ä", "ä", "Ω", "Ⴀ", "ⴀ", "zz"};
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            const int bytes = TRegistryCase::Fold(a).compare(TRegistryCase::Fold(b));
            EXPECT_EQ(TRegistryCase::Compare(a, b) < 0, bytes < 0) << a << " " << b;
            EXPECT_EQ(TRegistryCase::Compare(a, b) == 0, bytes == 0) << a << " " << b;
        }
    }
}
