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

// Only the signed-in player's own copy takes a result, and its text is
// bounded; the history counts the results recorded, per kind of challenge.
TEST_F(TestServerChallenges, OnlyTheOwnCopyTakesABoundedResultAndTheHistoryCountsThem) {
    SocialState::Challenge challenge;
    challenge.definitionId = 1;
    challenge.senderId = tester_;
    model().social().sendChallenge(challenge, {tester_});
    const int other = model().social().sendChallenge(challenge, {ann_});
    const std::string mine = challengeCopyIds(get("challenges_users.xml", {{"incomplete", "1"}})).at(0);
    std::string annsCopy;
    for (const auto& copy : model().social().challengesOf(ann_))
        if (copy.challengeId == other) annsCopy = std::to_string(copy.id);
    ASSERT_FALSE(annsCopy.empty());
    const std::string update = "/update.xml";
    struct Case {
        std::string copy;
        std::string text;
        int status;
    };
    const Case cases[] = {
        {annsCopy, "mine now", 403},         // another player's copy
        {mine, std::string(256, 'x'), 422},  // too long
        {"999", "nobody's", 404},            // no such copy
        {mine, std::string(255, 'y'), 200},  // at the bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy + " " + std::to_string(c.text.size()));
        const auto sent =
            send("POST", "challenges_users/" + c.copy + update,
                 {{"challenges_user[result_text]", c.text}, {"challenges_user[result]", "lose"}});
        EXPECT_EQ(sent.status, c.status) << sent.body;
    }
    EXPECT_EQ(model().social().challengeToUser(std::stoi(annsCopy))->result, "") << "left as it was";
    EXPECT_EQ(model().social().challengeToUser(std::stoi(mine))->resultText, std::string(255, 'y'));

    // One lost challenge of kind 1, none of kind 2.
    const std::string history = get("challenge_definitions.xml", {{"challenge_definition_stats", "1"}});
    static const std::regex stats(
        "<challenge_definition_stats>.*?<id>([0-9]+)</id>.*?<local_users_wins>([0-9]+)"
        "</local_users_wins><local_users_losses>([0-9]+)</local_users_losses>"
        "<local_users_ties>([0-9]+)</local_users_ties>");
    std::vector<std::string> records;
    for (auto it = std::sregex_iterator(history.begin(), history.end(), stats); it != std::sregex_iterator();
         ++it)
        records.push_back((*it)[1].str() + ": " + (*it)[2].str() + "/" + (*it)[3].str() + "/" +
                          (*it)[4].str());
    EXPECT_EQ(records, (std::vector<std::string>{"1: 0/1/0", "2: 0/0/0"})) << history;
}

// A copy is read by the players a challenge is between: its recipient and
// the challenge's sender, and a challenge's list of copies by its sender and
// its recipients; anyone else is refused (403), as for a write.
TEST_F(TestServerChallenges, OnlyThePlayersOfAChallengeReadItsCopies) {
    const int bob = model().addUser("Bob");
    SocialState::Challenge challenge;
    challenge.definitionId = 1;
    challenge.senderId = ann_;
    const int toMe = model().social().sendChallenge(challenge, {tester_, bob});
    const int betweenOthers = model().social().sendChallenge(challenge, {bob});
    challenge.senderId = tester_;
    const int fromMe = model().social().sendChallenge(challenge, {bob});
    const auto copyOf = [&](int challengeId, int recipient) {
        for (const auto& copy : model().social().challengesOf(recipient))
            if (copy.challengeId == challengeId) return std::to_string(copy.id);
        ADD_FAILURE() << "no copy of " << challengeId << " for " << recipient;
        return std::string();
    };
    struct Case {
        const char* what;
        std::string path;
        Params params;
        int status;
        size_t copies;  // listed when 200
    };
    const Case cases[] = {
        {"my copy", "challenges_users/" + copyOf(toMe, tester_), {}, 200, 1},
        {"another recipient's copy of a challenge to me",
         "challenges_users/" + copyOf(toMe, bob),
         {},
         403,
         0},
        {"the copy of a challenge I sent", "challenges_users/" + copyOf(fromMe, bob), {}, 200, 1},
        {"a copy between others", "challenges_users/" + copyOf(betweenOthers, bob), {}, 403, 0},
        {"who received a challenge to me",
         "challenges_users.xml",
         {{"challenge_id", std::to_string(toMe)}},
         200,
         2},
        {"who received a challenge I sent",
         "challenges_users.xml",
         {{"challenge_id", std::to_string(fromMe)}},
         200,
         1},
        {"who received a challenge between others",
         "challenges_users.xml",
         {{"challenge_id", std::to_string(betweenOthers)}},
         403,
         0},
        {"a challenge id that is no number", "challenges_users.xml", {{"challenge_id", "x"}}, 403, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = send("GET", c.path, c.params);
        EXPECT_EQ(read.status, c.status) << read.body;
        if (read.status == 200) {
            EXPECT_EQ(challengeCopyIds(read.body).size(), c.copies) << read.body;
        }
    }
}

}  // namespace
}  // namespace testserver
