// runTestInChild passes only when the child ran exactly one test and it
// passed: a child that ran nothing (a filter matching no test), failed or
// skipped is reported as failure, never as a pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/testing/ChildTest.h"

namespace {

using core::testing::kChildRanNoPassingTest;
using core::testing::runTestInChild;

constexpr const char* kRole = "VT_CHILD_TEST_ROLE";
constexpr const char* kSelf = "ChildTest.PassesOnlyWhenOneTestRanAndPassed";

}  // namespace

TEST(ChildTest, PassesOnlyWhenOneTestRanAndPassed) {
    // In the child: play the role the parent asked for.
    if (const char* role = std::getenv(kRole)) {
        const std::string r = role;
        if (r == "fail") ADD_FAILURE() << "failing on purpose";
        if (r == "skip") GTEST_SKIP() << "skipping on purpose";
        return;
    }
    const struct {
        const char* filter;
        const char* role;
        int expected;  // -2: any failing status
    } cases[] = {
        {kSelf, "pass", 0},
        {"ChildTest.*", "pass", 0},
        {kSelf, "fail", -2},
        {kSelf, "skip", kChildRanNoPassingTest},
        {"ChildTest.NoSuchTest", "pass", kChildRanNoPassingTest},
        {"NoSuchSuite.*", "pass", kChildRanNoPassingTest},
    };
    for (const auto& c : cases) {
        const int status = runTestInChild(c.filter, {std::string(kRole) + "=" + c.role});
        if (c.expected == -2)
            EXPECT_NE(status, 0) << c.filter << " as " << c.role;
        else
            EXPECT_EQ(status, c.expected) << c.filter << " as " << c.role;
    }
}
