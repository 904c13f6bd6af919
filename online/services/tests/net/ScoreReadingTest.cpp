// Reading scores against the local test server: the rank enumerator pages
// forward and back, stops at both ends, refetches page 1 for a new page size
// and finds the player's page; the request parameters of friends, time scope
// and location queries; scores posted with a position on the map; the range
// enumerator serves seen pages from its cache and stops at the first empty
// page; the local ten best; the leaderboard list with the player's and a
// compared player's best, from the server online and from the store offline;
// everybody's page and the friends' merged into the high-score page's
// sections.
#include <memory>
#include <string>
#include <vector>

#include "online/client/front/OFGameCenter.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/scores/OFScoreEnumerator.h"
#include "online/services/testing/SampleBoards.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using servicestesting::kDistanceBoard;
using servicestesting::kTotalBoard;

using kernelnet::Recorder;
using servicestesting::ServicesNet;
using testserver::get;

// Records both kinds of enumerator in one list, told apart by their first word: "page 2" for
// ranks, "range 2" for score ranges and "end 4" for a range that came back empty. The overloads
// are chosen by the enumerator's type. Both failures read "failed".
class Log : public OFScoreEnumeratorDelegate, public OFDistributedScoreEnumeratorDelegate {
public:
    void didReceiveScores(OFScoreEnumerator& e) override {
        calls.push_back("page " + std::to_string(e.currentPage()));
    }
    void didFailReceiveScores(OFScoreEnumerator&) override { calls.push_back("failed"); }
    void didReceiveScores(OFDistributedScoreEnumerator& e) override {
        calls.push_back("range " + std::to_string(e.currentPage()));
    }
    void didReachLastPage(OFDistributedScoreEnumerator& e) override {
        calls.push_back("end " + std::to_string(e.currentPage()));
    }
    void didFailReceiveScores(OFDistributedScoreEnumerator&) override { calls.push_back("failed"); }
    std::vector<std::string> calls;
};

// Gives each test one leaderboard, a logged-in player ranked fifth of seven, and `log` as the rank
// enumerator's class-wide delegate.
class ScoreReading : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        testserver::LeaderboardDefinition d;
        d.id = kDistanceBoard;
        d.name = "Distance";
        // Before the log-in, as the bootstrap is what delivers the definition to the store.
        srv().model().achievementBoard().addLeaderboard(d);
        ASSERT_TRUE(bootstrapAndLogIn());
        // Seven players with 700, 600, … 100; the player has 300 (rank 5).
        for (int i = 1; i <= 7; ++i) {
            // i = 5 stands for the logged-in player with 300; P1 is user 101 with 700 and P4 is
            // user 104 with 400, ids that the tests below use directly.
            const int user = i == 5 ? std::stoi(state.userId) : 100 + i;
            srv().model().scoreBoard().setBest(user, "P" + std::to_string(i), kDistanceBoard, (8 - i) * 100);
        }
        OFScoreEnumerator::setDelegate(&log);
    }
    void TearDown() override {
        OFScoreEnumerator::setDelegate(nullptr);
        // SetUp() sets no delegate here: a range enumerator's is passed to forLeaderboard().
        // Clearing both classes leaves neither pointing at `log` once the fixture is gone.
        OFDistributedScoreEnumerator::setDelegate(nullptr);
        ServicesNet::TearDown();
    }
    OFHighScoreService& scores() { return store->highScores(); }
    // Waits for exactly n calls since the test began, as nothing clears the list. One report too
    // many makes the wait fail.
    bool heard(size_t n) {
        return waitUntil([&] { return log.calls.size() == n; });
    }
    // Keeps the page's order, so comparing the result checks the ranking as well as the scores.
    std::vector<int64_t> shown(const OFHighScores& page) {
        std::vector<int64_t> out;
        for (const auto& s : page) out.push_back(s->score);
        return out;
    }
    // Counts score reads since the start of the test, so callers compare two counts and do not
    // rely on the number itself.
    size_t reads() { return srv().log().count(get(OFHighScoreService::kPostPath)); }
    Log log;
};

TEST_F(ScoreReading, TheRankEnumeratorPagesForwardAndBack) {
    // Creating the enumerator already asks for page 1: the first report below comes without a call
    // to nextPage(). Seven scores at 3 a page make pages of 3, 3 and 1, with the player's 300 on
    // the second.
    auto e = OFScoreEnumerator::forLeaderboard(scores(), kDistanceBoard, 3, 0);
    e->jumpToPage(2);  // the page count is not known yet: nothing
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{700, 600, 500}));
    EXPECT_EQ(e->totalPages(), 3);
    EXPECT_FALSE(e->isCurrentUserPage());

    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{400, 300, 200}));
    EXPECT_TRUE(e->isCurrentUserPage());
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(shown(e->scores()), std::vector<int64_t>{100});
    // Taken before the refused nextPage(), so that the check after previousPage() covers both: one
    // new request in total. Going back asks the server again, unlike in the range enumerator,
    // which keeps its pages.
    const size_t before = reads();
    EXPECT_FALSE(e->nextPage());  // the last page stays, no request
    EXPECT_EQ(e->currentPage(), 3);
    EXPECT_TRUE(e->previousPage());
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(e->currentPage(), 2);
    EXPECT_EQ(reads(), before + 1);

    e->setPageSize(3);  // unchanged: nothing
    // Five a page puts 700 to 300 on the first page. The enumerator was on page 2, so this also
    // shows the return to page 1.
    e->setPageSize(5);
    ASSERT_TRUE(heard(5));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{700, 600, 500, 400, 300}));
    // Moves off page 1 first; without this the next change of size could not show that it goes
    // back there.
    e->setCurrentPage(2);
    ASSERT_TRUE(heard(6));
    e->setPageSize(2);  // a new size refetches page 1
    ASSERT_TRUE(heard(7));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{700, 600}));
    // At 2 a page, rank 5 falls on page 3, which holds ranks 5 and 6.
    e->pageWithCurrentUser();
    ASSERT_TRUE(heard(8));
    EXPECT_EQ(e->currentPage(), 3);
    EXPECT_TRUE(e->isCurrentUserPage());
    EXPECT_EQ(log.calls.back(), "page 3");
}

// The same delegate is given in both ways, class-wide for the rank enumerator and as an argument
// for the range one, and is destroyed while both first pages are still to come.
TEST_F(ScoreReading, AnEnumeratorsDelegateDestroyedBeforeThePageArrivesIsNotCalled) {
    auto gone = std::make_unique<Log>();
    OFScoreEnumerator::setDelegate(gone.get());
    auto ranks = OFScoreEnumerator::forLeaderboard(scores(), kDistanceBoard, 3, 0);
    auto ranges =
        OFDistributedScoreEnumerator::forLeaderboard(scores(), kDistanceBoard, 3, 100, 0, gone.get());
    gone.reset();  // without clearing itself first
    // With the delegate gone no callback can tell of the arrival, so the enumerators themselves
    // are polled.
    ASSERT_TRUE(waitUntil([&] { return ranks->hasScores() && ranges->hasScores(); }));
    // The page is stored although there was nobody to tell.
    EXPECT_EQ(shown(ranks->scores()), (std::vector<int64_t>{700, 600, 500}));
    // `log` was replaced as the delegate before the enumerators were made, so the reports must not
    // fall back to it.
    EXPECT_TRUE(log.calls.empty());
}

// What the high-score page shows: the server's sections of everybody's page
// with the friends' page put second as "Friends".
TEST_F(ScoreReading, EverybodysPageAndTheFriendsPageMergeIntoTheHighScoreSections) {
    // Together with the player's own score this makes a friends' page of two, 700 and 300.
    srv().model().social().follow(std::stoi(state.userId), 101);  // P1, the best
    OFHighScoreService::PageQuery friendsOnly;
    friendsOnly.friendsOnly = true;
    // One recorder per request, because both are under way together and their replies may come in
    // either order.
    auto everybody = Recorder::make(), friends = Recorder::make();
    scores().getPage(kDistanceBoard, {}, everybody->onSuccess(), everybody->onFailure());
    scores().getPage(kDistanceBoard, friendsOnly, friends->onSuccess(), friends->onFailure());
    ASSERT_TRUE(waitFor(*everybody));
    ASSERT_TRUE(waitFor(*friends));
    auto* globals = dynamic_cast<OFPaginatedSeries*>(everybody->last.get());
    auto* friendsPage = dynamic_cast<OFPaginatedSeries*>(friends->last.get());
    // Checked before the merge, which dereferences both; a reply that is no paginated series gives
    // null here.
    ASSERT_TRUE(globals && friendsPage);
    const auto merged = OFGameCenter::combinedForLeaderboardId(kDistanceBoard, 2, *globals, *friendsPage);
    std::vector<std::string> shownSections;
    for (const auto& object : merged->objects()) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(object.get());
        ASSERT_TRUE(section);
        // A section without a title would read "?:" and fail the comparison visibly.
        std::string line = section->title.value_or("?") + ":";
        for (const auto& score : OFScoresOf(section->page.get()))
            line += " " + std::to_string(score->score) + "#" + std::to_string(score->rank);
        shownSections.push_back(line);
    }
    // The player's 300 shows up in each section with the rank of its own list: fifth among
    // everybody, second among friends.
    EXPECT_EQ(shownSections,
              (std::vector<std::string>{"My Score: 300#5", "Friends: 700#1 300#2",
                                        "Everyone: 700#1 600#2 500#3 400#4 300#5 200#6 100#7"}));
}

// Sends each kind of query once and examines the request the server logged, not the reply. Each
// case names the parameters that must be sent and those that must be left out.
TEST_F(ScoreReading, QueriesSendTheirParameters) {
    struct Case {
        const char* what;
        std::function<void(const OFDelegate&, const OFDelegate&)> call;
        std::vector<std::pair<std::string, std::string>> present;
        std::vector<std::string> absent;
    };
    // The case lambdas capture this by reference, so it has to stay alive and unchanged until the
    // loop has run.
    OFHighScoreService::PageQuery friends;
    friends.friendsOnly = true;
    friends.timeScope = 7;
    friends.comparedToUserId = "42";
    const Case cases[] = {
        {"friends in a time scope",
         [&](const OFDelegate& s, const OFDelegate& f) { scores().getPage(kDistanceBoard, friends, s, f); },
         {{"friends_leaderboard", "1"},
          {"follower_id", "me"},
          {"interval", "7"},
          {"compared_user_id", "42"},
          {"page", "1"},
          {"page_size", "25"},
          {"uses_gc", "0"}},
         {}},
        {"everybody, all time",
         [&](const OFDelegate& s, const OFDelegate& f) { scores().getPage(kDistanceBoard, {}, s, f); },
         {{"leaderboard_id", kDistanceBoard}},
         {"interval", "friends_leaderboard", "compared_user_id"}},
        {"near the player",
         [&](const OFDelegate& s, const OFDelegate& f) {
             // Two better and three worse; different numbers, so a swap of the two would be
             // noticed.
             scores().getHighScoresNearCurrentUser(kDistanceBoard, 2, 3, s, f);
         },
         {{"near_user_id", "me"}, {"better_count", "2"}, {"worse_count", "3"}},
         {}},
        {"on a map",
         [&](const OFDelegate& s, const OFDelegate& f) {
             // A radius of 0 means no limit and must leave the parameter out. The coordinates are
             // sent with six decimals, so 51.5 becomes "51.500000".
             scores().getHighScoresFromLocation(OFHighScoreService::Location{51.5, -0.25}, 0, 2,
                                                kDistanceBoard, std::string("me"), s, f);
         },
         {{"geolocation", "1"}, {"page", "2"}, {"lat", "51.500000"}, {"lng", "-0.250000"}, {"map_me", "me"}},
         {"radius"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = reads();
        auto r = Recorder::make();
        c.call(r->onSuccess(), r->onFailure());
        ASSERT_TRUE(waitFor(*r));
        const auto all = srv().log().all(get(OFHighScoreService::kPostPath));
        // Exactly one new read, so the last entry surely belongs to this case.
        ASSERT_EQ(all.size(), before + 1);
        for (const auto& [name, value] : c.present) {
            // Tests presence first, so that a parameter that was not sent is reported as missing
            // and not as a wrong value.
            ASSERT_NE(all.back().param(name), nullptr) << name;
            EXPECT_EQ(all.back().paramValue(name), value) << name;
        }
        for (const std::string& name : c.absent) EXPECT_EQ(all.back().param(name), nullptr) << name;
    }
}

// What the game's notification delegate is told of each reading: a page is
// a foreground notice (category 1), the player's scores across leaderboards
// 4.2 with the caller's text.
TEST_F(ScoreReading, EachReadingsNoticeHasTheCategoryAndTypeTheGameIsTold) {
    // Notices of the log-in must be over before the list is cleared, or they would mix with those
    // counted here.
    ASSERT_TRUE(settled());
    m_front.notices.clear();
    // Each reading is waited for before the next begins, which fixes the order of the notices.
    auto page = Recorder::make();
    scores().getPage(kDistanceBoard, {}, page->onSuccess(), page->onFailure());
    ASSERT_TRUE(waitFor(*page));
    auto mine = Recorder::make();
    scores().getPageWithLoggedInUser(kDistanceBoard, 25, false, mine->onSuccess(), mine->onFailure());
    ASSERT_TRUE(waitFor(*mine));
    auto all = Recorder::make();
    // Without a text of the caller's own, the notice falls back to "Downloaded High Scores"; the
    // next call passes one and sees it used instead.
    scores().getAllHighScoresForLoggedInUser(all->onSuccess(), all->onFailure(), std::nullopt);
    ASSERT_TRUE(waitFor(*all));
    auto told = Recorder::make();
    scores().getAllHighScoresForLoggedInUser(told->onSuccess(), told->onFailure(),
                                             std::string("Your Scores"));
    ASSERT_TRUE(waitFor(*told));
    EXPECT_EQ(m_front.notices,
              (std::vector<std::string>{"Downloaded High Scores 1.0", "Downloaded High Scores 1.0",
                                        "Downloaded High Scores 4.2", "Your Scores 4.2"}));
}

TEST_F(ScoreReading, TheMapShowsScoresPostedWithAPositionAndHowFarAwayTheyAre) {
    // Hides the fixture's recorder of the same name for the length of this test.
    core::testing::LogExpectations log;
    log.expect("the game centre is not available here");
    // Set before the score is posted, because the position is sent along with it.
    state.location = geo::Location{51.5007, -0.1246};
    // Empty delegates report nothing, so the test watches the server's board until the new best of
    // 900 is there.
    scores().setHighScore(900, kDistanceBoard, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil(
        [&] { return srv().model().scoreBoard().best(std::stoi(state.userId), kDistanceBoard) == 900; }));
    struct Case {
        const char* what;
        OFHighScoreService::Location from;
        int radius;
        double nearKm, farKm;  // the distance expected; a negative bound: the score is not on the map
    };
    // The first two cases use the same radius from a near and a far place; the third repeats the
    // far place with radius 0, which sets no limit, and so finds the score again.
    const Case cases[] = {
        {"1.2 km away, within 5 km", {51.5014, -0.1419}, 5, 1.0, 1.5},
        {"in Paris, within 5 km", {48.8566, 2.3522}, 5, -1, -1},
        {"in Paris, any distance", {48.8566, 2.3522}, 0, 330, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Recorder::make();
        scores().getHighScoresFromLocation(c.from, c.radius, 1, kDistanceBoard, std::nullopt, r->onSuccess(),
                                           r->onFailure());
        ASSERT_TRUE(waitFor(*r));
        ASSERT_EQ(r->successes, 1);
        const auto mapped = OFScoresOf(dynamic_cast<OFPaginatedSeries*>(r->last.get()));
        if (c.nearKm < 0) {
            EXPECT_TRUE(mapped.empty());  // players without a position are never on the map
            continue;
        }
        // One entry, though seven players have scores: the other six were seeded without a
        // position.
        ASSERT_EQ(mapped.size(), 1u);
        EXPECT_EQ(mapped[0]->score, 900);
        EXPECT_EQ(mapped[0]->rank, 1);
        EXPECT_DOUBLE_EQ(mapped[0]->latitude, 51.5007);
        EXPECT_DOUBLE_EQ(mapped[0]->longitude, -0.1246);
        // Bounds and not an exact value, so the check does not hang on how the distance is
        // computed.
        EXPECT_GT(mapped[0]->distance, c.nearKm);
        EXPECT_LT(mapped[0]->distance, c.farKm);
    }
}

// Here a page is a range of scores, not of ranks: the ranges climb while the scores within a page
// run from high to low. Pages 1 to 3 hold 300 to 100, 600 to 400, and 700.
TEST_F(ScoreReading, TheRangeEnumeratorCachesPagesAndStopsAtTheFirstEmptyOne) {
    // Ranges of 300 from 100: [100,400) [400,700) [700,1000) [1000,1300).
    auto e = OFDistributedScoreEnumerator::forLeaderboard(scores(), kDistanceBoard, 10, 300, 100, &log);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{300, 200, 100}));
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(2));
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(shown(e->scores()), std::vector<int64_t>{700});
    // Still true, since that page 4 is empty is not known until its reply; the delegate then hears
    // "end 4" instead of "range 4".
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(log.calls.back(), "end 4");
    EXPECT_EQ(e->lastPage(), 4);
    // Page 4 is now known to be the end, so there is nothing to ask for.
    EXPECT_FALSE(e->nextPage());
    // Counts requests of any kind, so the two moves below must cause no traffic at all.
    const size_t before = srv().log().entries().size();
    EXPECT_TRUE(e->previousPage());
    // No wait before this check: the report has to be made inside previousPage().
    EXPECT_EQ(log.calls.back(), "range 3");  // from the cache, at once
    e->jumpToPage(1);
    EXPECT_EQ(log.calls.back(), "range 1");
    EXPECT_EQ(srv().log().entries().size(), before);
}

// Stores four scores out of order while offline, so the ranking must come from the store. The
// server's 300 for the player plays no part.
TEST_F(ScoreReading, TheLocalTenBestAreRankedInTheLeaderboardsDirection) {
    state.online = false;
    for (int64_t s : {40, 10, 30, 20}) scores().setHighScore(s, kDistanceBoard, OFDelegate(), OFDelegate());
    const auto local = scores().getHighScoresLocal(kDistanceBoard);
    ASSERT_EQ(local.size(), 4u);
    EXPECT_EQ(shown(local), (std::vector<int64_t>{40, 30, 20, 10}));
    EXPECT_EQ(local[1]->rank, 2);
    // Stored scores have no id from the server; the best one is expected to carry "1".
    EXPECT_EQ(local[0]->resourceId(), "1");
    EXPECT_EQ(local[0]->userId(), state.userId);
    auto best = scores().getHighScoreForUser(state.user.get(), kDistanceBoard);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, 40);
}

// Asks for the list with and without a compared player, then once more offline, where the store
// answers from far less than the server knows.
TEST_F(ScoreReading, TheLeaderboardListCarriesThePlayersAndTheComparedPlayersBest) {
    // These boards are added after the log-in, so the store never hears of them; the offline part
    // below relies on that.
    auto& definitions = srv().model().achievementBoard();
    testserver::LeaderboardDefinition laps;
    laps.id = "5";
    laps.name = "Laps";
    // Lower is better on this board, the opposite of the distance board, so the test sees both
    // directions arrive.
    laps.descending = false;
    definitions.addLeaderboard(laps);
    testserver::LeaderboardDefinition hidden;
    hidden.id = "9";
    hidden.name = "Hidden";
    hidden.visible = false;
    definitions.addLeaderboard(hidden);
    srv().model().scoreBoard().setBest(104, "P4", "5", 12);  // only the compared player has laps

    struct Case {
        const char* what;
        const char* compared;  // "" for none
    };
    for (const Case& c : {Case{"compared with player 104", "104"}, Case{"no compared player", ""}}) {
        SCOPED_TRACE(c.what);
        auto r = Recorder::make();
        ASSERT_TRUE(store->leaderboards().getLeaderboardsForApplication("", c.compared, r->onSuccess(),
                                                                        r->onFailure()));
        ASSERT_TRUE(waitFor(*r));
        ASSERT_EQ(r->successes, 1);
        // The empty application id passed above stands for the game itself, which the path writes
        // as "@me".
        const auto sent = srv().log().all(get("client_applications/@me/leaderboards.xml")).back();
        EXPECT_TRUE(sent.oauth.ok) << sent.oauth.explain();
        // True when the first character is not the terminator, that is, when a compared player is
        // given.
        const bool comparing = *c.compared != 0;
        EXPECT_EQ(sent.param("compared_user_id") != nullptr, comparing);

        // A cast to a reference throws on the wrong type, so it needs no null check.
        auto& series = dynamic_cast<OFPaginatedSeries&>(*r->last);
        ASSERT_EQ(series.count(), 2u);  // the invisible leaderboard is not listed
        auto* distance = dynamic_cast<OFLeaderboard*>(series.objectAtIndex(0));
        auto* lapsBoard = dynamic_cast<OFLeaderboard*>(series.objectAtIndex(1));
        ASSERT_TRUE(distance && lapsBoard);
        EXPECT_EQ(distance->leaderboardId(), kDistanceBoard);
        EXPECT_EQ(distance->name, "Distance");
        EXPECT_TRUE(distance->descendingScoreOrder);
        ASSERT_TRUE(distance->currentUserScore);
        EXPECT_EQ(distance->currentUserScore->score, 300);
        EXPECT_EQ(distance->currentUserScore->rank, 5);
        EXPECT_EQ(distance->currentUserScore->userId(), state.userId);
        // Follows the request and not the scores: the laps board below counts as a comparison too,
        // although the player has no score there.
        EXPECT_EQ(distance->isComparison(), comparing);
        EXPECT_FALSE(lapsBoard->descendingScoreOrder);
        EXPECT_FALSE(lapsBoard->currentUserScore);  // the player has no laps
        EXPECT_EQ(lapsBoard->isComparison(), comparing);
        if (comparing) {
            // Player 104 is P4 with (8 - 4) * 100 = 400, one place above the player's 300.
            EXPECT_EQ(distance->comparedUserScore->score, 400);
            EXPECT_EQ(distance->comparedUserScore->rank, 4);
            ASSERT_TRUE(distance->comparedToUser());
            EXPECT_EQ(distance->comparedToUser()->userId(), "104");
            EXPECT_EQ(distance->comparedToUser()->name(), "P4");
            EXPECT_EQ(lapsBoard->comparedUserScore->score, 12);
        }
    }

    // Offline the store answers at once, with the player's best stored score.
    state.online = false;
    // Two scores with the same time value, the better one last; the list must carry 270 and not
    // 250.
    scores().localSetHighScore(250, kDistanceBoard, state.userId, std::nullopt, std::nullopt, std::nullopt,
                               1000, false, true);
    scores().localSetHighScore(270, kDistanceBoard, state.userId, std::nullopt, std::nullopt, std::nullopt,
                               1000, false, true);
    const size_t requests = srv().log().entries().size();
    auto local = Recorder::make();
    // No handle, as no request is made. The recorder is therefore checked straight away, without
    // waitFor().
    EXPECT_FALSE(
        store->leaderboards().getLeaderboardsForApplication("", "", local->onSuccess(), local->onFailure()));
    ASSERT_EQ(local->successes, 1);
    EXPECT_EQ(srv().log().entries().size(), requests);
    auto& stored = dynamic_cast<OFPaginatedSeries&>(*local->last);
    ASSERT_EQ(stored.count(), 1u);  // only the definitions the bootstrap delivered
    auto* board = dynamic_cast<OFLeaderboard*>(stored.objectAtIndex(0));
    ASSERT_TRUE(board && board->currentUserScore);
    EXPECT_EQ(board->currentUserScore->score, 270);
    // First here but fifth on the server: the store ranks just the scores it holds and knows
    // nothing of the other players.
    EXPECT_EQ(board->currentUserScore->rank, 1);
    EXPECT_FALSE(board->isComparison());
}

}  // namespace
