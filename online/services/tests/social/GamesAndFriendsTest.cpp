// The friends, client-application, profile, game-discovery and
// application-description services against the local test server: each
// operation's method, path and parameters as the server received them and
// its reply decoded into records; the local game's profile answered without
// a request; following and followers; ids escaped into paths; and every
// decoding operation given a broken reply.
#include <functional>
#include <map>

#include "online/services/social/OFApplicationDescriptionService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/social/OFCurrentUser.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "online/services/social/OFProfileRecords.h"
#include "online/services/social/OFProfileService.h"
#include "online/services/testing/SocialNet.h"
#include "online/services/users/OFUsersCredentialService.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using kernelnet::Recorder;
using socialtesting::Params;
using testserver::Reply;

// One operation under test, as data: how to call it, what the server must see and how many records
// must come back. The table in rows() is run by three tests, which differ in how the server
// replies and in what they check.
struct Row {
    // Used for the failure trace and also as the key into the banner table of
    // EachOperationsBannerIsWhatTheGameIsTold, so a renamed row has to be renamed there too.
    const char* what;
    // Takes the recorder as an argument instead of holding one, so the same row can be run several
    // times, each with a fresh recorder. The returned handle is non-null when a request was
    // started.
    std::function<core::Ref<OFRequestHandle>(Recorder&)> call;
    const char* method;
    const char* path;  // as the server decoded it
    // Compared as a whole with what plainParams gives for the request, so an unexpected extra
    // parameter fails the row just as a missing one does.
    Params params;
    // Zero covers two cases: operations whose reply carries nothing, such as the two deletes, and
    // lists that are empty by the time the row runs. BrokenRepliesReachTheFailureCallback skips
    // both.
    size_t records;  // in the reply's series
};

// Starts the five services once per test and seeds two more players. The local player is user 1
// and the local game is "1"; the expected paths and parameters in the tests rest on these two ids.
class GamesAndFriends : public socialtesting::SocialNet {
protected:
    // The base fixture is set up first, since the services and the server's model used here come
    // from it.
    void SetUp() override {
        SocialNet::SetUp();
        friends = start<OFFriendsService>();
        games = start<OFClientApplicationService>();
        profiles = start<OFProfileService>();
        discovery = start<OFGameDiscoveryService>();
        descriptions = start<OFApplicationDescriptionService>();
        // The order matters: ids are handed out as players are added, and the rows and tests name
        // these players as "2" and "3". A player added ahead of them would shift both ids.
        srv().model().addUser("Rival");                // 2
        srv().model().addUser("Friend");               // 3
        srv().model().social().setPlays(3, "7", 120);  // the lists "with app" 7 show players of it only
    }

    // The order is part of the table: the rows act on one server model, so an early row that
    // follows, stops following or removes a follower decides what the later lists hold. Ids are
    // resolved before sending: an empty player id or "1" goes out as "me", and an empty game id
    // goes out as "1". A player other than the local one gets "compared_to_user_id", as the
    // profile rows for "2" and "1" show.
    std::vector<Row> rows() {
        auto s = [](Recorder& r) { return r.onSuccess(); };
        auto f = [](Recorder& r) { return r.onFailure(); };
        return {
            {"follow",
             [&](Recorder& r) { return friends->makeLocalUserFollow("2", s(r), f(r)); },
             "POST",
             "/users/2/following.xml",
             {},
             1},
            {"stop following",
             [&](Recorder& r) { return friends->makeLocalUserStopFollowing("2", s(r), f(r)); },
             "DELETE",
             "/users/2/following.xml",
             {},
             0},
            {"remove follower",
             [&](Recorder& r) { return friends->removeLocalUsersFollower("3", s(r), f(r)); },
             "DELETE",
             "/users/3/following.xml",
             {{"follower", "yes"}},
             0},
            {"followed by local",
             [&](Recorder& r) { return friends->getUsersFollowedByLocalUser(2, s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"page", "2"}, {"user_id", "me"}, {"scope", "people-of-interest"}},
             2},
            {"followed by user",
             [&](Recorder& r) { return friends->getUsersFollowedByUser("3", 1, s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"page", "1"}, {"user_id", "3"}, {"scope", "people-of-interest"}},
             2},
            {"all followed alphabetical",
             [&](Recorder& r) { return friends->getAllUsersFollowedByLocalUserAlphabetical(s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"full_alphabetical_list", "1"}, {"user_id", "me"}, {"scope", "people-of-interest"}},
             1},  // one flat list by name: the player followed
            {"followers of local",
             [&](Recorder& r) { return friends->getUsersFollowingLocalUser(1, false, s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"page", "1"}, {"scope", "followers"}},
             0},
            {"followers excluding",
             [&](Recorder& r) { return friends->getUsersFollowingUser("3", true, 4, s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"page", "4"}, {"user_id", "3"}, {"scope", "followers"}, {"im-not-following", "1"}},
             0},  // one follower: page 4 is past the end
            {"followed with app",
             [&](Recorder& r) { return friends->getUsersWithAppFollowedByLocalUser("", 1, s(r), f(r)); },
             "GET",
             "/users.xml",
             {{"page", "1"},
              {"user_id", "me"},
              {"scope", "people-of-interest"},
              {"with_client_application", "1"}},
             2},
            {"all with app alphabetical",
             [&](Recorder& r) {
                 // The first argument is the game, the second the player; the empty player becomes
                 // "me". One record is expected because player 3, who is followed at this point,
                 // was given game "7" in SetUp. Unlike the alphabetical list without a game, this
                 // one also sends "not_sectioned".
                 return friends->getAllUsersWithAppFollowedByUserAlphabetical("7", "", s(r), f(r));
             },
             "GET",
             "/users.xml",
             {{"full_alphabetical_list", "1"},
              {"with_client_application", "7"},
              {"not_sectioned", "yes"},
              {"user_id", "me"},
              {"scope", "people-of-interest"}},
             1},
            {"invitable",
             [&](Recorder& r) { return friends->getInvitableFriends(3, s(r), f(r)); },
             "GET",
             "/invites/new/invitable_friends",
             {{"page", "3"}},
             1},  // the followed player who does not play the game
            {"played games of friends",
             [&](Recorder& r) { return games->getPlayedGamesForLocalUsersFriends(1, s(r), f(r)); },
             "GET",
             "/apps.xml",
             {{"page", "1"}, {"scope", "people-of-interest"}},
             2},
            {"played games of another",
             [&](Recorder& r) { return games->getPlayedGamesForUser("2", true, 1, 10, s(r), f(r)); },
             "GET",
             "/profiles/2/list_games",
             {{"page", "1"}, {"per_page", "10"}, {"compared_to_user_id", "me"}, {"only_favorites", "1"}},
             1},  // the seeded favourite alone
            {"played games of self by id",
             [&](Recorder& r) { return games->getPlayedGamesForUser("1", false, 2, 5, s(r), f(r)); },
             "GET",
             "/profiles/me/list_games",
             {{"page", "2"}, {"per_page", "5"}},
             2},
            {"review",
             [&](Recorder& r) { return games->getPlayerReviewForGame("", "2", s(r), f(r)); },
             "GET",
             "/client_applications/1/users/2.xml",
             {},
             1},
            {"profile of another game",
             [&](Recorder& r) { return games->getGameProfilePageInfo("5", s(r), f(r)); },
             "GET",
             "/apps/5.xml",
             {{"game_profile_page_info", "1"}},
             1},
            {"comparison",
             [&](Recorder& r) { return games->getGameProfilePageComparisonInfo("", "2", s(r), f(r)); },
             "GET",
             "/apps/1.xml",
             {{"game_profile_page_info", "1"}, {"compared_user_id", "2"}},
             1},
            {"favourite with review",
             [&](Recorder& r) { return games->makeGameFavorite("", "Great", s(r), f(r)); },
             "POST",
             "/client_applications/1/users/review.xml",
             {{"client_application_user[review]", "Great"}, {"client_application_user[favorite]", "1"}},
             1},
            {"unfavourite",
             [&](Recorder& r) { return games->unfavoriteGame("4", s(r), f(r)); },
             "POST",
             "/client_applications/4/users/review.xml",
             {{"client_application_user[favorite]", "0"}},
             1},
            {"profile of another",
             [&](Recorder& r) { return profiles->getProfileForUser("2", s(r), f(r)); },
             "GET",
             "/profiles/2/",
             {{"compared_to_user_id", "me"}},
             2},
            {"own profile by id",
             [&](Recorder& r) { return profiles->getProfileForUser("1", s(r), f(r)); },
             "GET",
             "/profiles/me/",
             {},
             2},
            {"own profile",
             [&](Recorder& r) { return profiles->getLocalPlayerProfile(s(r), f(r)); },
             "GET",
             "/profiles/me/",
             {},
             2},
            {"gamer score",
             [&](Recorder& r) { return profiles->getGamerscoreForUser("", s(r), f(r)); },
             "GET",
             "/profiles/me/gamerscore",
             {},
             1},
            {"discovery page",
             [&](Recorder& r) { return discovery->getDiscoveryPageNamed("developers_picks", 2, s(r), f(r)); },
             "GET",
             "/game_discovery_categories/developers_picks.xml",
             {{"page", "2"}, {"orientation", "portrait"}},
             2},
            {"unnamed discovery page",
             [&](Recorder& r) { return discovery->getGameDiscoveryCategories(s(r), f(r)); },
             "GET",
             "/game_discovery_categories",
             {{"page", "1"}, {"orientation", "portrait"}},
             2},  // the banner's section and the list's
            {"featured placement",
             [&](Recorder& r) { return discovery->getNowPlayingFeaturedPlacement(s(r), f(r)); },
             "GET",
             "/game_discovery_categories/now_playing_featured_placement.xml",
             {{"page", "1"}, {"orientation", "portrait"}},
             3},
            {"application description",
             [&](Recorder& r) { return descriptions->getShowWithId("8", s(r), f(r)); },
             "GET",
             "/client_applications/8/application_descriptions.xml",
             {},
             1},
        };
    }

    // Runs one row and checks the request the server received.
    void expectRequest(const Row& row, bool succeeds) {
        // Names the row in every failure below; without it a failure in the loop would not tell
        // which operation it belongs to.
        SCOPED_TRACE(row.what);
        // The log keeps the requests of earlier rows, so its size is noted before the call and
        // lastRequest is given that mark to look past them.
        const size_t before = srv().log().entries().size();
        auto r = Recorder::make();
        // A handle means a request was really started. Calls that are answered locally or fail at
        // once return a null one, as later tests show.
        EXPECT_TRUE(row.call(*r));
        // An ASSERT in a helper leaves only the helper: the caller's loop goes on with the next
        // row, so one stuck operation does not hide the results of the others.
        ASSERT_TRUE(waitFor(*r));
        const testserver::LogEntry e = lastRequest(before);
        EXPECT_EQ(testserver::effectiveMethod(e.request), row.method);
        EXPECT_EQ(e.request.path, row.path);
        EXPECT_EQ(plainParams(e), row.params);
        // explain() puts the reason for a rejected signature into the failure message.
        EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
        // By now the request has been checked in both cases, because a broken reply changes
        // nothing about what was sent. A failed call leaves no series to count, so the check ends
        // here.
        if (!succeeds) {
            EXPECT_EQ(r->failures, 1);
            return;
        }
        ASSERT_EQ(r->successes, 1) << srv().log().transcript();
        // A row with 0 records must still deliver a series, an empty one; null is a failure. The
        // check also has to stop the helper before the count below dereferences the pointer.
        ASSERT_NE(series(*r), nullptr);
        EXPECT_EQ(series(*r)->count(), row.records);
    }

    // The fixture holds a reference to each service for the whole test. The current-user test
    // passes friends and games on to the facade by reference and relies on that.
    core::Ref<OFFriendsService> friends;
    core::Ref<OFClientApplicationService> games;
    core::Ref<OFProfileService> profiles;
    core::Ref<OFGameDiscoveryService> discovery;
    core::Ref<OFApplicationDescriptionService> descriptions;
};

TEST_F(GamesAndFriends, EachOperationSendsItsRequestAndDecodesTheReply) {
    // follow(a, b) makes a follow b. The first three rows change this graph: 1 follows 2 again,
    // then stops, and 3 is removed as a follower of 1. What remains is 1 following 3 and 3
    // following 2. Hence the local player's alphabetical list holds one player and the list of the
    // local player's followers is empty.
    srv().model().social().follow(1, 2);
    srv().model().social().follow(1, 3);
    srv().model().social().follow(3, 2);
    srv().model().social().follow(3, 1);
    // Runs in table order against one server, so a row moved or inserted among the first ones can
    // change the counts of the lists after it.
    for (const Row& row : rows()) expectRequest(row, true);
}

// Which operations load with a status banner, and the notice the game's
// notification delegate is told ("text category.type"; "none": a banner
// without a notice; absent: no banner at all).
TEST_F(GamesAndFriends, EachOperationsBannerIsWhatTheGameIsTold) {
    srv().model().social().follow(1, 2);
    // Keyed by Row::what. A row left out here, such as "invitable" or the profile and discovery
    // rows, is expected to cause no notice at all, which is stricter than leaving it unchecked.
    const std::map<std::string, std::string> banners = {
        {"follow", "Followed 1.0"},
        {"stop following", "Stopped Following 1.0"},
        {"remove follower", "Removed Follower 1.0"},
        {"followed by local", "Downloaded Friends 1.0"},
        {"followed by user", "Downloaded Friends 1.0"},
        {"all followed alphabetical", "Downloaded Friends 1.0"},
        {"followers of local", "Downloaded Followers 1.0"},
        {"followers excluding", "Downloaded Followers 1.0"},
        {"followed with app", "Downloaded Friends 1.0"},
        {"all with app alphabetical", "Downloaded Friends 1.0"},
        {"played games of friends", "Downloaded Game Information 1.0"},
        {"played games of another", "Downloaded Game Information 1.0"},
        {"played games of self by id", "Downloaded Game Information 1.0"},
        {"review", "Downloading 1.0"},
        {"profile of another game", "Downloading Game Information 1.0"},
        {"comparison", "Downloading Game Information 1.0"},
        {"favourite with review", "none"},
        {"unfavourite", "none"},
        {"application description", "Downloaded Application Description 1.0"},
    };
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // Notices pile up in the front end across calls, so they are cleared to tie what is found
        // afterwards to this row alone.
        m_front.notices.clear();
        auto r = Recorder::make();
        // Neither the handle nor the outcome matters here, only that the operation has finished
        // before the notices are read.
        row.call(*r);
        ASSERT_TRUE(waitFor(*r));
        const auto banner = banners.find(row.what);
        // Whole lists are compared, so a notice given twice fails as well. An absent row expects
        // an empty list, while "none" expects a list holding that one word.
        EXPECT_EQ(m_front.notices, banner == banners.end() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{banner->second});
    }
}

TEST_F(GamesAndFriends, BrokenRepliesReachTheFailureCallback) {
    // Must exist before the broken replies arrive, since the refusal is logged while they are
    // being read.
    core::testing::LogExpectations log;
    log.expect("refused: reply is not well-formed XML");
    // Two ways of being malformed: the first stops in the middle of an element, as a cut-off
    // transfer would; the second is complete, but a user element is closed by a played_game tag.
    const Reply broken[] = {
        Reply::raw("<resources><played_game><id>1</id><name>Var", "application/xml"),
        Reply::raw("<resources><user></played_game></resources>", "application/xml"),
    };
    for (const Reply& reply : broken) {
        for (const Row& row : rows()) {
            if (row.records == 0) continue;  // replies that hold no records are not read for any
            // Routes are written without the leading slash, so "/users/2/following.xml" becomes
            // "users/2/following.xml". Many rows share "/users.xml", so each arms exactly one
            // broken reply for itself; times(1) keeps it from serving a later row. The route takes
            // any method because the table mixes GET and POST.
            srv().on(testserver::anyMethod(std::string(row.path).substr(1))).times(1).reply(reply);
            expectRequest(row, false);
        }
    }
    // rfind with position 0 can match only at the very start, so this is a prefix test. It demands
    // that whatever reached the front end during the failures was banner traffic and nothing else.
    for (const std::string& call : m_front.calls) EXPECT_EQ(call.rfind("banner:", 0), 0u) << call;
}

TEST_F(GamesAndFriends, FollowingChangesWhatTheListsShow) {
    // Asks the server anew on each call, so the result reflects the model at that moment and not
    // an earlier answer.
    auto followsAnyone = [&] {
        auto r = Recorder::make();
        friends->isLocalUserFollowingAnyone(r->onSuccess(), r->onFailure());
        EXPECT_TRUE(waitFor(*r));
        auto* answer = dynamic_cast<OFBoolean*>(r->last.get());
        EXPECT_NE(answer, nullptr) << "a boxed boolean, not a series";
        // With a wrong type the helper returns false, which an EXPECT_FALSE at the call would
        // accept; the expectation above has already failed the test in that case.
        return answer && answer->value;
    };
    // SetUp adds players but no follow relations, so the local player starts out following nobody.
    EXPECT_FALSE(followsAnyone());
    // The question is asked a second time only to look at its request. One entry per page is
    // enough, because the answer depends on whether the list has anyone in it, not on how many.
    const size_t before = srv().log().entries().size();
    ASSERT_TRUE(followsAnyone() == false);
    EXPECT_EQ(plainParams(lastRequest(before)),
              (Params{{"page", "1"}, {"per_page", "1"}, {"user_id", "me"}, {"scope", "people-of-interest"}}));

    auto r = Recorder::make();
    friends->makeLocalUserFollow("2", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_TRUE(followsAnyone());

    // Removing a follower and stopping to follow differ only by "follower".
    srv().model().social().follow(2, 1);
    // The local player and player 2 now follow each other, so the two operations can be told
    // apart: each must remove one direction and leave the other alone.
    r = Recorder::make();
    friends->removeLocalUsersFollower("2", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_TRUE(srv().model().social().followersOf(1).empty());
    // Still true: removing 2 as a follower took away only 2 following 1, while 1 goes on following
    // 2 until the next call.
    EXPECT_TRUE(followsAnyone());
    r = Recorder::make();
    friends->makeLocalUserStopFollowing("2", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_FALSE(followsAnyone());
}

TEST_F(GamesAndFriends, TheLocalGamesProfileIsAnsweredWithoutARequest) {
    // Puts a stored profile with the local game's id into the context; this is the object both
    // calls below must hand back.
    context.localGame = OFGameProfilePageInfo::info();
    context.localGame->setResourceId("1");
    context.localGame->setText("name", "Stored");
    // An empty id and the local game's own id both mean the local game and must take the same
    // shortcut.
    for (const char* game : {"", "1"}) {
        SCOPED_TRACE(game);
        auto r = Recorder::make();
        // The null handle says no request was started, yet the success callback still comes, so
        // the recorder is waited for as usual.
        EXPECT_FALSE(games->getGameProfilePageInfo(game, r->onSuccess(), r->onFailure()));
        ASSERT_TRUE(waitFor(*r));
        ASSERT_TRUE(series(*r) && series(*r)->count() == 1u);
        // Compares pointers: the caller gets the stored object itself, not a copy with equal
        // fields.
        EXPECT_EQ(series(*r)->objectAtIndex(0), context.localGame.get());
    }
    // The log is checked from its very beginning, so nothing earlier in this test may talk to the
    // server.
    EXPECT_TRUE(srv().log().entries().empty());
    EXPECT_TRUE(context.localGame->isLocalGameInfo(context.localGame.get()));

    // With a compared player the local game goes to the server.
    auto r = Recorder::make();
    // The same game id that was answered locally above now yields a handle, because the comparison
    // has to come from the server even when the profile is already stored.
    EXPECT_TRUE(games->getGameProfilePageComparisonInfo("1", "2", r->onSuccess(), r->onFailure()));
    ASSERT_TRUE(waitFor(*r));
    auto* info = dynamic_cast<OFGameProfilePageComparisonInfo*>(series(*r)->objectAtIndex(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->localUsersAchievementsScore, 30);
    EXPECT_EQ(info->comparedUsersChallengesScore, 4);
    // The nested profile is a separate object inside the comparison record. It has to be there
    // before the checks below go through it.
    ASSERT_TRUE(info->gameProfilePageInfo);
    EXPECT_TRUE(info->gameProfilePageInfo->hasChallenges());
    EXPECT_FALSE(info->gameProfilePageInfo->hasAchievements());
    EXPECT_EQ(info->gameProfilePageInfo->suggestionsForumId(), "4") << "the board's suggestions topic";
    // The decoded profile is a different object from the stored one, so the match rests on the id
    // "1" they share, not on identity.
    EXPECT_TRUE(info->gameProfilePageInfo->isLocalGameInfo(context.localGame.get())) << "the same id";

    // A profile built from two names alone, without a server: the second argument is the short
    // name, the forum id is "0" and the game counts as owned.
    auto fallback = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Trek");
    EXPECT_EQ(fallback->suggestionsForumId(), "0");
    EXPECT_TRUE(fallback->ownedByLocalPlayer());
    EXPECT_EQ(fallback->shortName(), "Trek");
}

TEST_F(GamesAndFriends, RecordsKeepWhatTheServerSent) {
    auto r = Recorder::make();
    discovery->getDiscoveryPageNamed("sampler", 1, r->onSuccess(),
                                     r->onFailure());  // not in the catalogue: one of each kind
    ASSERT_TRUE(waitFor(*r));
    ASSERT_TRUE(series(*r) && series(*r)->count() == 4u);
    // The checks go by position: the banner comes first and the played game last, at index 3 of
    // the four records.
    auto* banner = dynamic_cast<OFGameDiscoveryImageHyperlink*>(series(*r)->objectAtIndex(0));
    ASSERT_NE(banner, nullptr);
    // The display time keeps its fraction; reading it as a whole number would lose the half
    // second.
    EXPECT_FLOAT_EQ(banner->secondsToDisplay, 2.5f);
    EXPECT_FALSE(banner->isIPurchaseLink());
    EXPECT_TRUE(banner->isCategoryLink());
    auto* listed = dynamic_cast<OFPlayedGame*>(series(*r)->objectAtIndex(3));
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->userGameStats.empty()) << "the discovery service does not know the stats record";

    r = Recorder::make();
    games->getPlayedGamesForLocalUsersFriends(1, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    auto* game = dynamic_cast<OFPlayedGame*>(series(*r)->objectAtIndex(0));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->totalGamerscore, 150u);
    EXPECT_TRUE(game->favorite);
    // The same kind of record as the one listed by discovery above, but here its stats are filled
    // in: which nested records are decoded depends on the service that reads the reply.
    ASSERT_EQ(game->userGameStats.size(), 1u);
    EXPECT_TRUE(game->isOwnedByCurrentUser(context));
    // Only the context changes and no new request is made: ownership is worked out on each call
    // from the stats entry that matches the context's player. Player "9" has none, so the game
    // counts as not owned.
    context.userId = "9";
    EXPECT_FALSE(game->isOwnedByCurrentUser(context)) << "no stats for this player";
    context.userId = "";
    // With an empty player id the lookup gives null instead of picking some entry, so callers must
    // be ready for null.
    EXPECT_EQ(game->getLocalUsersGameStat(context), nullptr);

    r = Recorder::make();
    descriptions->getShowWithId("8", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    auto* description = dynamic_cast<OFApplicationDescription*>(series(*r)->objectAtIndex(0));
    ASSERT_NE(description, nullptr);
    EXPECT_FALSE(description->iconUrl) << "an empty icon URL is no icon";
    EXPECT_EQ(description->applicationId, "8");
}

TEST_F(GamesAndFriends, FeaturedGamesAreThePlayedGamesOfTheDevelopersPicks) {
    // One news item, one game and one category: only the game may be counted, so the expected size
    // is 1 although the page holds three records.
    testserver::GameCatalogue::Page picks;
    picks.entries = {testserver::GameCatalogue::newsItem("5", "New roads", ""),
                     testserver::GameCatalogue::game("2", "Other Road", false),
                     testserver::GameCatalogue::category("6", "Racing", "", "", "racing", "Racing")};
    srv().model().games().setPage("developers_picks", picks);
    // Empty means that no callback has come yet, which a plain 0 could not express since 0 is a
    // valid answer. The value 99 marks the failure callback. This local hides the fixture's
    // service of the same name.
    std::optional<size_t> games;
    // The callbacks write to the local by reference, so each call has to be waited for before the
    // value is reset or the test ends.
    discovery->getFeaturedGames([&](const auto& list) { games = list.size(); }, [&] { games = 99; });
    ASSERT_TRUE(waitUntil([&] { return games.has_value(); }));
    EXPECT_EQ(*games, 1u) << "the page's other records are not games";
    EXPECT_EQ(srv().log().entries().back().request.path, "/game_discovery_categories/developers_picks.xml");

    srv().on(testserver::get("game_discovery_categories/:name")).times(1).reply(Reply::xml("<resources/>"));
    // Without the reset the next wait would end at once on the previous answer, and the old count
    // would be checked.
    games.reset();
    discovery->getFeaturedGames([&](const auto& list) { games = list.size(); }, [&] { games = 99; });
    ASSERT_TRUE(waitUntil([&] { return games.has_value(); }));
    EXPECT_EQ(*games, 0u) << "an empty page is no games, not a failure";

    // The contrast to the empty page: a server error must reach the failure callback and not turn
    // into an empty list.
    srv().on(testserver::get("game_discovery_categories/:name")).times(1).reply(Reply::status(500));
    games.reset();
    discovery->getFeaturedGames([&](const auto& list) { games = list.size(); }, [&] { games = 99; });
    ASSERT_TRUE(waitUntil([&] { return games.has_value(); }));
    EXPECT_EQ(*games, 99u);
}

TEST_F(GamesAndFriends, TheScreenShapeChoosesTheDiscoveryOrientation) {
    struct Case {
        bool large, landscape;
        const char* orientation;
    };
    for (const Case c :
         {Case{true, false, "ipad"}, Case{false, true, "landscape"}, Case{false, false, "portrait"}}) {
        // The service was started in SetUp, before these values are set, so the test also shows
        // that the screen shape is read for each request and not once at start.
        context.largeScreen = c.large;
        context.landscape = c.landscape;
        auto r = Recorder::make();
        discovery->getGameDiscoveryCategories(r->onSuccess(), r->onFailure());
        ASSERT_TRUE(waitFor(*r));
        EXPECT_EQ(srv().log().entries().back().paramValue("orientation"), c.orientation);
    }
}

TEST_F(GamesAndFriends, IdsAreOneEscapedPathSegmentAndMissingIdsFailAtOnce) {
    // Answers everything for the whole test, so the odd path below gets a well-formed reply and
    // only its spelling is under test.
    srv().on(testserver::anyMethod("*")).reply(Reply::xml("<resources/>"));
    auto r = Recorder::make();
    friends->makeLocalUserFollow("../admin?x=1", r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    const auto e = srv().log().entries().back();
    // The path is the decoded form, in which the id looks like several segments and a query. The
    // next check on the raw target shows that it was sent as one segment.
    EXPECT_EQ(e.request.path, "/users/../admin?x=1/following.xml");
    // On the wire "../admin?x=1" becomes "..%2Fadmin%3Fx%3D1": slash, question mark and equals
    // sign are escaped, the dots are not. Only the start of the target is compared, so whatever
    // follows the path does not matter here.
    EXPECT_EQ(e.request.target.rfind("/users/..%2Fadmin%3Fx%3D1/following.xml", 0), 0u) << e.request.target;

    struct Case {
        const char* what;
        std::function<core::Ref<OFRequestHandle>(Recorder&)> call;
    };
    const Case cases[] = {
        {"follow",
         [&](Recorder& x) { return friends->makeLocalUserFollow("", x.onSuccess(), x.onFailure()); }},
        {"description",
         [&](Recorder& x) { return descriptions->getShowWithId("", x.onSuccess(), x.onFailure()); }},
        {"review without a player",
         [&](Recorder& x) {
             // An empty player id normally falls back to the context's player, so that one has to
             // be emptied too before nothing is left for the path. The change stays in force
             // afterwards, which is why this case comes last.
             context.userId = "";
             return games->getPlayerReviewForGame("", "", x.onSuccess(), x.onFailure());
         }},
    };
    // The follow request above is already in the log, so the final check compares against this
    // size and not against zero.
    const size_t before = srv().log().entries().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto x = Recorder::make();
        // No handle, because nothing was started; the failure is still reported through the
        // callback, exactly once and with no object.
        EXPECT_FALSE(c.call(*x));
        ASSERT_TRUE(waitFor(*x));
        EXPECT_EQ(x->failures, 1);
        EXPECT_EQ(x->last, nullptr);
    }
    EXPECT_EQ(srv().log().entries().size(), before);
}

TEST_F(GamesAndFriends, SilentVisitsSendTypeThreeWithoutCallbacks) {
    const size_t before = srv().log().entries().size();
    games->viewedFanClub("");
    profiles->viewedOwnProfilePage();
    // There is no recorder to wait for, so the test watches the server's log until both requests
    // have arrived.
    ASSERT_TRUE(waitUntil([&] { return srv().log().entries().size() == before + 2; }));
    // Arrival at the server is not the end: the client still has to take in the replies. Checking
    // the front end sooner could miss a call made on completion.
    ASSERT_TRUE(waitUntil([&] { return m_provider->pendingRequests().empty(); }));
    // Two connections may deliver them in either order.
    EXPECT_EQ(plainParams(srv().log().only(testserver::get("client_application_users/fan_club"))),
              (Params{{"client_application_id", "1"}}));
    // Each request is looked up by its route, not by its place in the log, since the order of the
    // two is open.
    EXPECT_EQ(srv().log().count(testserver::get("profiles/viewed_own")), 1u);
    EXPECT_TRUE(m_front.calls.empty());
}

}  // namespace

namespace {

// Writes down each delegate call as a short word, in order, so a test can compare the complete
// list and notice a wrong, repeated or additional callback.
class CurrentUserListener : public core::Object, public OFCurrentUserDelegate {
public:
    // With the private constructor this is the way to get a listener, so each one is owned through
    // a Ref. The end of the facade test depends on that: dropping its Ref destroys the listener.
    static core::Ref<CurrentUserListener> make() {
        return core::Ref<CurrentUserListener>(new CurrentUserListener);
    }
    void didUnfriend() override { heard.push_back("unfriend"); }
    void didFailUnfriend() override { heard.push_back("unfriend failed"); }
    void didSendFriendRequest() override { heard.push_back("friend request"); }
    void didFavoriteCurrentGame() override { heard.push_back("favourite"); }
    void didCheckConnectedToSocialNetwork(bool connected) override {
        heard.push_back(connected ? "connected" : "not connected");
    }
    void didFailCheckConnectedToSocialNetwork() override { heard.push_back("check failed"); }
    std::vector<std::string> heard;

private:
    CurrentUserListener() = default;
};

TEST_F(GamesAndFriends, TheCurrentUserFacadeCountsAndReportsToItsDelegate) {
    // The facade works through the fixture's friends and games services and reads the shared
    // context, so changes made to the context below show up without any call to refresh it.
    auto facade = OFCurrentUser::make(context, *friends, *games);
    // The badge is the sum of the three counters: 2 + 3 + 4 = 9. Three different values make it
    // visible if one is left out or counted twice.
    context.unviewed = 2;
    context.pendingFriends = 3;
    context.unreadInbox = 4;
    EXPECT_EQ(facade->badgeCount(), 9u);
    context.unviewed = context.pendingFriends = context.unreadInbox = 0;
    EXPECT_EQ(facade->badgeCount(), 0u);
    context.user = OFUser::user();
    context.user->setResourceId("1");
    // The facade returns the very object held by the context.
    EXPECT_EQ(facade->currentUser(), context.user);

    auto listener = CurrentUserListener::make();
    // Passed as a plain pointer; the test's own reference is what keeps the listener alive.
    facade->setDelegate(listener.get());
    auto rival = OFUser::user();
    rival->setResourceId("2");
    struct Case {
        std::function<core::Ref<OFRequestHandle>()> call;
        const char* heard;
    };
    // The words are those the listener records. The last case uses a new user without an id, which
    // shows that an immediate failure reaches the delegate as well.
    const Case cases[] = {
        {[&] { return facade->sendFriendRequest(*rival); }, "friend request"},
        {[&] { return facade->unfriend(*rival); }, "unfriend"},
        {[&] { return facade->favoriteCurrentGame("Great"); }, "favourite"},
        {[&] { return facade->unfriend(*OFUser::user()); }, "unfriend failed"},  // no id: fails at once
    };
    for (const Case& c : cases) {
        // The wait below ends at the first word heard, so a word left over from the previous case
        // would end it too early.
        listener->heard.clear();
        c.call();
        ASSERT_TRUE(waitUntil([&] { return !listener->heard.empty(); })) << c.heard;
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
    }
    EXPECT_EQ(
        plainParams(srv().log().only(testserver::post("client_applications/:id/users/review.xml"))),
        (Params{{"client_application_user[review]", "Great"}, {"client_application_user[favorite]", "1"}}));

    // Connected: a Twitter or Fanbase credential in the first section.
    auto credentials = OFUsersCredentialService::make(parts());
    // Wraps the given records in a single section, the shape in which the credentials list is
    // expected.
    auto section = [](const std::string& records) {
        return "<resource_sections><resource_section><name>Linked</name><resources>" + records +
               "</resources></resource_section></resource_sections>";
    };
    // Only the type is filled in, because it alone decides the answer.
    auto credential = [](const char* type) {
        return std::string("<users_credential><credential_type>") + type +
               "</credential_type></users_credential>";
    };
    struct Check {
        std::string reply;
        const char* heard;
    };
    // The first reply has the matching type in second place, so the search must not stop at the
    // first credential. A section without a match is a proper "not connected", whereas a reply
    // with no section counts as a failed check.
    const Check checks[] = {
        {section(credential("http_basic") + credential("fbauth")), "connected"},
        {section(credential("twitter")), "connected"},
        {section(credential("http_basic")), "not connected"},
        {"<resources/>", "check failed"},  // no section at all
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.reply);
        // Arms one reply per round, so each check reads its own list and none is left for the
        // next.
        srv().on(testserver::get("users_credentials")).times(1).reply(Reply::xml(c.reply));
        listener->heard.clear();
        facade->checkConnectedToSocialNetwork(*credentials);
        ASSERT_TRUE(waitUntil([&] { return !listener->heard.empty(); }));
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
    }
    // Each round sends the same request, so looking at the last one is enough.
    EXPECT_EQ(plainParams(srv().log().all(testserver::get("users_credentials")).back()),
              (Params{{"only_include_linked_credentials", "1"}, {"user_id", "me"}}));

    // Clearing the delegate while a request runs cancels it: nothing is
    // heard, neither now nor once the server has answered it.
    listener->heard.clear();
    // Holds back the reply to the next follow request until the gate is released, so the request
    // cannot complete by itself in the meantime.
    testserver::Gate held = srv().on(testserver::post("users/:id/following.xml")).times(1).hang();
    EXPECT_TRUE(facade->sendFriendRequest(*rival));
    ASSERT_TRUE(
        waitUntil([&] { return srv().log().count(testserver::post("users/:id/following.xml")) == 1; }));
    facade->setDelegate(nullptr);
    // The same listener is put back on purpose: if clearing the delegate had merely muted the
    // request, its outcome could be heard again now.
    facade->setDelegate(listener.get());
    // Checked before the event loop runs again, so the cancellation must have happened within
    // setDelegate and not at some later point.
    EXPECT_EQ(net::UrlConnection::loadingOnThisThread(), 0u) << "the request was cancelled";
    held.release();
    // An empty list proves something only once no connection can still deliver an answer, hence
    // the wait before the check.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_TRUE(listener->heard.empty());

    // A delegate that went away is not called (and nothing touches it):
    // once every reply has arrived, the destroyed listener was left alone
    // (the sanitizer build reports any call into it).
    facade->sendFriendRequest(*rival);
    // The weak reference must be taken while the listener still lives; it observes the object
    // without keeping it alive.
    core::Weak<CurrentUserListener> gone(listener.get());
    listener = nullptr;
    // The test's reference was the last one. Had the facade held one too, lock() would still
    // return the listener.
    EXPECT_EQ(gone.lock(), nullptr) << "the facade does not keep its delegate";
    // Lets the running request finish after its delegate is gone, which is the moment a stale
    // pointer would be used.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().count(testserver::post("users/:id/following.xml")), 2u);
}

}  // namespace
