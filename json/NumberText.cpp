// Decimal text to double, correctly rounded. Three paths, fastest first:
//  - mantissa and power of ten both exact in a double: one operation;
//  - up to 19 digits: the mantissa times a 128-bit approximation of the power
//    of ten, which settles all but very rare inputs (the method published by
//    Lemire, after Eisel);
//  - otherwise, and for those rare inputs, std::from_chars.
#include "json/NumberText.h"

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

// Moves past a run of digits, accumulating them into m (which wraps when the
// run is longer than 19 digits; callers count digits and take another path).
// Eight bytes at a time while eight remain: a shorter run is moved to the top
// of the word, with '0' bytes below it, and read the same way.
inline const char* scanDigits(const char* s, const char* end, uint64_t& m) {
    while (end - s >= 8) {
        uint64_t v;
        std::memcpy(&v, s, 8);
        unsigned n = leadingDigitCount(v);
        if (n == 8) {
            m = m * 100000000 + valueOfEightDigits(v);
            s += 8;
            continue;
        }
        if (n) {
            m = m * kPowersOfTenToEight[n] + valueOfLeadingDigits(v, n);
        }
        return s + n;
    }
    for (; s < end && isDigit(*s); ++s) m = m * 10 + static_cast<uint64_t>(*s - '0');
    return s;
}

// ---------------------------------------------------------------------------
// The product path. A value w x 10^q is w x 5^q x 2^q: the binary exponent
// comes from q directly, and the significand from the top bits of w (shifted
// to bit 63) times the 128 leading bits of 5^q. The table holds those bits
// for q = -342 to 308 (below, every 19-digit mantissa rounds to zero; above,
// to infinity): truncated for q >= 0 and rounded up for q < 0, so that the
// true product always lies within one unit of the computed one; the
// rounding is then decided from the product alone unless it is too close to
// call, which sends the number to std::from_chars.

constexpr int kSmallestQ = -342, kLargestQ = 308;

// Unsigned integers of up to 28 64-bit words, least significant first: just
// what building the table takes.
struct Wide {
    static constexpr int kWords = 28;
    uint64_t w[kWords] = {};

    constexpr int bitLength() const {
        for (int i = kWords - 1; i >= 0; --i)
            if (w[i]) return i * 64 + 64 - __builtin_clzll(w[i]);
        return 0;
    }
    constexpr void multiplyBy5() {
        unsigned __int128 carry = 0;
        for (uint64_t& x : w) {
            carry += static_cast<unsigned __int128>(x) * 5;
            x = static_cast<uint64_t>(carry);
            carry >>= 64;
        }
    }
    constexpr void divideBy5() {  // rounding down
        unsigned __int128 rest = 0;
        for (int i = kWords - 1; i >= 0; --i) {
            unsigned __int128 cur = rest << 64 | w[i];
            w[i] = static_cast<uint64_t>(cur / 5);
            rest = cur % 5;
        }
    }
    constexpr uint64_t bitsAt(int from) const {  // the 64 bits from bit `from` up
        int word = from / 64, shift = from % 64;
        uint64_t low = word < kWords ? w[word] >> shift : 0;
        uint64_t high = shift && word + 1 < kWords ? w[word + 1] << (64 - shift) : 0;
        return low | high;
    }
    constexpr Wide shiftedRight(int bits) const {
        Wide r;
        for (int i = 0; i < kWords; ++i) r.w[i] = bitsAt(bits + i * 64);
        return r;
    }
    constexpr void addOne() {
        for (uint64_t& x : w)
            if (++x != 0) break;
    }
    // The top 128 bits (shifted up when shorter): high word, then low.
    constexpr void top128(uint64_t out[2]) const {
        int from = bitLength() - 128;
        if (from >= 0) {
            out[0] = bitsAt(from + 64);
            out[1] = bitsAt(from);
        } else {
            int up = -from;  // the value has fewer than 128 bits (and fits in two words)
            unsigned __int128 v = static_cast<unsigned __int128>(w[1]) << 64 | w[0];
            v <<= up;
            out[0] = static_cast<uint64_t>(v >> 64);
            out[1] = static_cast<uint64_t>(v);
        }
    }
};

struct PowersOfFive {
    uint64_t bits[kLargestQ - kSmallestQ + 1][2];

    constexpr PowersOfFive() : bits{} {
        // 5^k for k >= 0: its leading 128 bits (shifted up when shorter);
        // its length is kept for the negative powers.
        int length[-kSmallestQ + 1] = {};
        Wide power;
        power.w[0] = 1;
        for (int k = 0; k <= -kSmallestQ; ++k) {
            if (k) power.multiplyBy5();
            length[k] = power.bitLength();
            if (k <= kLargestQ) power.top128(bits[k - kSmallestQ]);
        }
        // 5^-k as floor(2^b / 5^k) + 1 with b the length of 5^k plus 127 for
        // k <= 27 (exactly 128 bits), else twice that length plus 128, cut to
        // its leading 128 bits. floor(2^b / 5^k) is floor(2^B / 5^k) shifted
        // down by B - b: dividing by 5 k times rounds the same as once by 5^k.
        constexpr int kTotal = Wide::kWords * 64 - 1;
        Wide quotient;
        quotient.w[Wide::kWords - 1] = uint64_t{1} << 63;  // 2^kTotal
        for (int k = 1; k <= -kSmallestQ; ++k) {
            quotient.divideBy5();
            int b = k <= 27 ? length[k] + 127 : 2 * length[k] + 128;
            Wide c = quotient.shiftedRight(kTotal - b);
            c.addOne();
            c.top128(bits[-k - kSmallestQ]);
        }
    }
};

// Built by the compiler.
constexpr PowersOfFive kPowersOfFive;

enum class Product { Done, Overflow, Undecided };

// w x 10^q (w not zero, at most 19 digits) as the nearest double.
Product productPath(uint64_t w, long q, bool negative, double* out) {
    if (q < kSmallestQ) {
        *out = negative ? -0.0 : 0.0;
        return Product::Done;
    }
    if (q > kLargestQ) return Product::Overflow;
    const int zeros = __builtin_clzll(w);
    w <<= zeros;
    const uint64_t* power = kPowersOfFive.bits[q - kSmallestQ];
    unsigned __int128 first = static_cast<unsigned __int128>(w) * power[0];
    uint64_t high = static_cast<uint64_t>(first >> 64), low = static_cast<uint64_t>(first);
    // The 55 bits that matter may still change with the lower half of the
    // power when the bits below them are all ones.
    if ((high & 0x1FF) == 0x1FF) {
        unsigned __int128 second = static_cast<unsigned __int128>(w) * power[1];
        uint64_t carry = static_cast<uint64_t>(second >> 64);
        low += carry;
        if (carry > low) ++high;
    }
    // Beyond the powers whose product is exact enough, all ones below could
    // still be a carry short: leave those to the general path.
    if (low == ~uint64_t{0} && (q < -27 || q > 55)) return Product::Undecided;
    const int upper = static_cast<int>(high >> 63);
    uint64_t mantissa = high >> (upper + 9);
    // floor(q x log2(10)) + 63 from the product's shifts, plus the double's bias.
    int power2 = static_cast<int>(((152170 + 65536) * q) >> 16) + 63 + upper - zeros + 1023;
    if (power2 <= 0) {  // below the smallest normal double
        if (-power2 + 1 >= 64) {
            *out = negative ? -0.0 : 0.0;
            return Product::Done;
        }
        mantissa >>= -power2 + 1;
        mantissa += mantissa & 1;
        mantissa >>= 1;
        power2 = mantissa < (uint64_t{1} << 52) ? 0 : 1;
    } else {
        // Exactly half way between two doubles can only happen where 5^q is
        // exact in the product; round to even there.
        if (low <= 1 && q >= -4 && q <= 23 && (mantissa & 3) == 1 && (mantissa << (upper + 9)) == high)
            mantissa &= ~uint64_t{1};
        mantissa += mantissa & 1;
        mantissa >>= 1;
        if (mantissa >= (uint64_t{2} << 52)) {
            mantissa = uint64_t{1} << 52;
            ++power2;
        }
        mantissa &= ~(uint64_t{1} << 52);
        if (power2 >= 0x7FF) return Product::Overflow;
    }
    uint64_t word = mantissa | static_cast<uint64_t>(power2) << 52 | static_cast<uint64_t>(negative) << 63;
    std::memcpy(out, &word, sizeof word);
    return Product::Done;
}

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
    switch (productPath(mantissa, decimalExponent, negative, out)) {
        case Product::Done:
            return true;
        case Product::Overflow:
            return false;
        case Product::Undecided:
            break;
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
