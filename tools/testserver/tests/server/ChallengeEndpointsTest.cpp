// The challenge endpoints over HTTPS with the client's URL loading: a result
// sent for a copy is recorded with its attempt; a one-attempt challenge (or
// a won one) leaves the pending list for the completed one, while a lost
// attempt at a challenge of several stays pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tools/testserver/tests/server/SignedInFixture.h"

namespace testserver {
namespace {

using TestServerChallenges = selftest::SignedInFixture;

// The ids of the copies a list holds, in order.
std::vector<std::string> challengeCopyIds(const std::string& list) {
    static const std::regex copy("<challenges_user><id>([0-9]+)</id>");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), copy); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

TEST_F(TestServerChallenges, AResultEndsTheCopyUnlessAnotherAttemptIsLeft) {
    struct Case {
        int definition;  // 1: one attempt; 2: several
        const char* result;
        bool stillPending;
    };
    const Case cases[] = {{1, "lose", false}, {2, "lose", true}, {2, "tie", true}, {2, "win", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.definition) + " " + c.result);
        SocialState::Challenge challenge;
        challenge.definitionId = c.definition;
        challenge.senderId = ann_;
        challenge.data = "3";
        model().social().sendChallenge(challenge, {tester_});
        const std::vector<std::string> open =
            challengeCopyIds(get("challenges_users.xml", {{"incomplete", "1"}}));
        ASSERT_EQ(open.size(), 1u);
        const std::string id = open.front();
        const auto sent =
            send("POST", "challenges_users/" + id + "/update.xml",
                 {{"challenges_user[result_text]", "%@ drove 2 km"}, {"challenges_user[result]", c.result}});
        EXPECT_EQ(sent.status, 200) << sent.body;
        const auto copy = model().social().challengeToUser(std::stoi(id));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->result, c.result);
        EXPECT_EQ(copy->resultText, "%@ drove 2 km");
        EXPECT_EQ(copy->attempts, 1);
        const std::string pending = get("challenges_users.xml", {{"incomplete", "1"}});
        const std::string completed = get("challenges_users.xml", {{"complete", "1"}});
        const auto has = [&](const std::string& list) {
            const std::vector<std::string> copies = challengeCopyIds(list);
            return std::find(copies.begin(), copies.end(), id) != copies.end();
        };
        EXPECT_EQ(has(pending), c.stillPending);
        EXPECT_EQ(has(completed), !c.stillPending);
        if (c.stillPending)  // ignored, so the next case's copy is the one open
            send("POST", "challenges_users/" + id + "/update.xml", {{"challenges_user[ignored]", "1"}});
    }
}

}  // namespace
}  // namespace testserver
