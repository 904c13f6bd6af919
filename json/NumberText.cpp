// Decimal text to double, correctly rounded. Three paths, fastest first:
//  - mantissa and power of ten both exact in a double: one operation;
//  - up to 19 digits, |exponent| <= 27: one operation in long double (x86);
//  - otherwise std::from_chars.
#include "json/NumberText.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>

namespace json {

namespace {

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

inline bool eightDigits(uint64_t v) {
    return ((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
           0x3333333333333333ull;
}

// The value of eight ASCII digits (first digit in the lowest byte).
inline uint64_t valueOfEight(uint64_t v) {
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);  // pairs
    return (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
}

// Moves past a run of digits, accumulating them into m (which wraps when the
// run is longer than 19 digits; callers count digits and take another path).
inline const char* scanDigits(const char* s, const char* end, uint64_t& m) {
    while (end - s >= 8) {
        uint64_t v;
        std::memcpy(&v, s, 8);
        if (!eightDigits(v)) break;
        m = m * 100000000 + valueOfEight(v);
        s += 8;
    }
    for (; s < end && isDigit(*s); ++s) m = m * 10 + static_cast<uint64_t>(*s - '0');
    return s;
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// The mantissa (below 2^64) and 10^|exponent| (|exponent| <= 27) are exact
// in the 64-bit significand of long double, so one multiplication or
// division rounds once to 64 bits. Rounding that to 53 bits gives the
// correctly rounded double unless the 11 bits dropped are within one unit of
// exactly half, where the first rounding may have decided the second; those
// rare cases answer false and take the general path.
constexpr long double kExtendedPowers[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

bool extendedPath(uint64_t mantissa, int exponent, double* out) {
    if (exponent < -27 || exponent > 27) return false;
    long double x = static_cast<long double>(mantissa);
    x = exponent < 0 ? x / kExtendedPowers[-exponent] : x * kExtendedPowers[exponent];
    uint64_t significand;
    std::memcpy(&significand, &x, sizeof significand);
    uint64_t dropped = significand & 0x7FF;
    if (dropped >= 0x3FF && dropped <= 0x401) return false;
    *out = static_cast<double>(x);
    return true;
}
#else
bool extendedPath(uint64_t, int, double*) {
    return false;
}
#endif

constexpr long kAllZero = LONG_MIN;

// The place of the first significant digit: the value is 0.d... x 10^place
// (before the exponent); kAllZero when every digit is zero.
long placeOf(const char* intStart, const char* intEnd, const char* fracStart, const char* fracEnd) {
    const char* p = intStart;
    while (p < intEnd && *p == '0') ++p;
    if (p < intEnd) return intEnd - p;
    const char* f = fracStart;
    while (f < fracEnd && *f == '0') ++f;
    return f < fracEnd ? -(f - fracStart) : kAllZero;
}

// The general path: std::from_chars on the number's text (from `text` to
// `end`). Out of range, the place of the first digit and the exponent tell
// overflow (false) from underflow (zero).
bool generalPath(const char* text, const char* end, bool negative, long place, long exponent, double* out) {
    double d = 0;
    auto r = std::from_chars(text, end, d);
    if (r.ec == std::errc::result_out_of_range) {
        if (place + exponent > 0) return false;
        d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    *out = d;
    return true;
}

}  // namespace

bool readLeadingNumber(const char* begin, const char* end, double* out, const char** stop) noexcept {
    const char* s = begin;
    bool negative = false;
    if (s < end && (*s == '-' || *s == '+')) {
        negative = *s == '-';
        ++s;
    }
    const char* text = negative ? s - 1 : s;  // what std::from_chars reads
    uint64_t mantissa = 0;
    const char* intStart = s;
    s = scanDigits(s, end, mantissa);
    const char* intEnd = s;
    const char* fracStart = s;
    if (s < end && *s == '.') {
        fracStart = ++s;
        s = scanDigits(s, end, mantissa);
    }
    const char* fracEnd = s;
    const long digits = (intEnd - intStart) + (fracEnd - fracStart);
    if (digits == 0) return false;
    long exponent = 0;
    if (s < end && (*s == 'e' || *s == 'E')) {
        const char* t = s + 1;
        bool expNegative = false;
        if (t < end && (*t == '-' || *t == '+')) {
            expNegative = *t == '-';
            ++t;
        }
        if (t < end && isDigit(*t)) {
            for (; t < end && isDigit(*t); ++t)
                if (exponent < 100000000) exponent = exponent * 10 + (*t - '0');
            if (expNegative) exponent = -exponent;
            s = t;
        }
    }
    if (stop) *stop = s;
    if (digits > 19) {
        long place = placeOf(intStart, intEnd, fracStart, fracEnd);
        if (place == kAllZero) {
            *out = negative ? -0.0 : 0.0;
            return true;
        }
        return generalPath(text, s, negative, place, exponent, out);
    }
    if (mantissa == 0) {
        *out = negative ? -0.0 : 0.0;
        return true;
    }
    const long decimalExponent = exponent - (fracEnd - fracStart);
    // Exact: both the mantissa and the power of ten are doubles, so one
    // operation rounds correctly.
    if (mantissa <= (uint64_t{1} << 53) && decimalExponent >= -22 && decimalExponent <= 22) {
        double d = static_cast<double>(mantissa);
        d = decimalExponent < 0 ? d / kExactPowers[-decimalExponent] : d * kExactPowers[decimalExponent];
        *out = negative ? -d : d;
        return true;
    }
    double d;
    if (decimalExponent >= -27 && decimalExponent <= 27 &&
        extendedPath(mantissa, static_cast<int>(decimalExponent), &d)) {
        *out = negative ? -d : d;
        return true;
    }
    return generalPath(text, s, negative, placeOf(intStart, intEnd, fracStart, fracEnd), exponent, out);
}

const CharacterSet& standardNumberCharacters() {
    static const CharacterSet set = CharacterSet::characterSetWithCharactersInString("0123456789eE-.");
    return set;
}

const uint8_t* scanNumberRun(const uint8_t* p, const uint8_t* end, const CharacterSet& set, bool standard,
                             double* out) noexcept {
    const char* text = reinterpret_cast<const char*>(p);
    if (standard) {
        // Every character the number's grammar takes belongs to the run, so
        // the number read from p is the run's leading number.
        if (p == end || !set.containsByte(*p)) return nullptr;
        const char* stop;
        if (!readLeadingNumber(text, reinterpret_cast<const char*>(end), out, &stop)) return nullptr;
        return numberRunEnd(p, reinterpret_cast<const uint8_t*>(stop), end, set);
    }
    const uint8_t* q = numberRunEnd(p, p, end, set);
    if (q == p || !readLeadingNumber(text, reinterpret_cast<const char*>(q), out)) return nullptr;
    return q;
}

}  // namespace json
