// Reading scores against the local test server: the rank enumerator pages
// forward and back, stops at both ends, refetches page 1 for a new page size
// and finds the player's page; the request parameters of friends, time scope
// and location queries; the range enumerator serves seen pages from its
// cache and stops at the first empty page; the local ten best.
#include <string>
#include <vector>

#include "online/services/OFScoreEnumerator.h"
#include "online/services/testing/ServicesNet.h"

namespace {

using kernelnet::Recorder;
using servicestesting::ServicesNet;
using testserver::get;

constexpr const char* kDistance = "623114";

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

class ScoreReading : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        testserver::LeaderboardDefinition d;
        d.id = kDistance;
        d.name = "Distance";
        srv().model().achievementBoard().addLeaderboard(d);
        ASSERT_TRUE(bootstrapAndLogIn());
        // Seven players with 700, 600, … 100; the player has 300 (rank 5).
        for (int i = 1; i <= 7; ++i) {
            const int user = i == 5 ? std::stoi(state.userId) : 100 + i;
            srv().model().scoreBoard().setBest(user, "P" + std::to_string(i), kDistance, (8 - i) * 100);
        }
        OFScoreEnumerator::setDelegate(&log);
    }
    void TearDown() override {
        OFScoreEnumerator::setDelegate(nullptr);
        OFDistributedScoreEnumerator::setDelegate(nullptr);
        ServicesNet::TearDown();
    }
    OFHighScoreService& scores() { return store->highScores(); }
    bool heard(size_t n) {
        return waitUntil([&] { return log.calls.size() == n; });
    }
    std::vector<int64_t> shown(const OFHighScores& page) {
        std::vector<int64_t> out;
        for (const auto& s : page) out.push_back(s->score);
        return out;
    }
    size_t reads() { return srv().log().count(get(OFHighScoreService::kPostPath)); }
    Log log;
};

TEST_F(ScoreReading, TheRankEnumeratorPagesForwardAndBack) {
    auto e = OFScoreEnumerator::forLeaderboard(scores(), kDistance, 3, 0);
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
    const size_t before = reads();
    EXPECT_FALSE(e->nextPage());  // the last page stays, no request
    EXPECT_EQ(e->currentPage(), 3);
    EXPECT_TRUE(e->previousPage());
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(e->currentPage(), 2);
    EXPECT_EQ(reads(), before + 1);

    e->setPageSize(3);  // unchanged: nothing
    e->setPageSize(5);
    ASSERT_TRUE(heard(5));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{700, 600, 500, 400, 300}));
    e->setCurrentPage(2);
    ASSERT_TRUE(heard(6));
    e->setPageSize(2);  // a new size refetches page 1
    ASSERT_TRUE(heard(7));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{700, 600}));
    e->pageWithCurrentUser();
    ASSERT_TRUE(heard(8));
    EXPECT_EQ(e->currentPage(), 3);
    EXPECT_TRUE(e->isCurrentUserPage());
    EXPECT_EQ(log.calls.back(), "page 3");
}

TEST_F(ScoreReading, QueriesSendTheirParameters) {
    struct Case {
        const char* what;
        std::function<void(const OFDelegate&, const OFDelegate&)> call;
        std::vector<std::pair<std::string, std::string>> present;
        std::vector<std::string> absent;
    };
    OFHighScoreService::PageQuery friends;
    friends.friendsOnly = true;
    friends.timeScope = 7;
    friends.comparedToUserId = "42";
    const Case cases[] = {
        {"friends in a time scope",
         [&](const OFDelegate& s, const OFDelegate& f) { scores().getPage(kDistance, friends, s, f); },
         {{"friends_leaderboard", "1"},
          {"follower_id", "me"},
          {"interval", "7"},
          {"compared_user_id", "42"},
          {"page", "1"},
          {"page_size", "25"},
          {"uses_gc", "0"}},
         {}},
        {"everybody, all time",
         [&](const OFDelegate& s, const OFDelegate& f) { scores().getPage(kDistance, {}, s, f); },
         {{"leaderboard_id", kDistance}},
         {"interval", "friends_leaderboard", "compared_user_id"}},
        {"near the player",
         [&](const OFDelegate& s, const OFDelegate& f) {
             scores().getHighScoresNearCurrentUser(kDistance, 2, 3, s, f);
         },
         {{"near_user_id", "me"}, {"better_count", "2"}, {"worse_count", "3"}},
         {}},
        {"on a map",
         [&](const OFDelegate& s, const OFDelegate& f) {
             scores().getHighScoresFromLocation(OFHighScoreService::Location{51.5, -0.25}, 0, 2, kDistance,
                                                std::string("me"), s, f);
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
        ASSERT_EQ(all.size(), before + 1);
        for (const auto& [name, value] : c.present) {
            ASSERT_NE(all.back().param(name), nullptr) << name;
            EXPECT_EQ(*all.back().param(name), value) << name;
        }
        for (const std::string& name : c.absent) EXPECT_EQ(all.back().param(name), nullptr) << name;
    }
}

TEST_F(ScoreReading, TheRangeEnumeratorCachesPagesAndStopsAtTheFirstEmptyOne) {
    // Ranges of 300 from 100: [100,400) [400,700) [700,1000) [1000,1300).
    auto e = OFDistributedScoreEnumerator::forLeaderboard(scores(), kDistance, 10, 300, 100, &log);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(shown(e->scores()), (std::vector<int64_t>{300, 200, 100}));
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(2));
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(shown(e->scores()), std::vector<int64_t>{700});
    EXPECT_TRUE(e->nextPage());
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(log.calls.back(), "end 4");
    EXPECT_EQ(e->lastPage(), 4);
    EXPECT_FALSE(e->nextPage());
    const size_t before = srv().log().entries().size();
    EXPECT_TRUE(e->previousPage());
    EXPECT_EQ(log.calls.back(), "range 3");  // from the cache, at once
    e->jumpToPage(1);
    EXPECT_EQ(log.calls.back(), "range 1");
    EXPECT_EQ(srv().log().entries().size(), before);
}

TEST_F(ScoreReading, TheLocalTenBestAreRankedInTheLeaderboardsDirection) {
    state.online = false;
    for (int64_t s : {40, 10, 30, 20}) scores().setHighScore(s, kDistance, OFDelegate(), OFDelegate());
    const auto local = scores().getHighScoresLocal(kDistance);
    ASSERT_EQ(local.size(), 4u);
    EXPECT_EQ(shown(local), (std::vector<int64_t>{40, 30, 20, 10}));
    EXPECT_EQ(local[1]->rank, 2);
    EXPECT_EQ(local[0]->resourceId(), "1");
    EXPECT_EQ(local[0]->userId(), state.userId);
    auto best = scores().getHighScoreForUser(state.user.get(), kDistance);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, 40);
}

}  // namespace
