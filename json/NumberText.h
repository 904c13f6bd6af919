#pragma once
// Reading the longest leading decimal number of a run of number characters,
// shared by the data scanner and the JSON reader.
#include <cstddef>
#include <cstdint>

#include "json/CharacterSet.h"

namespace json {

// The characters of a number by default: "0123456789eE-.".
const CharacterSet& standardNumberCharacters();

// The end of the run of number characters that starts at p, continuing from
// `from` (p <= from <= end): bytes of `set`, and a "+" right after an "e" or
// "E" (an exponent's sign, as in 1e+20), though "+" itself is not a number
// character.
inline const uint8_t* numberRunEnd(const uint8_t* p, const uint8_t* from, const uint8_t* end,
                                   const CharacterSet& set) noexcept {
    const uint8_t* q = from;
    while (q < end) {
        if (set.containsByte(*q)) {
            ++q;
        } else if (*q == '+' && q > p && (q[-1] == 'e' || q[-1] == 'E')) {
            ++q;
        } else {
            break;
        }
    }
    return q;
}

// Reads the longest leading decimal number of [begin, end): an optional sign,
// digits with an optional fraction, and an exponent when digits follow its
// "e". Gives the correctly rounded double (tiny values become zero) and, when
// `stop` is given, where the number's text ends. False, with *out untouched,
// when the mantissa has no digit or the number is too large for a double.
bool readLeadingNumber(const char* begin, const char* end, double* out, const char** stop = nullptr) noexcept;

// The commonest numbers read without a call: an optional minus sign, then
// at most kShortDecimalDigits digits in all with an optional fraction, no
// exponent, the run of standard number characters ending right after them
// (the next byte is none of "0123456789eE-.", or there is none). Such a
// mantissa and its power of ten are both exact doubles, so one division
// rounds correctly: the result is bit for bit what scanNumberRun() gives
// with the standard set (-0 included). Answers the end of the number, or
// null for text of any other shape, which the caller then reads with
// scanNumberRun().
inline constexpr int kShortDecimalDigits = 15;

inline const uint8_t* scanShortDecimal(const uint8_t* p, const uint8_t* end, double* out) noexcept {
    static constexpr double kTens[kShortDecimalDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const uint8_t* q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    for (; q < end && static_cast<uint8_t>(*q - '0') < 10; ++q, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
    if (q < end && *q == '.') {
        const uint8_t* fractionStart = ++q;
        for (; q < end && static_cast<uint8_t>(*q - '0') < 10; ++q)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
        fraction = static_cast<int>(q - fractionStart);
        digits += fraction;
    }
    // Longer runs may have wrapped the mantissa: they are not taken here.
    if (digits == 0 || digits > kShortDecimalDigits) return nullptr;
    if (q < end && (*q == '.' || *q == 'e' || *q == 'E' || *q == '-')) return nullptr;
    // Below 10^15 the mantissa converts exactly, as a signed integer (one
    // instruction); integers need no division.
    double magnitude = static_cast<double>(static_cast<int64_t>(mantissa));
    if (fraction) magnitude /= kTens[fraction];
    *out = negative ? -magnitude : magnitude;
    return q;
}

// Scans a number the way the data scanner does: the run of `set` (see
// numberRunEnd) at p, read as its leading decimal number. Answers the end of
// the run, or null when the run is empty or holds no number that a double can
// hold. With the standard set (`standard`: set == standardNumberCharacters())
// the digits are read in the same pass as the run.
const uint8_t* scanNumberRun(const uint8_t* p, const uint8_t* end, const CharacterSet& set, bool standard,
                             double* out) noexcept;

}  // namespace json
