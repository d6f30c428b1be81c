/*
 * Checks TDateTimeUtilities, which keeps a moment as a double: whole days from 1899-12-30 plus the
 * time of day as a fraction. Values are built from parts with TryEncode and turned back with
 * Decode, written as packet text or fifteen-digit text and read back. They are also formatted by
 * pattern or by a global date-format option, which the format test resets. A POSIX-only test sets
 * TZ to check that local time follows daylight-saving changes.
 */
#include "values/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using driftscope::TDateTimeParts;
using driftscope::TDateTimeUtilities;

TEST(DateTime, DayCountMatchesTheCalendar) {
    struct Case {
        TDateTimeParts parts;
        double value;
    };
    // 1900-01-01 is 2 because 1899-12-30 and 31 come first; 15:42:14 is 56534 of 86400 seconds,
    // 0.6543287037. Before day zero the fraction still runs forward: -1.25 is day -1, 1899-12-29,
    // at 06:00.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{2007, 12, 10, 15, 42, 14, 0}, 39426.6543287037},
    };
    for (const Case& c : cases) {
        const auto v = TDateTimeUtilities::TryEncode(c.parts);
        ASSERT_TRUE(v.has_value());
        EXPECT_NEAR(*v, c.value, 1e-9);
        const TDateTimeParts back = TDateTimeUtilities::Decode(*v);
        EXPECT_EQ(back.year, c.parts.year);
        EXPECT_EQ(back.month, c.parts.month);
        EXPECT_EQ(back.day, c.parts.day);
        EXPECT_EQ(back.hour, c.parts.hour);
        EXPECT_EQ(back.minute, c.parts.minute);
        EXPECT_EQ(back.second, c.parts.second);
    }
    // An impossible date yields no value rather than rolling over into the next month or year.
    EXPECT_FALSE(TDateTimeUtilities::TryEncode({2001, 2, 29, 0, 0, 0, 0}));
    EXPECT_FALSE(TDateTimeUtilities::TryEncode({2001, 13, 1, 0, 0, 0, 0}));
}

TEST(DateTime, PacketFormsRoundTrip) {
    const auto noon = *TDateTimeUtilities::TryEncode({2024, 3, 5, 14, 7, 9, 250});
    // Milliseconds follow the seconds with no separator, and a value with no time of day is
    // written as the date alone.
    EXPECT_EQ(TDateTimeUtilities::PacketText(noon), "20240305T14:07:09250");
    const auto midnight = *TDateTimeUtilities::TryEncode({2024, 3, 5, 0, 0, 0, 0});
    EXPECT_EQ(TDateTimeUtilities::PacketText(midnight), "20240305");
    for (const double v : {noon, midnight}) {
        const auto back = TDateTimeUtilities::ParsePacketText(TDateTimeUtilities::PacketText(v));
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, v, 1e-9);
    }
    // Rejected in turn: empty text, seven digits, month 13, hour 25, a space for the T, separators
    // in the date and a one-digit seconds field.
    for (const char* bad : {"", "2024030", "20241305", "20240305T25:00:00000",
                            "20240305 14:07:09250", "2024-03-05", "20240305T14:07:9250"}) {
        EXPECT_FALSE(TDateTimeUtilities::ParsePacketText(bad)) << bad;
    }
}

TEST(DateTime, GeneralTextKeepsFifteenDigitsAndReadsBack) {
    EXPECT_EQ(TDateTimeUtilities::FloatToText(39426.6543287037), "39426.6543287037");
    // Fifteen significant digits: five before the point leave ten after it, and the rest is
    // dropped.
    EXPECT_EQ(TDateTimeUtilities::FloatToText(46000.123456789012345), "46000.123456789");
    EXPECT_EQ(TDateTimeUtilities::FloatToText(2), "2");
    const double now = TDateTimeUtilities::Now();
    const auto back = TDateTimeUtilities::TextToFloat(TDateTimeUtilities::FloatToText(now));
    ASSERT_TRUE(back);
    EXPECT_NEAR(*back, now, 1e-9);
    // A comma is read as the decimal point, and trailing characters make the whole text fail
    // rather than yield the leading number.
    EXPECT_EQ(TDateTimeUtilities::TextToFloat("39426,5"), 39426.5);
    EXPECT_FALSE(TDateTimeUtilities::TextToFloat("Run_old_1"));
    EXPECT_FALSE(TDateTimeUtilities::TextToFloat("12abc"));
}

TEST(DateTime, FormatsByPatternAndOption) {
    const auto v = *TDateTimeUtilities::TryEncode({2024, 3, 5, 14, 7, 9, 0});
    EXPECT_EQ(TDateTimeUtilities::FormatDateTime("yyyy-mm-dd hh:nn:ss", v), "2024-03-05 14:07:09");
    // "mm" right after "hh" means minutes, as "nn" does.
    EXPECT_EQ(TDateTimeUtilities::FormatDateTime("hh:mm:ss", v), "14:07:09");
    EXPECT_EQ(TDateTimeUtilities::FormatDateTime("dddd, mmmm d, yyyy", v),
              "Tuesday, March 5, 2024");
    // The option is shared state, so it is set back to 0 at the end for the tests that follow.
    TDateTimeUtilities::SetDateFormatOption(1);
    EXPECT_EQ(TDateTimeUtilities::FormatDateTimeText(v), "Tuesday, March 5, 2024  14:07:09");
    TDateTimeUtilities::SetDateFormatOption(7);
    EXPECT_EQ(TDateTimeUtilities::FormatDateTimeText(v), "2024-03-05  14:07:09");
    TDateTimeUtilities::SetDateFormatOption(0);
}

#ifndef _WIN32
// The zone rules are read once per run, so a date on either side of a daylight-saving change
// still gets the offset of its own side.
TEST(DateTime, LocalTimeFollowsDaylightSavingChanges) {
    // The zone is saved so it can be restored; a null result means TZ was unset and must be unset
    // again rather than set to empty.
    const char* before = std::getenv("TZ");
    const std::string saved = before != nullptr ? before : "";
    // A POSIX rule: one hour east of UTC, with summer time starting on the last Sunday of March
    // and ending at 03:00 on the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // tzset makes the C library read the new TZ before any conversion uses it.
    tzset();
    struct Case {
        std::int64_t unixTime;
        int hour;
        int minute;
    };
    const Case cases[] = {
        {1774745999, 1, 59}, // 2026-03-29 00:59:59 UTC, winter time
        {1774746000, 3, 0},  // one second later, summer time
        {1792889999, 2, 59}, // 2026-10-25 00:59:59 UTC, summer time
        {1792890000, 2, 0},  // one second later, winter time again
    };
    // Only EXPECT checks run inside the loop, so the restore below is always reached.
    for (const Case& c : cases) {
        const TDateTimeParts p =
            TDateTimeUtilities::Decode(TDateTimeUtilities::FromUnixTime(c.unixTime, 0));
        EXPECT_EQ(p.hour, c.hour) << c.unixTime;
        EXPECT_EQ(p.minute, c.minute) << c.unixTime;
    }
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // Reread the restored zone so later tests convert with it.
    tzset();
}
#endif
