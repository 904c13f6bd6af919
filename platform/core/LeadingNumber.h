#pragma once
// Reading the number at the start of a text, as the platform's string
// conversions do: "20 Kms" is 20, "  -7x" is -7, "x1" is 0. The score file's
// distances and the score server's replies are read this way.
//
// Pure functions; any thread.
#include <cstdint>
#include <string_view>

namespace core {

// The leading integer after white space and an optional sign (0 when there
// is none; saturates at the limits of long long).
long long integerValue(std::string_view text);
// integerValue clamped to the 32-bit range.
int32_t intValue(std::string_view text);
// The leading decimal number after white space and an optional sign, as a
// double ("2.5e3x" is 2500, "x" is 0; too large is infinite, too small 0).
// The decimal point is always '.', whatever the locale.
double doubleValue(std::string_view text);
// True when, after white space, an optional sign and leading zeros, the text
// begins with Y, y, T, t or a digit 1 to 9.
bool boolValue(std::string_view text);

}  // namespace core
