// Leaderboard and achievement definitions in the store without a server:
// which leaderboards are listed for this version, aggregate parents, lists
// stored with and without a synchronisation time, the player's server-side
// scores, the local achievement reads, and the records' dates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "online/services/OFServerDates.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace {

namespace fs = std::filesystem;

// Builds a definition as the server would send it. The versions are the padded text form, such as
// 0001.05.00, because ranges are compared as text. A score of 0, the default, means that the
// player has none on the server. The cast names the concrete type for create()'s result, and b
// takes its own reference before the temporary is released.
core::Ref<OFLeaderboard_Sync> board(const std::string& id, bool active, bool visible, const char* start,
                                    const char* end, int64_t score = 0) {
    core::Ref<OFLeaderboard_Sync> b(static_cast<OFLeaderboard_Sync*>(OFLeaderboard_Sync::create().get()));
    b->setResourceId(id);
    b->name = "Board " + id;
    b->active = active;
    b->visible = visible;
    b->startVersion = start;
    b->endVersion = end;
    b->score = score;
    return b;
}

// The parent comes first: aggregation("10", "1") says that board 10 receives the changes of board
// 1.
core::Ref<OFLeaderboardAggregation> aggregation(const std::string& aggregate, const std::string& child) {
    core::Ref<OFLeaderboardAggregation> a(
        static_cast<OFLeaderboardAggregation*>(OFLeaderboardAggregation::create().get()));
    a->aggregateLeaderboardId = aggregate;
    a->leaderboardPushingChangesId = child;
    return a;
}

// position decides the place in the local list, independently of the id and of the order in which
// records are handed over.
core::Ref<OFAchievement> achievement(const std::string& id, uint32_t position, const char* start,
                                     const char* end) {
    auto a = OFAchievement::withId(id);
    a->title = "Achievement " + id;
    a->gamerscore = 5;
    a->position = position;
    a->startVersion = start;
    a->endVersion = end;
    return a;
}

// Each test gets a store of its own for version 1.5.0, which compares as 0001.05.00, with player 7
// logged in. The store keeps using state after construction, so state is declared before it and a
// test may change the player later.
class Definitions : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        m_folder =
            fs::temp_directory_path() / ("definitions-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        state.logIn("7");
        store = std::make_unique<OFOfflineService>(
            state, OFOfflineService::Options{(m_folder / "ruzez_offline").string(), "1.5.0", ""});
    }
    // The store is destroyed first so that its database is closed before the folder is deleted.
    void TearDown() override {
        store.reset();
        fs::remove_all(m_folder);
    }
    // Reduces records to their ids and keeps their order, so one comparison checks both content
    // and sorting. The branch is chosen at compile time: a record type with a leaderboardId member
    // gives that, another its resource id, or an empty text if it has none.
    static std::vector<std::string> ids(const auto& records) {
        std::vector<std::string> out;
        for (const auto& r : records) {
            if constexpr (requires { r->leaderboardId; })
                out.push_back(r->leaderboardId);
            else
                out.push_back(r->resourceId().value_or(""));
        }
        return out;
    }

    fs::path m_folder;
    servicestesting::TestClientState state;
    std::unique_ptr<OFOfflineService> store;
};

// Against 0001.05.00, board 2 is inactive, 3 is hidden, 4 starts only at 0001.06.00 and 5 ended at
// 0001.04.09. Board 6 has 0001.05.00 as both start and end and is listed, so the range includes
// both limits. Board 10 comes after 6, so the ids are not sorted as text.
TEST_F(Definitions, OnlyActiveVisibleLeaderboardsOfThisVersionAreListedAndActiveAggregatesAreParents) {
    OFLeaderboardService& boards = store->leaderboards();
    EXPECT_FALSE(boards.hasLeaderboards());
    ASSERT_TRUE(boards.synchLeaderboardsList(
        {board("1", true, true, "0001.00.00", "0002.00.00"),
         board("2", false, true, "0000.00.00", "9999.00.00"),
         board("3", true, false, "0000.00.00", "9999.00.00"),
         board("4", true, true, "0001.06.00", "9999.00.00"),
         board("5", true, true, "0000.00.00", "0001.04.09"),
         board("6", true, true, "0001.05.00", "0001.05.00"),
         board("10", true, true, "0000.00.00", "9999.00.00"),
         board("11", false, true, "0000.00.00", "9999.00.00")},
        {aggregation("10", "1"), aggregation("11", "1"), aggregation("12", "1")}, "7", false));
    EXPECT_TRUE(boards.hasLeaderboards());
    EXPECT_EQ(ids(boards.getLeaderboardsLocal()), (std::vector<std::string>{"1", "6", "10"}));
    core::LogCapture log{"Definition for aggregate leaderboard 12 was not found",
                         "Definition for leaderboard 99 was not found"};
    // 11 is inactive, 12 has no definition (logged and skipped).
    EXPECT_EQ(ids(boards.getAggregateParents("1")), std::vector<std::string>{"10"});
    EXPECT_TRUE(log.contains("Definition for aggregate leaderboard 12 was not found"));
    EXPECT_FALSE(boards.getLeaderboardDetails("99"));
    EXPECT_TRUE(log.contains("Definition for leaderboard 99 was not found"));
}

// A definition that has not arrived (a first launch offline, or no server
// at all): a score for its board is kept and read back without a word, and
// a page asking for it hears of it once, not at every look-up.
TEST_F(Definitions, AMissingDefinitionIsLoggedOnceAndNeverForTheScoresOwnLookUps) {
    core::LogCapture log{"was not found"};
    OFHighScoreService& scores = store->highScores();
    scores.localSetHighScore(2, "623114", "7", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                             false);
    EXPECT_EQ(scores.getPreviousHighScoreLocal("623114", "7"), std::optional<int64_t>(2));
    scores.getHighScoresLocal("623114");
    // The streamed text is evaluated only when the expectation fails, that is when there is at
    // least one line, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    OFLeaderboardService& boards = store->leaderboards();
    // Three rounds through two different methods make six look-ups for the same missing board, and
    // together they may log one line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(boards.getLeaderboardDetails("623114"));
        EXPECT_FALSE(boards.getLeaderboard("623114"));
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Definition for leaderboard 623114 was not found"});
}

TEST_F(Definitions, ListsWithoutATimeArePendingAndStoreNoScoresWithATimeScoresAboveZeroAreKept) {
    OFLeaderboardService& boards = store->leaderboards();
    auto withScore = board("1", true, true, "0000.00.00", "9999.00.00", 1500);
    withScore->setReachedAt("2026-12-01 10:00:00");  // no zone: GMT
    withScore->displayText = "1.5 km";
    auto zeroScore = board("2", true, true, "0000.00.00", "9999.00.00", 0);
    // The last argument decides whether the lists carry a synchronisation time. With false they
    // are stored as pending, and the last synchronisation reads as 0.
    ASSERT_TRUE(boards.synchLeaderboardsList({withScore, zeroScore}, {}, "7", false));
    EXPECT_EQ(boards.getLastSyncDateUnixForUserId("7"), "0");  // nothing synchronised
    // The same records again, now with a time. Only this call may store the player's score of
    // 1500; the 0 of board 2 leaves no row.
    ASSERT_TRUE(boards.synchLeaderboardsList({withScore, zeroScore}, {}, "7", true));
    OFSqlQuery scores(
        store->database().handle(),
        "SELECT leaderboard_id, score, display_text, custom_data, server_sync_at FROM high_scores");
    std::vector<std::string> rows;
    // custom_data is read separately so that a NULL column shows as null and is not mistaken for
    // an empty text.
    while (scores.execute())
        rows.push_back(OFSqlText(scores, "leaderboard_id") + "|" + OFSqlText(scores, "score") + "|" +
                       OFSqlText(scores, "display_text") + "|" +
                       (scores.getText("custom_data") ? "text" : "null") + "|" +
                       OFSqlText(scores, "server_sync_at"));
    // 1796119200 is 2026-12-01 10:00:00 GMT, the time at which the score was reached, not the
    // moment of this synchronisation.
    EXPECT_EQ(rows, std::vector<std::string>{"1|1500|1.5 km|null|1796119200"});
    // The earlier of the player's last confirmed score and the newest definition.
    EXPECT_EQ(boards.getLastSyncDateForUserId("7"), "2026-12-01 10:00:00");
}

// By position the order is 2 (1), 3 (2), 1 (3), 4 (4). Achievement 3 starts at 0002.00.00 and
// drops out for version 1.5.0, which leaves 2, 1, 4. Unlocking 4 moves it to the front while the
// others keep their order.
TEST_F(Definitions, LocalAchievementsFollowTheVersionRangeAndPutUnlockedOnesFirst) {
    OFAchievementService& achievements = store->achievements();
    EXPECT_FALSE(achievements.hasAchievements());
    ASSERT_TRUE(achievements.synchAchievementsList(
        {achievement("1", 3, "0000.00.00", "9999.00.00"), achievement("2", 1, "0000.00.00", "9999.00.00"),
         achievement("3", 2, "0002.00.00", "9999.00.00"), achievement("4", 4, "0000.00.00", "9999.00.00")},
        "7"));
    EXPECT_TRUE(achievements.hasAchievements());
    EXPECT_EQ(ids(achievements.getAchievementsLocal()), (std::vector<std::string>{"2", "1", "4"}));
    // 100 percent is what unlocks: the record read back has an unlock date, while the untouched
    // achievement behind it has none.
    ASSERT_TRUE(achievements.localUpdateAchievement("4", "7", 100.0));
    auto local = achievements.getAchievementsLocal();
    EXPECT_EQ(ids(local), (std::vector<std::string>{"4", "2", "1"}));
    EXPECT_EQ(local[0]->percentComplete, 100.0);
    EXPECT_TRUE(local[0]->isUnlocked());
    EXPECT_TRUE(local[0]->unlockDate.has_value());
    EXPECT_FALSE(local[1]->unlockDate.has_value());
    EXPECT_FALSE(achievements.getAchievementLocalWithUnlockInfo("3"));  // outside this version
    ASSERT_TRUE(achievements.getAchievement("3"));                      // the definition alone
    EXPECT_FALSE(achievements.getAchievement("3")->unlockDate.has_value());
    // Achievement 4 stands at 100 percent for player 7. The store asks state for the player at the
    // time of the look-up, so clearing the id after construction is enough to bring the percent to
    // 0.
    state.userId.clear();  // without a player no percent is read
    EXPECT_EQ(achievements.getAchievementLocalWithUnlockInfo("4")->percentComplete, 0.0);
}

// An offset is subtracted to reach GMT: 12:00 at +0200 and 05:00 at -05:00 are both 10:00. Offsets
// are taken with or without a colon but need their full digits, so +2 fails. Month 13, the T and Z
// form, missing seconds, a named zone other than GMT or UTC and an empty text fail too. The epoch
// gives 0, which is a valid time, so failure has to be nullopt.
TEST(RecordDates, DatesWithAndWithoutAZone) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"2026-12-01 10:00:00", 1796119200},
        {"2026-12-01 10:00:00 GMT", 1796119200},
        {"2026-12-01 10:00:00 UTC", 1796119200},
        {"2026-12-01 12:00:00 +0200", 1796119200},
        {"2026-12-01 05:00:00 -05:00", 1796119200},
        {"1970-01-01 00:00:00", 0},
        {"2026-13-01 10:00:00", std::nullopt},
        {"2026-12-01T10:00:00Z", std::nullopt},
        {"2026-12-01 10:00", std::nullopt},
        {"2026-12-01 10:00:00 CEST", std::nullopt},
        {"", std::nullopt},
        {"2026-12-01 10:00:00 +2", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(OFParseRecordDate(text), seconds) << text;
}

// The percent is compared without rounding: 99.9 is still locked.
TEST(AchievementRecords, UnlockedAtExactlyOneHundred) {
    auto a = OFAchievement::withId("1");
    a->percentComplete = 99.9;
    EXPECT_FALSE(a->isUnlocked());
    a->percentComplete = 100.0;
    EXPECT_TRUE(a->isUnlocked());
}

}  // namespace
