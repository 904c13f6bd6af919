// The run's rules that need no stage: the name cut for the best-ten list and
// the five achievement conditions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/Achievements.h"
#include "game/PlayerName.h"
#include "game/testing/RecordingOnline.h"

namespace {

// Two parameterised suites run table rows through the game's rule functions, with no director or
// window. A name row passes its typed text to cutPlayerName and compares the result. An
// achievement row passes distance and score to checkAchievements with a recording online client,
// then compares both the calls made and the score left behind. Each row's name becomes the test's
// name.
struct Cut {
    const char* name;
    std::string typed;
    std::string kept;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the struct's namespace;
// without it a failure would print the row's raw bytes.
void PrintTo(const Cut& c, std::ostream* out) {
    *out << c.name;
}

class NameCuts : public ::testing::TestWithParam<Cut> {};

TEST_P(NameCuts, KeepTenUtf16UnitsWithoutSplittingACharacter) {
    EXPECT_EQ(game::cutPlayerName(GetParam().typed), GetParam().kept);
}

// Nine digits and a pair make eleven units, so the whole pair goes and nine remain. The stray-byte
// literal is split because a hex escape would otherwise swallow the following "cd".
INSTANTIATE_TEST_SUITE_P(
    Names, NameCuts,
    ::testing::Values(Cut{"Short", "Ann", "Ann"}, Cut{"ExactlyTen", "0123456789", "0123456789"},
                      Cut{"Eleven", "0123456789X", "0123456789"},
                      // Two-byte and three-byte characters are one unit each.
                      Cut{"AccentsCountOne",
                          "\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb",
                          "\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb"},
                      Cut{"CjkCountsOne",
                          "\u6771\u4eac\u6771\u4eac\u6771\u4eac\u6771\u4eac\u6771\u4eac\u6771",
                          "\u6771\u4eac\u6771\u4eac\u6771\u4eac\u6771\u4eac\u6771\u4eac"},
                      // A character beyond U+FFFF is a surrogate pair: two units.
                      Cut{"PairAtTheTenthUnitIsLeftOut", "012345678\U0001F600", "012345678"},
                      Cut{"PairEndingAtTheTenthUnitStays", "01234567\U0001F600X", "01234567\U0001F600"},
                      Cut{"FivePairs", "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
                          "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"},
                      // Bytes that are not UTF-8 become U+FFFD, one unit each.
                      Cut{"StrayContinuationByte",
                          "ab\x80"
                          "cd",
                          "ab\uFFFDcd"},
                      Cut{"TruncatedSequence", "abc\xE2\x82", "abc\uFFFD\uFFFD"},
                      Cut{"EncodedSurrogate", "a\xED\xA0\x80", "a\uFFFD\uFFFD\uFFFD"},
                      Cut{"Overlong", "a\xC0\xAF", "a\uFFFD\uFFFD"}, Cut{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct Condition {
    const char* name;
    int32_t distance;
    int32_t score;
    // Order matters, as the recorded calls are compared as a list.
    std::vector<std::string> reported;
    // Differs from score only in the clean twenty-kilometre row, where 200 becomes 210; a second
    // check with 210 then reports nothing.
    int32_t scoreAfter;
};

void PrintTo(const Condition& c, std::ostream* out) {
    *out << c.name;
}

class Achievements : public ::testing::TestWithParam<Condition> {};

TEST_P(Achievements, AreReportedForEveryConditionThatHolds) {
    const Condition c = GetParam();
    game::testing::RecordingOnline online;
    // A local copy, because checkAchievements may change the score it is given.
    int32_t score = c.score;
    game::checkAchievements(c.distance, score, online);
    std::vector<std::string> expected;
    for (const std::string& id : c.reported) expected.push_back("reportAchievement " + id + " 100");
    EXPECT_EQ(online.calls(), expected);
    EXPECT_EQ(score, c.scoreAfter);
}

// Bonus is the score beyond ten points per kilometre: 10100 at 10 km leaves 10000 and reports,
// 10099 leaves 9999 and does not. At 300000000 km that product, 3000000000, exceeds int32_t;
// wrapped negative, it would look like a huge bonus.
INSTANTIATE_TEST_SUITE_P(
    Runs, Achievements,
    ::testing::Values(Condition{"Nothing", 5, 50, {}, 50},
                      Condition{"TwentyCleanKilometres", 20, 200, {"789652"}, 210},
                      Condition{"TwentyWithABlownUpCar", 20, 300, {}, 300},
                      Condition{"AfterTheExtraTenPoints", 20, 210, {}, 210},
                      Condition{"NinetyNineIsNotAHundred", 99, 990, {}, 990},
                      Condition{"AHundredKilometres", 100, 1000, {"789642"}, 1000},
                      Condition{"FiveHundredKilometres", 500, 5000, {"789642", "789672"}, 5000},
                      Condition{"TenThousandBonusPoints", 10, 10100, {"789632"}, 10100},
                      Condition{"JustBelowTenThousand", 10, 10099, {}, 10099},
                      Condition{"FiftyThousandBonusPoints", 1, 50010, {"789662", "789632"}, 50010},
                      Condition{"HugeDistanceDoesNotOverflow", 300000000, 0, {"789642", "789672"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
