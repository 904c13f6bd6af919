// The score-server client's text helpers: escaping, and reading the
// server's plain-text numbers and flags.
#include <gtest/gtest.h>

#include <climits>

#include "json/scoreserver/ScoreServerConfig.h"
#include "json/scoreserver/ScoreServerText.h"

namespace {

TEST(ScoreServerText, RepliesAndEscaping) {
    EXPECT_EQ(scoreserver::percentEscape("aZ09-_.~ &=+/?#%\xc3\xa9"),
              "aZ09-_.~%20%26%3D%2B%2F%3F%23%25%C3%A9");
    const std::pair<const char*, long long> integers[] = {{"12", 12},
                                                          {"  -7x", -7},
                                                          {"+3", 3},
                                                          {"", 0},
                                                          {"x1", 0},
                                                          {"99999999999999999999", LLONG_MAX},
                                                          // Past the range: saturated, never wrapped (2^64 +
                                                          // 5 and 1.9e19 wrap to small values in 64 bits).
                                                          {"18446744073709551621", LLONG_MAX},
                                                          {"-18446744073709551621", LLONG_MIN},
                                                          {"19000000000000000000", LLONG_MAX},
                                                          {"9223372036854775807", LLONG_MAX},
                                                          {"-9223372036854775808", LLONG_MIN},
                                                          {"9223372036854775808", LLONG_MAX}};
    for (const auto& [text, value] : integers) EXPECT_EQ(scoreserver::integerValue(text), value) << text;
    const std::pair<const char*, bool> bools[] = {{"1", true},   {"0", false}, {"YES", true}, {"true", true},
                                                  {"no", false}, {"", false},  {"007", true}, {" -t", true}};
    for (const auto& [text, value] : bools) EXPECT_EQ(scoreserver::boolValue(text), value) << text;
    EXPECT_EQ(scoreserver::split("a,,b", ',').size(), 3u);
}

}  // namespace
