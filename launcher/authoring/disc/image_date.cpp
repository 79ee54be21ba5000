/*
 * Converts between seconds since 1970 and UTC calendar dates by integer arithmetic alone, without
 * the C library's time functions or the local time zone. DaysOf serves the way in, CivilOf both
 * text forms.
 */
#include "launcher/authoring/disc/image_date.h"

#include <cstdio>

namespace {

struct Civil {
    int64_t year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 of a date and back, after H. Hinnant's algorithms
// for the proleptic Gregorian calendar.
int64_t DaysOf(int64_t year, int month, int day) {
    // Years start in March here, which puts the leap day last. 2000-03-01 is day 0 of era 5: 5 *
    // 146097 - 719468 = 11017.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

Civil CivilOf(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero, so -1 gives day 0 and rest -1; the borrow makes it day -1 at
    // 23:59:59.
    if (rest < 0) rest += 86400, --days;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    Civil c{};
    c.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yearOfEra + era * 400 + (c.month <= 2);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

}  // namespace

std::optional<int64_t> ParseSourceDateEpoch(const std::string& text) {
    // Twelve digits cannot overflow the sum below. Leading zeros count toward them; signs and
    // spaces are refused.
    if (text.empty() || text.size() > 12) return std::nullopt;
    int64_t seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds > imageDateLast) return std::nullopt;
    return seconds;
}

int64_t SecondsOfUtc(int year, int month, int day, int hour, int minute, int second) {
    return DaysOf(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string XorrisoTimestring(int64_t seconds) {
    const Civil c = CivilOf(seconds);
    char text[32];
    // The final "00" is the hundredths, which whole seconds lack. 0 gives "1970010100000000"; only
    // a four-digit year makes 16 digits.
    std::snprintf(text, sizeof text, "%04lld%02d%02d%02d%02d%02d00", static_cast<long long>(c.year), c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

std::string ReadableUtc(int64_t seconds) {
    const Civil c = CivilOf(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d UTC", static_cast<long long>(c.year), c.month,
                  c.day, c.hour, c.minute, c.second);
    return text;
}
