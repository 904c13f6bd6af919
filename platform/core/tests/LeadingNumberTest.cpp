// The leading number of a text: the score file's "20 Kms" and the score
// server's replies.
#include "platform/core/LeadingNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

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

TEST(LeadingNumber, Flags) {
    const std::pair<const char*, bool> bools[] = {{"1", true},   {"0", false}, {"YES", true}, {"true", true},
                                                  {"no", false}, {"", false},  {"007", true}, {" -t", true}};
    for (const auto& [text, value] : bools) EXPECT_EQ(core::boolValue(text), value) << text;
}

}  // namespace
