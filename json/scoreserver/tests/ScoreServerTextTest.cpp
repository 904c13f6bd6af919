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
    const std::pair<const char*, long long> integers[] = {
        {"12", 12}, {"  -7x", -7}, {"+3", 3}, {"", 0}, {"x1", 0}, {"99999999999999999999", LLONG_MAX}};
    for (const auto& [text, value] : integers) EXPECT_EQ(scoreserver::integerValue(text), value) << text;
    const std::pair<const char*, bool> bools[] = {{"1", true},   {"0", false}, {"YES", true}, {"true", true},
                                                  {"no", false}, {"", false},  {"007", true}, {" -t", true}};
    for (const auto& [text, value] : bools) EXPECT_EQ(scoreserver::boolValue(text), value) << text;
    EXPECT_EQ(scoreserver::split("a,,b", ',').size(), 3u);
}

}  // namespace
