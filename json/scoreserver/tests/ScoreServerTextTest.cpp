// The score-server client's text helpers: escaping and splitting the
// server's plain-text replies (their numbers: platform/core LeadingNumber).
#include <gtest/gtest.h>

#include "json/scoreserver/ScoreServerConfig.h"
#include "json/scoreserver/ScoreServerText.h"

namespace {

TEST(ScoreServerText, RepliesAndEscaping) {
    EXPECT_EQ(scoreserver::percentEscape("aZ09-_.~ &=+/?#%\xc3\xa9"),
              "aZ09-_.~%20%26%3D%2B%2F%3F%23%25%C3%A9");
    EXPECT_EQ(scoreserver::split("a,,b", ',').size(), 3u);
}

}  // namespace
