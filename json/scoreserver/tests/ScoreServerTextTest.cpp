// The score-server client's text helpers: splitting the server's plain-text
// replies (their numbers: platform/core LeadingNumber).
#include <gtest/gtest.h>

#include "json/scoreserver/ScoreServerText.h"

namespace {

TEST(ScoreServerText, SplitsReplies) {
    EXPECT_EQ(scoreserver::split("a,,b", ',').size(), 3u);
}

}  // namespace
