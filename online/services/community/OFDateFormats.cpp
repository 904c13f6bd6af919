/*
 * Converts between seconds since 1970 and the two fixed date texts with its own calendar
 * arithmetic, so neither the locale nor the time zone of the device matters. Parsing goes from
 * checked digits through daysFromCivil; both formatters split the seconds with civilFromSeconds,
 * which parsing also uses to detect days that do not exist.
 */
#include "online/services/community/OFDateFormats.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int64_t kDay = 86400;
// Seconds from 1970 of 0001-01-01 and of 9999-12-31 23:59:59.
constexpr int64_t kFirst = -62135596800;
constexpr int64_t kLast = 253402300799;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};

Civil civilFromSeconds(int64_t t) {
    t = std::clamp(t, kFirst, kLast);
    int64_t days = t / kDay;
    int64_t rest = t % kDay;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1 with
    // 86399 seconds left, 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    Civil c{};
    c.weekday = static_cast<unsigned>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The terms take out the leap days. On an era's last day, 146096, the final term keeps the
    // result at 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = static_cast<int64_t>(yoe) + era * 400 + (c.month <= 2);
    c.hour = static_cast<unsigned>(rest / 3600);
    c.minute = static_cast<unsigned>(rest % 3600 / 60);
    c.second = static_cast<unsigned>(rest % 60);
    return c;
}

// Does no bounds check; the caller must have checked the text's length.
bool digits(std::string_view text, size_t at, size_t count, unsigned& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<int64_t> OFParseServerDate(std::string_view text) {
    // 0123456789012345678 9
    // yyyy-MM-ddTHH:mm:ssZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned y, mo, d, h, mi, s;
    if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) ||
        !digits(text, 11, 2, h) || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
        return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const int64_t days = daysFromCivil(y, mo, d);
    // A day past the month's end rolls over: 2023-02-30 comes back as 2 March, and 2 is not 30.
    if (civilFromSeconds(days * kDay).day != d) return std::nullopt;  // 31 February
    return days * kDay + h * 3600 + mi * 60 + s;
}

std::string OFFormatServerDate(int64_t secondsSince1970) {
    const Civil c = civilFromSeconds(secondsSince1970);
    char out[32];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(c.year),
                  c.month, c.day, c.hour, c.minute, c.second);
    return out;
}

std::string OFFormatHttpDate(int64_t secondsSince1970) {
    // The order must match Civil::weekday, where 0 is Sunday.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const Civil c = civilFromSeconds(secondsSince1970);
    char out[48];
    std::snprintf(out, sizeof out, "%s, %02u %s %04lld %02u:%02u:%02u +0000", kDays[c.weekday], c.day,
                  kMonths[c.month - 1], static_cast<long long>(c.year), c.hour, c.minute, c.second);
    return out;
}
