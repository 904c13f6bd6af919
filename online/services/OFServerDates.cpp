/*
 * Converts a date laid out at fixed columns into epoch seconds. The separators are checked first,
 * then the numbers are read and range-checked, and the zone text behind them becomes an offset in
 * seconds. A helper that fails makes the parser answer nothing instead of a partly read date.
 */
#include "online/services/OFServerDates.h"

#include <charconv>

namespace {

bool readNumber(std::string_view text, size_t at, size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    // from_chars has to stop exactly at the end of the slice, so "1a" fails instead of reading as
    // 1.
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + digits, out);
    return error == std::errc() && end == text.data() + at + digits;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t civilDaysSince1970(int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // last. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<int> zoneOffsetSeconds(std::string_view zone) {
    if (zone.empty() || zone == "GMT" || zone == "UTC" || zone == "Z") return 0;
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    int hours = 0;
    int minutes = 0;
    if (!readNumber(zone, 1, 2, hours)) return std::nullopt;
    // The minutes of "+0200" start at 3, those of "+02:00" at 4.
    size_t at = zone.size() > 3 && zone[3] == ':' ? 4 : 3;
    if (!readNumber(zone, at, 2, minutes) || at + 2 != zone.size() || hours > 23 || minutes > 59)
        return std::nullopt;
    int offset = hours * 3600 + minutes * 60;
    return zone[0] == '-' ? -offset : offset;
}

}  // namespace

std::optional<int64_t> OFParseRecordDate(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    if (!readNumber(text, 0, 4, year) || !readNumber(text, 5, 2, month) || !readNumber(text, 8, 2, day) ||
        !readNumber(text, 11, 2, hour) || !readNumber(text, 14, 2, minute) ||
        !readNumber(text, 17, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::string_view zone = text.substr(19);
    if (!zone.empty() && zone[0] == ' ')
        zone.remove_prefix(1);
    else if (!zone.empty() && zone != "Z")
        return std::nullopt;
    auto offset = zoneOffsetSeconds(zone);
    if (!offset) return std::nullopt;
    // A zone ahead of GMT is subtracted: 12:00:00 +0200 is 10:00:00 GMT.
    return civilDaysSince1970(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - *offset;
}
