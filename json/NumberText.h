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

// Scans a number the way the data scanner does: the run of `set` (see
// numberRunEnd) at p, read as its leading decimal number. Answers the end of
// the run, or null when the run is empty or holds no number that a double can
// hold. With the standard set (`standard`: set == standardNumberCharacters())
// the digits are read in the same pass as the run.
const uint8_t* scanNumberRun(const uint8_t* p, const uint8_t* end, const CharacterSet& set, bool standard,
                             double* out) noexcept;

}  // namespace json
