// The leading number of a text: the score file's "20 Kms" and the score
// server's replies.
#include "platform/core/LeadingNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>

namespace {

// Each row goes through integerValue, which skips leading blanks, takes an optional sign and the
// digits after it, and ignores what follows, so "  -7x" gives -7. A text with no number at its
// start, such as "" or "x1", gives 0 rather than an error.
TEST(LeadingNumber, IntegersSaturateAndNeverWrap) {
    const std::pair<const char*, long long> integers[] = {{"12", 12},
                                                          {"  -7x", -7},
                                                          {"+3", 3},
                                                          {"", 0},
                                                          {"x1", 0},
                                                          {"20 Kms", 20},
                                                          {"99999999999999999999", LLONG_MAX},
                                                          // Past the range: saturated, never wrapped (2^64 +
                                                          // 5 and 1.9e19 wrap to small values in 64 bits).
                                                          {"18446744073709551621", LLONG_MAX},
                                                          {"-18446744073709551621", LLONG_MIN},
                                                          {"19000000000000000000", LLONG_MAX},
                                                          {"9223372036854775807", LLONG_MAX},
                                                          {"-9223372036854775808", LLONG_MIN},
                                                          {"9223372036854775808", LLONG_MAX}};
    for (const auto& [text, value] : integers) EXPECT_EQ(core::integerValue(text), value) << text;
}

// The rows sit on both sides of the 32-bit limits. A plain cast of the 64-bit value would turn
// -2147483649 into 2147483647; the clamp gives INT32_MIN instead.
TEST(LeadingNumber, IntValueClampsTo32Bits) {
    const std::pair<const char*, int32_t> ints[] = {
        {"1 Kms", 1},
        {"2147483647 Kms", INT32_MAX},
        {"2147483648 Kms", INT32_MAX},  // 2^31 would wrap to negative
        {"4294967297", INT32_MAX},      // 2^32 + 1 would wrap to 1
        {"-2147483649", INT32_MIN},
        {"Kms", 0}};
    for (const auto& [text, value] : ints) EXPECT_EQ(core::intValue(text), value) << text;
}

// An exponent mark without digits is left unread, so "1e" gives 1, and hexadecimal is not
// understood: "0x10" stops at the x and gives 0, where strtod would give 16. Overflow becomes a
// signed infinity and underflow becomes 0.
TEST(LeadingNumber, DoublesReadTheLeadingDecimalNumber) {
    const std::pair<const char*, double> doubles[] = {
        {"2.5", 2.5},        {"  -1.5e3x", -1500},
        {"+.25", 0.25},      {"7 Kms", 7},
        {"x1", 0},           {"", 0},
        {"1e", 1},           {"--1", 0},
        {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL},
        {"1e-999", 0},       {"0x10", 0},
        {"3,5", 3},
    };
    // Exact comparison is sound here: the finite values expected are exact in binary, and an
    // infinity equals itself.
    for (const auto& [text, value] : doubles) EXPECT_EQ(core::doubleValue(text), value) << text;
    // The decimal point does not follow the locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // A parser that follows the locale would expect a comma, stop at the point and give 1. Where
    // the German locale is not installed, setlocale changes nothing and this repeats the check
    // under the current one.
    EXPECT_EQ(core::doubleValue("1.5"), 1.5);
    // The locale belongs to the whole process, so it is put back for later tests; a null result
    // means it was not changed.
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

// Blanks, a sign and leading zeros are passed over before the deciding character, which is why
// "007" and " -t" are true.
TEST(LeadingNumber, Flags) {
    const std::pair<const char*, bool> bools[] = {{"1", true},   {"0", false}, {"YES", true}, {"true", true},
                                                  {"no", false}, {"", false},  {"007", true}, {" -t", true}};
    for (const auto& [text, value] : bools) EXPECT_EQ(core::boolValue(text), value) << text;
}

}  // namespace
