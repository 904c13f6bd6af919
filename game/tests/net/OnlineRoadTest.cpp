// The game's scores and unlocks through its online seam to the local test
// server: the real seam (game::online() without a stand-in) over the
// offline store. A run's end posts its distance and points in one signed
// POST, and an achievement the run's check unlocks reaches the server once;
// a run that ends offline keeps both pending and the next login sends them
// in exactly one POST. The seam is busy while the server has not confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Achievements.h"
#include "game/HelloWorld.h"
#include "game/Online.h"
#include "game/OnlineClient.h"
#include "game/ScoreFile.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using servicestesting::ServicesNet;
using testserver::post;

constexpr const char* kUnlockPath = "users/@me/unlocked_achievements.xml";

class GameOnlineRoad : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        auto& board = srv().model().achievementBoard();
        for (const char* id : {game::kDistanceLeaderboard, game::kPointsLeaderboard}) {
            testserver::LeaderboardDefinition d;
            d.id = id;
            d.name = id;
            board.addLeaderboard(d);
        }
        for (const char* id :
             {game::kAchievementBonus10000, game::kAchievement100Km, game::kAchievementClean20Km,
              game::kAchievementBonus50000, game::kAchievement500Km}) {
            testserver::AchievementDefinition d;
            d.id = id;
            d.title = id;
            board.addAchievement(d);
        }
        store->setRegistered(true);
    }
    void TearDown() override {
        store->setRegistered(false);
        ServicesNet::TearDown();
    }

    // What the run's end and its frames ask of the seam.
    static void endRun(int32_t distance, int32_t points) {
        game::online().postScore(game::kDistanceLeaderboard, distance, game::kmsText(distance));
        game::online().postScore(game::kPointsLeaderboard, points, {});
    }
    static void playFrames(int32_t distance, int32_t points, int frames) {
        for (int i = 0; i < frames; ++i) game::checkAchievements(distance, points, game::online());
    }
    size_t scorePosts() { return srv().log().count(post("client_applications/@me/high_scores.xml")); }
    size_t unlockPosts() { return srv().log().count(post(kUnlockPath)); }
    std::vector<std::string> postedScores() {
        std::vector<std::string> out;
        std::string board;
        for (const auto& [name, value] :
             srv().log().only(post("client_applications/@me/high_scores.xml")).request.params) {
            if (name == "high_scores[][leaderboard_id]") board = value;
            if (name == "high_scores[][score]") out.push_back(board + ":" + value);
        }
        return out;
    }
    int unlocksReceived(const char* achievement) {
        return srv().model().achievementBoard().receivedCount(std::stoi(state.userId), achievement);
    }
};

TEST_F(GameOnlineRoad, ARunsEndAndItsUnlockReachTheServerOnce) {
    core::testing::expectLog("the game centre is not available here");
    ASSERT_TRUE(bootstrapAndLogIn());
    playFrames(120, 1200, 3);  // past 100 km on three frames: one unlock
    endRun(120, 1200);
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1 && unlockPosts() == 1; }));
    ASSERT_TRUE(quiet());  // nothing more can reach the server
    EXPECT_EQ(scorePosts(), 1u);
    EXPECT_EQ(postedScores(), (std::vector<std::string>{"623114:120", "623124:1200"}));
    EXPECT_TRUE(srv().log().only(post("client_applications/@me/high_scores.xml")).line().find("oauth ok") !=
                std::string::npos);
    EXPECT_EQ(unlocksReceived(game::kAchievement100Km), 1);
    EXPECT_EQ(store->unsentRowCount(state.userId), 0);
}

TEST_F(GameOnlineRoad, ARunEndedOfflineIsSentInOnePostAfterTheNextLogin) {
    core::testing::expectLog("the game centre is not available here");
    ASSERT_TRUE(bootstrapAndLogIn());
    // Offline from here on: scores are only stored; the unlock is still
    // tried and the server refuses it.
    state.online = false;
    srv().on(post(kUnlockPath)).reply(testserver::Reply::status(503)).times(1);
    playFrames(120, 1200, 2);
    endRun(120, 1200);
    ASSERT_TRUE(quiet());  // nothing more can reach the server
    EXPECT_EQ(scorePosts(), 0u);
    EXPECT_EQ(unlocksReceived(game::kAchievement100Km), 0);
    EXPECT_EQ(store->unsentRowCount(state.userId), 3);  // two scores, one unlock

    openStore();  // the game was killed; the next launch opens the same file
    store->setRegistered(true);
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1 && unlockPosts() == 2; }));
    ASSERT_TRUE(quiet());  // nothing more can reach the server
    EXPECT_EQ(scorePosts(), 1u);
    EXPECT_EQ(postedScores(), (std::vector<std::string>{"623114:120", "623124:1200"}));
    EXPECT_EQ(unlocksReceived(game::kAchievement100Km), 1);
    EXPECT_EQ(store->unsentRowCount(state.userId), 0);
}

}  // namespace
