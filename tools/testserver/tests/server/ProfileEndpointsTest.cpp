// The endpoints behind a player's profile page, over HTTPS with the
// client's URL loading: the profile as two counted sections (whom the
// player follows, the games he plays), a player's score over his games, following and unfollowing, and the
// players of a game as the caller sees them (whether he follows them, and
// they him).
#include <gtest/gtest.h>

#include <regex>

#include "tools/testserver/tests/server/SignedInFixture.h"

namespace testserver {
namespace {

using selftest::elementTextsOf;

class TestServerProfile : public selftest::SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        bob_ = model().addUser("Bob");
    }
    std::string profileOf(int user) {
        selftest::Outcome o =
            send("GET", "profiles/" + std::to_string(user) + "/", {{"compared_to_user_id", "me"}});
        EXPECT_EQ(o.status, 200) << o.body;
        return o.body;
    }

    int bob_ = 0;
};

TEST_F(TestServerProfile, TheProfileCountsWhomThePlayerFollowsAndTheGamesHePlays) {
    model().social().follow(ann_, tester_);
    model().social().follow(ann_, bob_);
    model().social().setPlays(ann_, "1", 300);
    model().social().setPlays(ann_, "2", 40);
    model().social().setPlays(ann_, "70", 5);

    const std::string ann = profileOf(ann_);
    EXPECT_EQ(elementTextsOf(ann, "identifier"), (std::vector<std::string>{"friends", "games"}));
    EXPECT_EQ(elementTextsOf(ann, "total_entries"), (std::vector<std::string>{"2", "3"}));
    // Friends as the caller sees them, then the games by name.
    EXPECT_EQ(elementTextsOf(ann, "name"),
              (std::vector<std::string>{"Tester", "Bob", "Varnotrek", "Other Road", "Game 70"}));

    const std::string bob = profileOf(bob_);
    EXPECT_EQ(elementTextsOf(bob, "total_entries"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(elementTextsOf(bob, "name"), std::vector<std::string>{});

    // A player's record carries his score over the games he plays.
    model().social().follow(tester_, ann_);
    EXPECT_EQ(elementTextsOf(get("users.xml", {{"name", "Ann"}}), "gamer_score"),
              std::vector<std::string>{"345"});
    EXPECT_EQ(elementTextsOf(profileOf(tester_), "gamer_score"), std::vector<std::string>{"345"})
        << "Ann among the caller's friends";
}

TEST_F(TestServerProfile, FollowingAndUnfollowingShowInTheListsAndTheCounts) {
    model().social().follow(bob_, tester_);  // Bob follows the caller
    model().social().setPlays(bob_, "1", 120);
    const Params whoIsPlaying{
        {"user_id", "me"}, {"scope", "people-of-interest"}, {"with_client_application", "1"}};

    ASSERT_EQ(send("POST", "users/" + std::to_string(bob_) + "/following.xml").status, 200);
    std::string body = send("GET", "users.xml", whoIsPlaying).body;
    EXPECT_EQ(elementTextsOf(body, "name"), (std::vector<std::string>{"Online Now", "All", "Bob"}));
    EXPECT_EQ(elementTextsOf(body, "followed_by_local_user"), std::vector<std::string>{"true"});
    EXPECT_EQ(elementTextsOf(body, "following_local_user"), std::vector<std::string>{"true"});
    EXPECT_EQ(elementTextsOf(profileOf(tester_), "total_entries"), (std::vector<std::string>{"1", "0"}));

    ASSERT_EQ(send("DELETE", "users/" + std::to_string(bob_) + "/following.xml").status, 200);
    body = send("GET", "users.xml", whoIsPlaying).body;
    EXPECT_EQ(elementTextsOf(body, "followed_by_local_user"), std::vector<std::string>{});
    EXPECT_EQ(elementTextsOf(profileOf(tester_), "total_entries"), (std::vector<std::string>{"0", "0"}));

    EXPECT_EQ(send("POST", "users/999/following.xml").status, 404) << "nobody to follow";
}

TEST_F(TestServerProfile, TheFullAlphabeticalListIsEveryFollowedPlayerByNameInOneList) {
    const int zed = model().addUser("Zed");
    const int amy = model().addUser("amy");
    for (const int u : {zed, bob_, amy}) model().social().follow(tester_, u);
    model().social().setPlays(bob_, "1", 10);
    model().social().setPlays(zed, "1", 10);

    std::string body = send("GET", "users.xml", Params{{"full_alphabetical_list", "1"}}).body;
    EXPECT_EQ(elementTextsOf(body, "name"), (std::vector<std::string>{"amy", "Bob", "Zed"})) << "no sections";
    body = send("GET", "users.xml",
                Params{{"full_alphabetical_list", "true"},
                       {"with_client_application", "1"},
                       {"not_sectioned", "yes"}})
               .body;
    EXPECT_EQ(elementTextsOf(body, "name"), (std::vector<std::string>{"Bob", "Zed"}))
        << "only the game's players";
}

}  // namespace
}  // namespace testserver
