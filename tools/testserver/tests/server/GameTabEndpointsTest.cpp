// The endpoints behind the game's tab of the dashboard, over HTTPS with the
// client's URL loading: a leaderboard's pages by time scope, for the
// friends and with a compared player; the map's radius (miles) and the
// player's own pin ("map_me"); achievements compared with another player;
// the followed players who play a game; the game's profile page; the ticker.
#include <gtest/gtest.h>

#include <regex>

#include "tools/testserver/testing/Fixture.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::Credentials;
using selftest::load;
using selftest::signedRequest;

constexpr const char* kBoard = "623114";
constexpr const char* kApp = "1";
constexpr int64_t kHour = 3600, kDay = 86400;

// The reply's rows in order: "[Section]" for a section's title and
// "Name score #rank" for a score.
std::vector<std::string> rowsOf(const std::string& body) {
    static const std::regex row(
        "<resource_section><name>([^<]*)</name>|<high_score>.*?<score>([^<]*)</score><rank>([^<]*)</rank>.*?"
        "<user><id>[^<]*</id><name>([^<]*)</name>");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out.push_back(m[1].matched ? "[" + m[1].str() + "]"
                                   : m[4].str() + " " + m[2].str() + " #" + m[3].str());
    }
    return out;
}

// Every text of an element, in order.
std::vector<std::string> textsOf(const std::string& body, const std::string& element) {
    const std::regex re("<" + element + ">([^<]*)</" + element + ">");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

class TestServerGameTab : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wiring_ = std::make_unique<selftest::Wiring>(srv());
        Model& m = srv().model();
        m.achievementBoard().addLeaderboard({.id = kBoard, .name = "Longest Drive", .unit = "Kms"});
        tester_ = m.addUser("Tester");
        ann_ = m.addUser("Ann");
        bob_ = m.addUser("Bob");
        cy_ = m.addUser("Cy");
        me_ = credentialsOf(tester_);
    }
    void TearDown() override {
        wiring_.reset();
        Fixture::TearDown();
    }
    Model& model() { return srv().model(); }
    Credentials credentialsOf(int user) {
        Credentials c;
        c.token = model().grantAccessToken(user);
        c.tokenSecret = model().tokenSecret(c.token);
        return c;
    }
    std::string get(const std::string& path, const Params& params, const Credentials& c) {
        selftest::Outcome o = load(signedRequest("GET", srv().url("api", path), params, c, model().now()));
        EXPECT_EQ(o.status, 200) << path << "\n" << o.body;
        return o.body;
    }
    std::string scores(Params params) {
        params.emplace_back("leaderboard_id", kBoard);
        return get("client_applications/@me/high_scores.xml", params, me_);
    }
    // A score posted by the player from a position, as the game posts it.
    void postFrom(int user, int64_t score, double lat, double lng) {
        const Params p{{"high_scores[][leaderboard_id]", kBoard},
                       {"high_scores[][score]", std::to_string(score)},
                       {"lat", std::to_string(lat)},
                       {"lng", std::to_string(lng)}};
        selftest::Outcome o =
            load(signedRequest("POST", srv().url("api", "client_applications/@me/high_scores.xml"), p,
                               credentialsOf(user), model().now()));
        ASSERT_EQ(o.status, 200) << o.body;
    }

    std::unique_ptr<selftest::Wiring> wiring_;
    int tester_ = 0, ann_ = 0, bob_ = 0, cy_ = 0;
    Credentials me_;
};

// Scores of several days; each page ranks each player's best of its scope.
TEST_F(TestServerGameTab, ScorePagesFollowTheTimeScopeTheFriendsAndTheComparedPlayer) {
    const int64_t now = model().now();
    ScoreBoard& board = model().scoreBoard();
    // setBest sets the all-time best, so each player's best comes last.
    board.setBest(tester_, "Tester", kBoard, 300, now - kHour);  // a lower score today
    board.setBest(tester_, "Tester", kBoard, 500, now - 3 * kDay);
    board.setBest(ann_, "Ann", kBoard, 200, now - 2 * kHour);
    board.setBest(ann_, "Ann", kBoard, 900, now - 10 * kDay);
    board.setBest(bob_, "Bob", kBoard, 700, now - 5 * kDay);
    board.setBest(cy_, "Cy", kBoard, 100, now - kHour / 2);
    model().social().follow(tester_, ann_);

    struct Case {
        const char* what;
        Params params;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"everybody, all time",
         {},
         {"[My Score]", "Tester 500 #3", "[Everyone]", "Ann 900 #1", "Bob 700 #2", "Tester 500 #3",
          "Cy 100 #4"}},
        {"today",
         {{"interval", "1"}},
         {"[My Score]", "Tester 300 #1", "[Everyone]", "Tester 300 #1", "Ann 200 #2", "Cy 100 #3"}},
        {"this week",
         {{"interval", "7"}},
         {"[My Score]", "Tester 500 #2", "[Everyone]", "Bob 700 #1", "Tester 500 #2", "Ann 200 #3",
          "Cy 100 #4"}},
        {"the friends, all time",
         {{"friends_leaderboard", "true"}, {"follower_id", "me"}},
         {"Ann 900 #1", "Tester 500 #2"}},
        {"the friends, today",
         {{"friends_leaderboard", "true"}, {"follower_id", "me"}, {"interval", "1"}},
         {"Tester 300 #1", "Ann 200 #2"}},
        {"another player's friends",
         {{"friends_leaderboard", "true"}, {"follower_id", std::to_string(ann_)}, {"interval", "7"}},
         {"Ann 200 #1"}},
        {"compared with Bob",
         {{"compared_user_id", std::to_string(bob_)}, {"interval", "7"}},
         {"[My Score]", "Tester 500 #2", "Bob 700 #1", "[Everyone]", "Bob 700 #1", "Tester 500 #2",
          "Ann 200 #3", "Cy 100 #4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowsOf(scores(c.params)), c.rows);
    }
}

// A post keeps its time too: scores posted now are in today's scope, and a
// player without a score has an empty "My Score" section.
TEST_F(TestServerGameTab, PostedScoresCountTodayAndAPlayerWithoutOneHasAnEmptyOwnSection) {
    postFrom(ann_, 800, 51.5, -0.12);
    EXPECT_EQ(rowsOf(scores({{"interval", "1"}})),
              (std::vector<std::string>{"[My Score]", "[Everyone]", "Ann 800 #1"}));
    model().shiftClock(std::chrono::seconds(2 * kDay));
    EXPECT_EQ(rowsOf(scores({{"interval", "1"}})), (std::vector<std::string>{"[My Score]", "[Everyone]"}));
}

// A best set directly with a position (the pages' tests seed the map so) is
// on the map with it; one set without stays off.
TEST_F(TestServerGameTab, ABestSetWithAPositionIsOnTheMap) {
    model().scoreBoard().setBest(ann_, "Ann", kBoard, 900, std::nullopt, std::make_pair(51.5014, -0.1419));
    model().scoreBoard().setBest(bob_, "Bob", kBoard, 700);
    const std::string body =
        scores({{"geolocation", "1"}, {"lat", "51.500700"}, {"lng", "-0.124600"}, {"radius", "5"}});
    EXPECT_EQ(rowsOf(body), (std::vector<std::string>{"Ann 900 #1"}));
    EXPECT_EQ(textsOf(body, "lat"), (std::vector<std::string>{"51.501400"}));
    EXPECT_EQ(textsOf(body, "lng"), (std::vector<std::string>{"-0.141900"}));
}

// Data attached to a player's best (the high-score page's download button)
// comes with every record of that player's scores, in every time scope.
TEST_F(TestServerGameTab, DataAttachedToABestComesWithItsRecords) {
    const int64_t now = model().now();
    model().scoreBoard().setBest(ann_, "Ann", kBoard, 900, now - kHour);
    model().scoreBoard().setBest(bob_, "Bob", kBoard, 700, now - kHour);
    const std::string url = srv().url("blob", "scores/ann.blob");
    model().scoreBoard().setBlobUrl(ann_, kBoard, url);
    model().scoreBoard().setBlobUrl(cy_, kBoard, url);  // no score there: nothing
    for (const Params& params : {Params{}, Params{{"interval", "1"}}}) {
        const std::string body = scores(params);
        EXPECT_EQ(rowsOf(body),
                  (std::vector<std::string>{"[My Score]", "[Everyone]", "Ann 900 #1", "Bob 700 #2"}));
        EXPECT_EQ(textsOf(body, "blob_url"), (std::vector<std::string>{url}));
    }
}

// The map: the radius is in miles; the player's own pin by "map_me".
TEST_F(TestServerGameTab, TheMapSearchesARadiusInMilesAndPlacesThePlayerByMapMe) {
    postFrom(tester_, 500, 51.5007, -0.1246);              // Westminster
    postFrom(ann_, 900, 51.5014, -0.1419);                 // 1.2 km west
    postFrom(bob_, 700, 48.8566, 2.3522);                  // Paris, 340 km away
    model().scoreBoard().setBest(cy_, "Cy", kBoard, 100);  // no position: never on the map
    const Params london{{"lat", "51.500700"}, {"lng", "-0.124600"}};
    const Params paris{{"lat", "48.856600"}, {"lng", "2.352200"}};
    const auto join = [](Params a, const Params& b) {
        a.insert(a.end(), b.begin(), b.end());
        a.emplace_back("geolocation", "1");
        return a;
    };
    struct Case {
        const char* what;
        Params params;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"5 miles around London", join(london, {{"radius", "5"}}), {"Ann 900 #1", "Tester 500 #3"}},
        {"250 miles reach Paris (250 km would not)",
         join(london, {{"radius", "250"}}),
         {"Ann 900 #1", "Bob 700 #2", "Tester 500 #3"}},
        {"the player left out", join(london, {{"radius", "5"}, {"map_me", "no"}}), {"Ann 900 #1"}},
        {"around the player's own position",
         join({}, {{"radius", "5"}, {"map_me", "location"}}),
         {"Ann 900 #1", "Tester 500 #3"}},
        {"the player's pin kept beyond the radius",
         join(paris, {{"radius", "5"}, {"map_me", "score"}}),
         {"Bob 700 #2", "Tester 500 #3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = scores(c.params);
        EXPECT_EQ(rowsOf(body), c.rows);
        if (std::string(c.what) == "around the player's own position") {
            const auto distances = textsOf(body, "distance");
            ASSERT_EQ(distances.size(), 2u);
            EXPECT_NEAR(std::stod(distances[0]), 1.2, 0.1);  // Ann, from the player
            EXPECT_NEAR(std::stod(distances[1]), 0.0, 1e-9);
        }
    }
}

// A score posted bare, as the game posts its distance, is answered in its
// leaderboard's unit on every record that carries it; a display text the
// post gave is kept; a leaderboard without a unit answers none.
TEST_F(TestServerGameTab, EveryRecordOfAScoreCarriesItsDisplayTextElseTheScoreInTheBoardsUnit) {
    constexpr const char* kPlain = "623124";
    model().achievementBoard().addLeaderboard({.id = kPlain, .name = "Laps"});
    const auto post = [this](int user, const Params& entries) {
        const selftest::Outcome o =
            load(signedRequest("POST", srv().url("api", "client_applications/@me/high_scores.xml"), entries,
                               credentialsOf(user), model().now()));
        EXPECT_EQ(o.status, 200) << o.body;
        return o.body;
    };
    const std::string answer = post(tester_, {{"high_scores[][leaderboard_id]", kBoard},
                                              {"high_scores[][score]", "2"},
                                              {"high_scores[][leaderboard_id]", kPlain},
                                              {"high_scores[][score]", "7"},
                                              {"lat", "51.5"},
                                              {"lng", "-0.12"}});
    EXPECT_EQ(textsOf(answer, "display_text"), std::vector<std::string>{"2 Kms"}) << answer;
    post(ann_, {{"high_scores[][leaderboard_id]", kBoard},
                {"high_scores[][score]", "15"},
                {"high_scores[][display_text]", "15 Kms on the coast"},
                {"lat", "51.5"},
                {"lng", "-0.12"}});
    model().scoreBoard().setBest(bob_, "Bob", kBoard, 9);  // seeded: no text of its own

    struct Case {
        const char* what;
        std::string path;
        Params params;
        std::vector<std::string> texts;
    };
    const std::string scores = "client_applications/@me/high_scores.xml";
    const Case cases[] = {
        {"everybody's page",
         scores,
         {{"leaderboard_id", kBoard}},
         {"2 Kms", "15 Kms on the coast", "9 Kms", "2 Kms"}},
        {"near the player",
         scores,
         {{"leaderboard_id", kBoard}, {"near_user_id", "me"}},
         {"15 Kms on the coast", "9 Kms", "2 Kms"}},
        {"the map",
         scores,
         {{"leaderboard_id", kBoard}, {"geolocation", "1"}, {"map_me", "location"}},
         {"15 Kms on the coast", "2 Kms"}},
        {"a range",
         "leaderboards/" + std::string(kBoard) + "/high_scores/range/0/10/1/25.xml",
         {},
         {"9 Kms", "2 Kms"}},
        {"the leaderboards compared with Bob",
         "client_applications/" + std::string(kApp) + "/leaderboards.xml",
         {{"compared_user_id", std::to_string(bob_)}},
         {"2 Kms", "9 Kms"}},
        {"a leaderboard without a unit", scores, {{"leaderboard_id", kPlain}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textsOf(get(c.path, c.params, me_), "display_text"), c.texts);
    }
}

TEST_F(TestServerGameTab, AchievementsComparedWithAnotherPlayerSayWhoCompletedEach) {
    AchievementBoard& a = model().achievementBoard();
    a.addAchievement({.id = "11", .title = "First Mile", .description = "Drive a mile"});
    a.addAchievement({.id = "12", .title = "Night Owl", .description = "Drive at night"});
    a.setProgress(tester_, "11", 100);
    a.setProgress(ann_, "12", 100);
    a.setProgress(ann_, "11", 50);  // started, not completed

    const std::string path = "client_applications/@me/achievement_definitions.xml";
    std::string body = get(path, {{"compared_to_user_id", std::to_string(ann_)}, {"page", "1"}}, me_);
    EXPECT_EQ(textsOf(body, "is_unlocked_by_compared_to_user"), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(textsOf(body, "compared_to_user_id"), std::vector<std::string>(2, std::to_string(ann_)));
    EXPECT_EQ(textsOf(body, "unlock_date").size(), 1u) << "the player completed only the first";

    body = get(path, {{"page", "1"}}, me_);
    EXPECT_TRUE(textsOf(body, "is_unlocked_by_compared_to_user").empty());
    EXPECT_TRUE(textsOf(body, "compared_to_user_id").empty());
}

// The bootstrap's offline record is the logging-in player's: an achievement
// he completed carries its unlock date and 100 percent (a new install he
// signs into finds it unlocked); one only started, or another player's, does
// not.
TEST_F(TestServerGameTab, TheBootstrapsOfflineRecordCarriesThePlayersCompletedAchievements) {
    AchievementBoard& a = model().achievementBoard();
    a.addAchievement({.id = "11", .title = "First Mile", .description = "Drive a mile"});
    a.addAchievement({.id = "12", .title = "Night Owl", .description = "Drive at night"});
    a.setOfflineRecord(AchievementBoard::OfflineRecord::Always);
    a.setProgress(tester_, "11", 100);
    a.setProgress(tester_, "12", 50);
    a.setProgress(ann_, "12", 100);
    const Request bootstrap;
    const std::string mine = a.offlineRecordFor(bootstrap, tester_);
    EXPECT_EQ(textsOf(mine, "id"), (std::vector<std::string>{"11", "12", kBoard}));
    EXPECT_EQ(textsOf(mine, "unlock_date").size(), 1u);
    EXPECT_EQ(textsOf(mine, "percent_complete"), std::vector<std::string>{"100"});
    EXPECT_LT(mine.find("<percent_complete>"), mine.find("<id>12</id>")) << "on the completed one";
    EXPECT_TRUE(textsOf(a.offlineRecordFor(bootstrap, bob_), "unlock_date").empty());
}

TEST_F(TestServerGameTab, WhoIsPlayingListsTheFollowedPlayersOfThatGameWithTheirScoreInIt) {
    for (int u : {ann_, bob_, cy_}) model().social().follow(tester_, u);
    model().social().setPlays(ann_, kApp, 250);
    model().social().setPlays(bob_, "2", 90);  // another game
    model().social().setPlays(cy_, kApp, 40);
    const Params whoIsPlaying{
        {"page", "1"}, {"user_id", "me"}, {"scope", "people-of-interest"}, {"with_client_application", kApp}};

    std::string body = get("users.xml", whoIsPlaying, me_);
    EXPECT_EQ(textsOf(body, "app_gamerscore"), (std::vector<std::string>{"250", "40"}));
    EXPECT_EQ(textsOf(body, "app_id"), (std::vector<std::string>{kApp, kApp}));
    EXPECT_NE(body.find("<resource_section>"), std::string::npos);
    EXPECT_EQ(body.find("Bob"), std::string::npos);

    Params flat = whoIsPlaying;  // the challenge recipients' form: plain users
    flat.emplace_back("not_sectioned", "yes");
    body = get("users.xml", flat, me_);
    EXPECT_EQ(textsOf(body, "name"), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_EQ(body.find("<game_player>"), std::string::npos);
    // Each player's row names the game he last played; one who plays none
    // has no such field (the client then leaves the line out).
    EXPECT_EQ(textsOf(body, "last_played_game_name"), (std::vector<std::string>{"Varnotrek", "Varnotrek"}));
    body =
        get("users.xml", {{"scope", "people-of-interest"}, {"user_id", "me"}, {"not_sectioned", "yes"}}, me_);
    EXPECT_EQ(textsOf(body, "last_played_game_name"),
              (std::vector<std::string>{"Varnotrek", "Other Road", "Varnotrek"}));
    model().social().follow(tester_, model().addUser("Dee"));
    body =
        get("users.xml", {{"scope", "people-of-interest"}, {"user_id", "me"}, {"not_sectioned", "yes"}}, me_);
    EXPECT_EQ(textsOf(body, "last_played_game_name").size(), 3u) << "Dee plays nothing";
}

TEST_F(TestServerGameTab, TheGamesProfilePageInfoAndTheTickersMessages) {
    const auto profile = [this] {
        return get("apps/" + std::string(kApp) + ".xml", {{"game_profile_page_info", "true"}}, me_);
    };
    std::string body = profile();
    EXPECT_NE(body.find("<game_profile_page_info><id>1</id>"), std::string::npos) << body;
    EXPECT_EQ(textsOf(body, "has_leaderboards"), std::vector<std::string>{"true"});
    EXPECT_EQ(textsOf(body, "has_ipurchase"), std::vector<std::string>{"1"}) << "the game offers invitations";
    EXPECT_EQ(textsOf(body, "has_featured_application"), std::vector<std::string>{"1"})
        << "the fan club's More Games: the studio's picks (developers_picks)";
    // Achievements are offered once the game defines one.
    EXPECT_EQ(textsOf(body, "has_achievements"), std::vector<std::string>{"0"});
    model().achievementBoard().addAchievement({.id = "789642", .title = "100 km", .description = "100 km"});
    EXPECT_EQ(textsOf(profile(), "has_achievements"), std::vector<std::string>{"1"});

    body = get("tickers.xml", {{"page", "1"}}, me_);
    const auto seeded = textsOf(body, "message");
    ASSERT_EQ(seeded.size(), 3u);
    EXPECT_EQ(seeded[0], "Road works on the coast");
    model().social().setTickers({{"Only <this> one", "today"}});
    EXPECT_EQ(textsOf(get("tickers.xml", {{"page", "1"}}, me_), "message"),
              std::vector<std::string>{"Only &lt;this&gt; one"});
    model().social().setTickers({});
    EXPECT_TRUE(textsOf(get("tickers.xml", {{"page", "1"}}, me_), "ticker").empty());
}

}  // namespace
}  // namespace testserver
