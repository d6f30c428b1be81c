/*
 * Converts between TDateTime values and calendar parts, Unix and file times, and several text
 * forms, and formats values with letter patterns. TryEncode and Decode are the core: the other
 * conversions build TDateTimeParts and encode them, or decode a value and print its parts. Day
 * numbers go through DaysFromCivil and CivilFromDays, which count from 1970, and are then shifted
 * by kEpochOffsetDays. FormatDateTimeText picks short or long patterns from the one shared
 * FormatSettings object, according to a file-wide option set by SetDateFormatOption.
 */
#include "values/date_time.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace driftscope {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Day number of 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t kEpochOffsetDays = -25569;

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of a year, so January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // This is the day of the year counted from 1 March. (153 × months since March + 2) / 5 gives
    // the days before that month: 0 for March and 306 for January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 × 146097 +
    // 135080 − 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months since March 0 to 9 are March to December; 10 and 11 are January and February, which
    // fall in the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[static_cast<std::size_t>(m - 1)];
}

bool ParseDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

int g_dateFormatOption = 0;

} // namespace

std::optional<TDateTime> TDateTimeUtilities::TryEncode(const TDateTimeParts& p) {
    // The day is checked against its month, so February 29 passes only in a leap year, and a leap
    // second of 60 is refused.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 ||
        p.millisecond > 999) {
        return std::nullopt;
    }
    const auto days = static_cast<double>(
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochOffsetDays);
    // For 12:00 the fraction is 43200000 / 86400000 = 0.5. Noon on day −1 then encodes as −1.5,
    // and noon on day 1 as 1.5.
    const double time =
        static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
        static_cast<double>(kMsPerDay);
    // Before 1899-12-30 the day count is negative and the time of day still counts forward.
    return days < 0 ? days - time : days + time;
}

TDateTimeParts TDateTimeUtilities::Decode(TDateTime value) {
    // Truncation and the absolute fraction mirror TryEncode's sign rule, so −1.5 decodes to day −1
    // at 12:00.
    double whole = std::trunc(value);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * kMsPerDay));
    // Rounding can reach a whole day, as 0.9999999999 does. The day then moves one further from
    // zero and the time restarts at 0.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    TDateTimeParts p;
    CivilFromDays(static_cast<std::int64_t>(whole) + kEpochOffsetDays, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(ms % 1000);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.hour = static_cast<int>(ms / 3600000);
    return p;
}

TDateTime TDateTimeUtilities::Now() {
    const auto now = std::chrono::system_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return FromUnixTime(ms / 1000, static_cast<int>(ms % 1000));
}

TDateTime TDateTimeUtilities::FromUnixTime(std::int64_t seconds, int milliseconds) {
    const auto t = static_cast<std::time_t>(seconds);
    // The reentrant forms read the zone rules once per run; localtime would look at the
    // zone file again for every date (a folder of a million entries, a million times).
    std::tm local{};
#ifdef _WIN32
    // A failed local-time conversion gives 0, which is day zero at midnight.
    if (localtime_s(&local, &t) != 0) {
        return 0;
    }
#else
    if (localtime_r(&t, &local) == nullptr) {
        return 0;
    }
#endif
    TDateTimeParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     milliseconds};
    // localtime may report second 60 during a leap second, so it is held at 59 for TryEncode to
    // accept. An out-of-range millisecond still gives 0.
    p.second = p.second > 59 ? 59 : p.second;
    return TryEncode(p).value_or(0);
}

TDateTime TDateTimeUtilities::FromFileTime(std::filesystem::file_time_type time) {
    const auto sys = std::chrono::file_clock::to_sys(time);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
    // Floor division keeps the millisecond part within 0 to 999 before 1970: −1500 ms gives −2
    // seconds and 500 ms.
    const auto seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    return FromUnixTime(seconds, static_cast<int>(ms - seconds * 1000));
}

std::string TDateTimeUtilities::FloatToText(double value) {
    std::array<char, 64> buf{};
    // The general format with 15 significant digits picks fixed or exponent form; 64 characters
    // hold any result.
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    return std::string(buf.data(), res.ptr);
}

std::optional<double> TDateTimeUtilities::TextToFloat(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::string copy(text);
    // A comma separator (written under another regional setting) reads the same.
    for (char& c : copy) {
        if (c == ',') {
            c = '.';
        }
    }
    std::string_view v = copy;
    // from_chars refuses a leading plus, so it is removed here; a plus on its own then leaves
    // nothing and fails.
    if (v.front() == '+') {
        v.remove_prefix(1);
    }
    double out = 0;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
    // Trailing characters are refused, and so are the "inf" and "nan" forms that from_chars
    // accepts.
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(out)) {
        return std::nullopt;
    }
    return out;
}

std::string TDateTimeUtilities::PacketText(TDateTime value) {
    const TDateTimeParts p = Decode(value);
    std::array<char, 40> buf{};
    int n = 0;
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) {
        n = std::snprintf(buf.data(), buf.size(), "%04d%02d%02d", p.year, p.month, p.day);
    } else {
        // 12:34:56.789 writes its last field as 56789. The largest value is 59999, so five digits
        // always suffice, giving 20 characters in all.
        n = std::snprintf(buf.data(), buf.size(), "%04d%02d%02dT%02d:%02d:%05d", p.year, p.month,
                          p.day, p.hour, p.minute, p.second * 1000 + p.millisecond);
    }
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::optional<TDateTime> TDateTimeUtilities::ParsePacketText(std::string_view text) {
    TDateTimeParts p;
    if (!ParseDigits(text, 0, 4, p.year) || !ParseDigits(text, 4, 2, p.month) ||
        !ParseDigits(text, 6, 2, p.day)) {
        return std::nullopt;
    }
    if (text.size() == 8) {
        return TryEncode(p);
    }
    int secMs = 0;
    if (text.size() != 20 || text[8] != 'T' || text[11] != ':' || text[14] != ':' ||
        !ParseDigits(text, 9, 2, p.hour) || !ParseDigits(text, 12, 2, p.minute) ||
        !ParseDigits(text, 15, 5, secMs)) {
        return std::nullopt;
    }
    // Parsing five digits allows up to 99999, so a seconds value above 59 is left for TryEncode to
    // refuse.
    p.second = secMs / 1000;
    p.millisecond = secMs % 1000;
    return TryEncode(p);
}

// Packet forms are tried first, so an eight-digit text that is a valid date never reads as a day
// count. Eight digits that form no date, such as "12345678", fall through and are read as a day
// count.
std::optional<TDateTime> TDateTimeUtilities::ParseText(std::string_view text) {
    if (auto packet = ParsePacketText(text)) {
        return packet;
    }
    TDateTimeParts p;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && ParseDigits(text, 0, 4, p.year) &&
        ParseDigits(text, 5, 2, p.month) && ParseDigits(text, 8, 2, p.day)) {
        std::string_view rest = text.substr(10);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == 'T')) {
            rest.remove_prefix(1);
        }
        if (!rest.empty()) {
            if (rest.size() < 5 || rest[2] != ':' || !ParseDigits(rest, 0, 2, p.hour) ||
                !ParseDigits(rest, 3, 2, p.minute)) {
                return std::nullopt;
            }
            // Seconds are optional, but only as exactly ":ss"; fractions or any longer tail are
            // refused.
            if (rest.size() > 5 &&
                (rest.size() != 8 || rest[5] != ':' || !ParseDigits(rest, 6, 2, p.second))) {
                return std::nullopt;
            }
        }
        return TryEncode(p);
    }
    return TextToFloat(text);
}

std::string TDateTimeUtilities::FormatDateTime(std::string_view pattern, TDateTime value) {
    const TDateTimeParts p = Decode(value);
    const auto dayCount = static_cast<std::int64_t>(std::trunc(value));
    // 30 December 1899 was a Saturday.
    const auto weekday = static_cast<std::size_t>(((dayCount + 6) % 7 + 7) % 7);
    std::string out;
    // Writes the last two digits of v, zero-padded, so 7 gives "07" and 123 gives "23".
    auto two = [&out](int v) {
        out.push_back(static_cast<char>('0' + v / 10 % 10));
        out.push_back(static_cast<char>('0' + v % 10));
    };
    auto number = [&out, &two](int v, std::size_t digits) {
        if (digits == 1) {
            out += std::to_string(v);
        } else {
            two(v);
        }
    };
    auto count = [&pattern](std::size_t i, char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) {
            ++n;
        }
        return n;
    };
    // An hour run sets this, so that a following "mm" means minutes. Only an m or n run clears it,
    // so "hh:mm" prints minutes across the colon.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        if (pattern[i] == '"' || pattern[i] == '\'') {
            // Quoted text is copied without its quotes, and an unclosed quote copies to the end of
            // the pattern.
            const std::size_t end = pattern.find(pattern[i], i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        std::size_t n = 0;
        switch (c) {
        case 'y':
            n = count(i, 'y');
            // One or two y letters write the last two digits of the year; three or more write the
            // whole year.
            if (n <= 2) {
                two(p.year % 100);
            } else {
                out += std::to_string(p.year);
            }
            break;
        case 'm':
            n = count(i, 'm');
            if (afterHour && n <= 2) {
                number(p.minute, n);
            } else if (n <= 2) {
                number(p.month, n);
            } else {
                const std::string name = kMonthNames[static_cast<std::size_t>(p.month - 1)];
                out += n == 3 ? name.substr(0, 3) : name;
            }
            afterHour = false;
            break;
        case 'd':
            n = count(i, 'd');
            if (n <= 2) {
                number(p.day, n);
            } else {
                const std::string name = kDayNames[weekday];
                out += n == 3 ? name.substr(0, 3) : name;
            }
            break;
        case 'h':
            n = count(i, 'h');
            number(p.hour, n);
            afterHour = true;
            break;
        case 'n':
            n = count(i, 'n');
            number(p.minute, n);
            afterHour = false;
            break;
        case 's':
            n = count(i, 's');
            number(p.second, n);
            break;
        case 'z': {
            n = count(i, 'z');
            std::array<char, 8> buf{};
            std::snprintf(buf.data(), buf.size(), "%03d", p.millisecond);
            // Three or more z letters pad to three digits; fewer write the milliseconds unpadded.
            out += n >= 3 ? buf.data() : std::to_string(p.millisecond);
            break;
        }
        default:
            n = 1;
            out.push_back(pattern[i]);
            break;
        }
        i += n;
    }
    return out;
}

std::string TDateTimeUtilities::FormatDateTimeText(TDateTime value) {
    const TFormatSettings& fs = FormatSettings();
    if (g_dateFormatOption == 1) {
        return FormatDateTime(fs.longDateFormat, value) + "  " +
               FormatDateTime(fs.longTimeFormat, value);
    }
    return FormatDateTime(fs.shortDateFormat, value) + "  " +
           FormatDateTime(fs.shortTimeFormat, value);
}

void TDateTimeUtilities::SetDateFormatOption(int option) {
    g_dateFormatOption = option;
}

int TDateTimeUtilities::DateFormatOption() {
    return g_dateFormatOption;
}

TFormatSettings& TDateTimeUtilities::FormatSettings() {
    // There is one process-wide instance, so changes apply to every later formatting call.
    static TFormatSettings settings;
    return settings;
}

} // namespace driftscope
