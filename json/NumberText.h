#pragma once
// Reading the longest leading decimal number of a run of number characters,
// shared by the data scanner and the JSON reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Digits eight bytes at a time (first byte lowest in the word), for the
// inline path below and the general reader.
//
// How many of the eight bytes in v are digits before the first byte that is
// not. A carry out of a byte only reaches later bytes, so the bytes up to the
// first non-digit are classified exactly.
inline unsigned leadingDigitCount(uint64_t v) noexcept {
    uint64_t t = (v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4);
    uint64_t other = t ^ 0x3333333333333333ull;  // zero bytes are digits
    return other ? static_cast<unsigned>(__builtin_ctzll(other)) >> 3 : 8;
}
// The value of eight ASCII digits.
inline uint64_t valueOfEightDigits(uint64_t v) noexcept {
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);  // pairs
    return (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
}
// The value of the first n (1 to 8) bytes of v, all digits: moved to the top
// of the word, with '0' bytes below them.
inline uint64_t valueOfLeadingDigits(uint64_t v, unsigned n) noexcept {
    if (n < 8) v = (v << ((8 - n) * 8)) | (0x3030303030303030ull >> (n * 8));
    return valueOfEightDigits(v);
}
inline constexpr uint64_t kPowersOfTenToEight[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};

// The commonest numbers read without a call: an optional minus sign, then
// at most kShortDecimalDigits digits in all with an optional fraction, no
// exponent, the run of standard number characters ending right after them
// (the next byte is none of "0123456789eE-.", or there is none). Such a
// mantissa and its power of ten are both exact doubles, so one division
// rounds correctly: the result is bit for bit what scanNumberRun() gives
// with the standard set (-0 included). Answers the end of the number, or
// null for text of any other shape, which the caller then reads with
// scanNumberRun(). A number whose first 16 bytes are all digits and points
// is given up at once; digits are read eight at a time while 8 bytes remain.
inline constexpr int kShortDecimalDigits = 15;

// Adds the run of digits at q to `mantissa` and `count`; false as soon as
// `count` passes kShortDecimalDigits (the mantissa is then of no use).
inline bool addShortDigitRun(const uint8_t*& q, const uint8_t* end, uint64_t& mantissa, int& count) noexcept {
    while (end - q >= 8) {
        uint64_t v;
        std::memcpy(&v, q, 8);
        const unsigned n = leadingDigitCount(v);
        if (n == 0) return true;
        mantissa = mantissa * kPowersOfTenToEight[n] + valueOfLeadingDigits(v, n);
        q += n;
        count += static_cast<int>(n);
        if (count > kShortDecimalDigits) return false;
        if (n < 8) return true;
    }
    for (; q < end && static_cast<uint8_t>(*q - '0') < 10; ++q) {
        if (++count > kShortDecimalDigits) return false;
        mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
    }
    return true;
}

inline const uint8_t* scanShortDecimal(const uint8_t* p, const uint8_t* end, double* out) noexcept {
    static constexpr double kTens[kShortDecimalDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const uint8_t* q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
#if defined(__SSE2__)
    // Sixteen digits and points in a row cannot be a short number: given up
    // after one 16-byte test, before any digit is read.
    if (end - q >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
        const __m128i number = _mm_or_si128(digit, _mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
        if (_mm_movemask_epi8(number) == 0xFFFF) return nullptr;
    }
#endif
    uint64_t mantissa = 0;
    int digits = 0;
    if (!addShortDigitRun(q, end, mantissa, digits)) return nullptr;
    int fraction = 0;
    if (q < end && *q == '.') {
        ++q;
        const int integerDigits = digits;
        if (!addShortDigitRun(q, end, mantissa, digits)) return nullptr;
        fraction = digits - integerDigits;
    }
    if (digits == 0) return nullptr;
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
