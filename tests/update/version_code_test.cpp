/*
 * Checks TVersionCode and TVersionNumbers through a fixture whose ui member records shown messages
 * and the errors handed to the error handler. Texts are encoded as eight hex digits per byte and
 * must decode back unchanged. Malformed input shows one error message and keeps only the
 * characters decoded before the bad group. Version-file text has its lines joined with dots. A
 * published version counts as newer only when it parses as three numbers greater than the running
 * one.
 */
#include "../support/app_fixture.h"
#include "base/maker.h"
#include "update/version_code.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace driftscope;

namespace {

class VersionCodeTest : public test_support::TAppTest {};

// Every rejected decode shows this text followed by the whole encoded input, as the loop in the
// bad-text test checks.
const std::string kInvalid = "An invalid decrytption has been attempted.\r\n\r\nValue:\r\n";

} // namespace

TEST_F(VersionCodeTest, TextsSurviveEncodingAndTheFactorsAlternate) {
    for (const std::string text : {"", "1.0.4", "k7Qv2mWx9R", "Grüße \x01\xff"}) {
        const std::string encoded = TVersionCode::EncodeText(text);
        EXPECT_EQ(encoded.size(), text.size() * 8);
        EXPECT_EQ(TVersionCode::DecodeText(encoded), text);
    }
    // "1" (49) at the first position by the first factor, "." (46) at the second by the other.
    char expected[17];
    // Each character's code is multiplied by its factor and printed as eight uppercase hex digits,
    // the factor switching between the two at each position.
    std::snprintf(expected, sizeof expected, "%08X%08X", 49 * TMaker::kFirstFactor,
                  46 * TMaker::kSecondFactor);
    EXPECT_EQ(TVersionCode::EncodeText("1."), expected);
    // A successful encode or decode shows nothing and reports no error.
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.errors.empty());
    // The stored password is ten characters.
    EXPECT_EQ(TVersionCode::DecodeText(TMaker::kEncodedUpdatePassword).size(), 10u);
}

TEST_F(VersionCodeTest, BadTextsAreToldAndDecodeToWhatCameBefore) {
    const std::string good = TVersionCode::EncodeText("1.0");
    struct Case {
        std::string encoded;
        std::string decoded;
        std::size_t errors; // handed to the error handler
    };
    // The first and last cases fail on length before any group is read, so nothing is decoded and
    // no error reaches the handler; the middle three fail at the group after the three of "1.0",
    // which are already decoded.
    const Case cases[] = {
        {good + "123", "", 0},                             // length not a multiple of eight
        {good + "0000XYZ1" + good, "1.0", 1},              // not hexadecimal
        {good + "+0000001" + good, "1.0", 1},              // a sign is not a digit
        {good + "FFFFFFFF", "1.0", 1},                     // no character has that code
        {TVersionCode::EncodeText("1.0.4") + "\n", "", 0}, // a line break counts as length
    };
    for (const Case& c : cases) {
        // The fixture's records persist across iterations, so they are emptied for each case.
        ui.shown.clear();
        ui.errors.clear();
        EXPECT_EQ(TVersionCode::DecodeText(c.encoded), c.decoded) << c.encoded;
        ASSERT_EQ(ui.shown.size(), 1u) << c.encoded;
        EXPECT_EQ(ui.shown[0].text, kInvalid + c.encoded);
        EXPECT_EQ(ui.shown[0].kind, TMsgKind::Error);
        EXPECT_EQ(ui.errors.size(), c.errors) << c.encoded;
    }
}

TEST(VersionFileLines, LinesAreJoinedWithDots) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},        {"abc", "abc"},      {"abc\r\n", "abc"},
        {"a\nb", "a.b"}, {"a\r\nb\r", "a.b"}, {"a\rb\n\n", "a.b."},
        {"\n", ""},      {"a.b", "a.b"},
    };
    for (const auto& [file, joined] : cases) {
        EXPECT_EQ(TVersionCode::JoinLines(file), joined) << file;
    }
}

TEST_F(VersionCodeTest, OnlyAGreaterVersionOfThreeNumbersIsNewer) {
    // The expectations below assume the running version is 1.0.3.
    ASSERT_EQ(TVersionNumbers::Running(), (TVersionNumber{1, 0, 3}));
    struct Case {
        const char* published;
        bool parsed;
        bool newer;
        bool error;
    };
    // A wrong count of fields is rejected quietly, while a field that is not a plain unsigned
    // number that fits is reported once; fields compare as numbers, so 1.0.10 is newer than 1.0.3.
    const Case cases[] = {
        {"1.0.3", true, false, false},    {"1.0.4", true, true, false},
        {"1.1.0", true, true, false},     {"2.0.0", true, true, false},
        {"0.9.9", true, false, false},    {"1.0.2", true, false, false},
        {"1.0.10", true, true, false},    {"1.0", false, false, false},
        {"1.0.3.1", false, false, false}, {"", false, false, false},
        {"1.x.3", false, false, true},    {"1..3", false, false, true},
        {"1.0.-4", false, false, true},   {"1.0.99999999999999999999", false, false, true},
    };
    for (const Case& c : cases) {
        ui.errors.clear();
        const auto number = TVersionNumbers::Parse(c.published);
        EXPECT_EQ(number.has_value(), c.parsed) << c.published;
        // A failed parse never counts as newer.
        EXPECT_EQ(number && *number > TVersionNumbers::Running(), c.newer) << c.published;
        EXPECT_EQ(ui.errors.size(), c.error ? 1u : 0u) << c.published;
    }
}
