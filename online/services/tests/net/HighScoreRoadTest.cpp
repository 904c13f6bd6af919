// High-score posting against the local test server: two scores set 10 ms
// apart go out in one POST; the store's keep-ten, non-improving,
// one-pending and aggregate rules; scores kept offline (or before anyone
// logged in, or before any leaderboard definition arrived) go out after
// login exactly once; a failed post leaves them
// pending; a score with a 1 KB blob gets upload parameters, its blob reaches
// the blob host byte for byte and the row is confirmed.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "online/client/resource/OFResponseDecoder.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/services/testing/SampleBoards.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/RunWhatIsDue.h"

namespace {

using servicestesting::kDistanceBoard;
using servicestesting::kTotalBoard;

using kernelnet::Recorder;
using servicestesting::ServicesNet;
using testserver::post;
using testserver::Reply;

constexpr const char* kPoints = "623124";
constexpr const char* kLaps = "5";      // ascending
constexpr const char* kAnything = "6";  // takes lower scores

// Drives the store's score service against the local server and checks the outcome from three
// sides: the callbacks a Recorder counts, the requests in the server's log and the rows in the
// store's database. The shared `state` plays the client: tests change its player, its online flag
// and its position, and read back the notices shown. A score is first written and judged locally,
// then queued and posted; its row stays pending until the server has confirmed it, which is why
// tests wait for the post and then for settled() before they read rows.
class HighScoreRoad : public core::testing::LogChecked<ServicesNet> {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        // The leaderboards are set up on the server before any login, since the store gets its
        // definitions when a test logs in.
        auto& board = srv().model().achievementBoard();
        const std::tuple<const char*, const char*, bool, bool, bool> boards[] = {
            {kDistanceBoard, "Distance", true, false, false},
            {kPoints, "Points", true, false, false},
            {kLaps, "Laps", false, false, false},
            {kAnything, "Anything", true, true, false},
            {kTotalBoard, "Total", true, false, true}};
        for (const auto& [id, name, descending, allowLower, aggregate] : boards) {
            testserver::LeaderboardDefinition d;
            d.id = id;
            d.name = name;
            d.descending = descending;
            d.allowLowerScores = allowLower;
            d.aggregate = aggregate;
            board.addLeaderboard(d);
        }
        // An improvement on the distance board is added to the total board; no test can write the
        // total directly.
        board.addAggregation(kTotalBoard, kDistanceBoard);
        registerRunning(OFCloudStorageService::make(parts()));
    }
    void TearDown() override { ServicesNet::TearDown(); }

    // A run's first submission logs that the game centre is missing: each
    // test that submits declares it.
    void expectSubmissions() { expectLog("the game centre is not available here"); }
    OFHighScoreService& scores() { return store->highScores(); }
    // Counts posts that reached the server, including those it answered with an error, so a retry
    // after a 503 makes this 2.
    size_t scorePosts() { return srv().log().count(post(OFHighScoreService::kPostPath)); }
    // "leaderboard:score" of every entry of a logged post.
    static std::vector<std::string> entries(const testserver::LogEntry& e) {
        // Relies on the order of the parameters: an entry's leaderboard id comes before its score,
        // and `board` holds the last id seen. The parameters 623114, 1200, 623124, 340 give
        // "623114:1200" and "623124:340".
        std::vector<std::string> out;
        std::string board;
        for (const auto& [name, value] : e.request.params) {
            if (name == "high_scores[][leaderboard_id]") board = value;
            if (name == "high_scores[][score]") out.push_back(board + ":" + value);
        }
        return out;
    }
    // A confirmed local write, as a synchronisation or the server's answer makes.
    void confirmed(int64_t score, const char* board) {
        // The 1000 is the sync date. Where the judging test passes std::nullopt a score worth
        // sending becomes pending; with a date the row counts as already synchronised and is not
        // sent.
        scores().localSetHighScore(score, board, state.userId, std::nullopt, std::nullopt, std::nullopt, 1000,
                                   false, true);
    }
    std::vector<std::string> stored(const char* board) {
        // A row reads "score|pending": "600|1" still waits for the server, "500|0" does not. The
        // highest score comes first on ascending boards too. The id goes into the SQL unquoted, so
        // it has to be a number.
        return rows(("SELECT score, server_sync_at IS NULL FROM high_scores WHERE leaderboard_id = " +
                     std::string(board) + " ORDER BY score DESC")
                        .c_str());
    }
};

// The batch window runs on the stepped clock: a score 10 ms after another
// joins its post; the post goes once the window has passed.
TEST_F(HighScoreRoad, TwoScoresTenMillisecondsApartGoOutInOnePost) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    // Created after the login, so from here the batch window passes only as far as the test
    // advances the clock.
    core::ManualClock clock(1000);
    auto first = Recorder::make(), second = Recorder::make();
    scores().setHighScore(1200, kDistanceBoard, first->onSuccess(), first->onFailure());
    EXPECT_EQ(first->successes, 1);  // the local write, reported at once
    clock.advance(0.01);
    scores().setHighScore(340, kPoints, second->onSuccess(), second->onFailure());
    EXPECT_EQ(scores().queuedScoreCount(), 2u);
    // The window runs from the latest score, not the first. At the next check the first score is
    // the full delay plus 9 ms old, while the second is 1 ms short of the delay, and both still
    // wait.
    clock.advance(OFHighScoreService::kBatchDelaySeconds - 0.001);
    core::testing::runWhatIsDue();
    EXPECT_EQ(scores().queuedScoreCount(), 2u) << "the window is still open";
    EXPECT_TRUE(state.banners.empty()) << "nothing is claimed before the server has the scores";
    clock.advance(0.001);
    // The stepped clock releases the batch, but the request itself travels over a real local
    // connection and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(scores().queuedScoreCount(), 0u) << "nothing left for a second post";
    EXPECT_EQ(scorePosts(), 1u);
    const auto sent = srv().log().only(post(OFHighScoreService::kPostPath));
    EXPECT_TRUE(sent.oauth.ok) << sent.oauth.explain();
    EXPECT_EQ(entries(sent), (std::vector<std::string>{"623114:1200", "623124:340"}));
    EXPECT_EQ(sent.paramValue("high_scores[][has_blob]"), "0");
    // The answer confirmed both rows.
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"1200|0"});
    EXPECT_EQ(stored(kPoints), std::vector<std::string>{"340|0"});
    EXPECT_EQ(srv().model().scoreBoard().best(std::stoi(state.userId), kDistanceBoard), 1200);
    // One notice, once the post succeeded, with its picture, category and type.
    EXPECT_EQ(state.banners, std::vector<std::string>{"notice:New high score!"});
    ASSERT_TRUE(state.lastNotice);
    EXPECT_EQ(state.lastNotice->imageName(), "HighScoreNotificationIcon.png");
    EXPECT_EQ(state.lastNotice->notificationCategory(), 4);
    EXPECT_EQ(state.lastNotice->notificationType(), 4);
    EXPECT_TRUE(state.lastNoticeSucceeded);
}

// A post that fails claims nothing: "New high score!" waits for a success.
TEST_F(HighScoreRoad, APostThatFailsShowsNoNewHighScoreNotice) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    // Answers a single post with 503; later posts get the server's normal answer.
    srv().on(post(OFHighScoreService::kPostPath)).reply(Reply::status(503)).times(1);
    scores().setHighScore(800, kDistanceBoard, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    // The post is logged before its failure has reached the client. Checking the notices without
    // this wait could pass merely because the answer was not handled yet.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(state.banners.empty());
}

// A local write that fails (here the store refuses every new score row, as
// a full disk would) is never reported as saved.
TEST_F(HighScoreRoad, AScoreWhoseLocalWriteFailsIsNotReportedAsSaved) {
    // The trigger refuses inserts into this one table, so the rest of the store goes on working
    // and the failure comes from the score's own write.
    rows(
        "CREATE TRIGGER refuse_scores BEFORE INSERT ON high_scores BEGIN SELECT RAISE(FAIL, 'disk full'); "
        "END");
    // No login is needed: the score is written locally first, and that is the step that fails.
    auto written = Recorder::make();
    scores().setHighScore(12, kDistanceBoard, written->onSuccess(), written->onFailure());
    EXPECT_EQ(written->failures, 1);
    EXPECT_TRUE(stored(kDistanceBoard).empty());
    EXPECT_EQ(state.banners, std::vector<std::string>{"notice:New high score! It could not be saved."});
    EXPECT_FALSE(state.lastNoticeSucceeded);
}

TEST_F(HighScoreRoad, APostCarriesThePlayersPositionOnlyWhenThereIsAFix) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    struct Case {
        const char* what;
        std::optional<geo::Location> fix;
        const char* lat;  // nullptr: not sent
        const char* lng;
    };
    // The last case keeps a position of 0, 0 apart from having none: whether a fix exists is
    // decided by the optional, not by the coordinates being non-zero.
    const Case cases[] = {
        {"no fix", std::nullopt, nullptr, nullptr},
        {"a fix", geo::Location{51.477928, -0.001545}, "51.477928", "-0.001545"},
        {"a fix on the equator and the meridian", geo::Location{0, 0}, "0.000000", "0.000000"},
    };
    // Raised before every post, giving 1001, 1002 and 1003. A score that did not beat the last one
    // would not be posted on this board, and the wait below would fail.
    int64_t score = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.location = c.fix;
        // The log keeps the posts of the earlier cases, so a case waits for one more than before
        // and then looks at the last.
        const size_t before = scorePosts();
        auto r = Recorder::make();
        scores().setHighScore(++score, kDistanceBoard, r->onSuccess(), r->onFailure());
        ASSERT_TRUE(waitUntil([&] { return scorePosts() == before + 1; }));
        const auto sent = srv().log().all(post(OFHighScoreService::kPostPath)).back();
        EXPECT_EQ(entries(sent), std::vector<std::string>{"623114:" + std::to_string(score)});
        for (const auto& [name, want] : {std::pair{"lat", c.lat}, std::pair{"lng", c.lng}}) {
            const std::string* got = sent.param(name);
            if (!want) {
                EXPECT_FALSE(got) << name << " sent without a fix";
            } else {
                ASSERT_TRUE(got) << name;
                EXPECT_EQ(*got, want) << name;
            }
        }
    }
    ASSERT_TRUE(settled());
}

TEST_F(HighScoreRoad, TheStoreJudgesScoresByTheLeaderboardsRules) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // Offline, so nothing is sent and the rows keep the state the rules gave them.
    state.online = false;
    // The best that the following distance cases are measured against, already synchronised.
    confirmed(100, kDistanceBoard);
    struct Case {
        const char* what;
        const char* board;
        int64_t score;
        bool blob;
        bool submit;
    };
    const Case cases[] = {
        {"descending, equal to the best without a blob", kDistanceBoard, 100, false, false},
        {"descending, equal to the best with a blob", kDistanceBoard, 100, true, true},
        {"descending, better", kDistanceBoard, 101, false, true},
        {"descending, worse", kDistanceBoard, 99, false, false},
        {"ascending, first", kLaps, 50, false, true},
        {"ascending, higher", kLaps, 60, false, false},
        {"ascending, lower", kLaps, 40, false, true},
        {"takes lower scores: first", kAnything, 10, false, true},
        {"takes lower scores: lower", kAnything, 5, false, true},
        {"unknown leaderboard (kept pending, unjudged)", "999", 5, false, true},
    };
    // The cases build on one another: a score is judged against the rows the earlier cases left,
    // so their order matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto write = scores().localSetHighScore(
            c.score, c.board, state.userId, std::nullopt, std::nullopt,
            c.blob ? std::optional<std::string>("b") : std::nullopt, std::nullopt, false, true);
        // Two separate answers: shouldSubmit tells whether the score is worth sending, written
        // whether it was stored. A worse score such as 99 is stored but not sent.
        EXPECT_EQ(write.shouldSubmit, c.submit);
        EXPECT_TRUE(write.written);
    }
    // A score not worth sending is stored synchronised; only the best pending
    // score survives on a leaderboard that does not take lower scores.
    EXPECT_EQ(stored(kDistanceBoard), (std::vector<std::string>{"101|1", "100|0", "99|0"}));
    // 50 is pending at first, 60 is worse and stored as synchronised, then 40 is better and takes
    // over as the pending one. On this ascending board that is the lowest row.
    EXPECT_EQ(stored(kLaps), (std::vector<std::string>{"60|0", "50|0", "40|1"}));
    // There the newest score is the pending one.
    EXPECT_EQ(stored(kAnything), (std::vector<std::string>{"10|0", "5|1"}));
    // Without a definition there is no rule to judge by, so the score is kept pending until one
    // arrives.
    EXPECT_EQ(stored("999"), std::vector<std::string>{"5|1"});
}

TEST_F(HighScoreRoad, TheTenBestAreKeptAndAggregatesAddImprovements) {
    ASSERT_TRUE(bootstrapAndLogIn());
    state.online = false;
    // Rising scores from 10 to 110, so every one is an improvement and the total grows by 10
    // eleven times, which gives the 110 expected below. The first score counts in full.
    for (int64_t s = 1; s <= 11; ++s) confirmed(s * 10, kDistanceBoard);
    const auto kept = stored(kDistanceBoard);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.back(), "20|0");  // the eleventh score pushed out the worst
    // The aggregate's best is the running total of its child's improvements.
    EXPECT_EQ(rows("SELECT max(score) FROM high_scores WHERE leaderboard_id = 7"),
              std::vector<std::string>{"110"});

    auto refused = Recorder::make();
    scores().setHighScore(5000, kTotalBoard, refused->onSuccess(), refused->onFailure());
    EXPECT_EQ(refused->failures, 1);  // an aggregate is never written directly
    scores().setHighScore(150, kDistanceBoard, OFDelegate(), OFDelegate());  // +40 over the best 110
    scores().setHighScore(120, kDistanceBoard, OFDelegate(), OFDelegate());  // no improvement: nothing added
    // 110 plus the improvement of 40 is 150. The 120 is below the new best of 150 and adds
    // nothing, although it beats the former best of 110.
    EXPECT_EQ(rows("SELECT max(score) FROM high_scores WHERE leaderboard_id = 7"),
              std::vector<std::string>{"150"});
    // The confirmed rows have nothing to send, and the later scores were set offline.
    EXPECT_EQ(scorePosts(), 0u);
}

TEST_F(HighScoreRoad, ScoresKeptOfflineGoOutAfterLoginExactlyOnce) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    const std::string first = state.userId;
    state.online = false;
    scores().setHighScore(500, kDistanceBoard, OFDelegate(), OFDelegate());
    scores().setHighScore(600, kDistanceBoard, OFDelegate(), OFDelegate());
    scores().setHighScore(70, kPoints, OFDelegate(), OFDelegate());
    // Gives a wrongly sent post time to show up before the count is checked.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(scorePosts(), 0u);
    EXPECT_EQ(state.banners.back(), "notice:New high score! Saving locally.");
    // 600 took over the pending mark from 500, so the login below sends 600 alone for this board.
    EXPECT_EQ(stored(kDistanceBoard), (std::vector<std::string>{"600|1", "500|0"}));

    ASSERT_TRUE(bootstrapAndLogIn());  // sends what waits
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(entries(srv().log().only(post(OFHighScoreService::kPostPath))),
              (std::vector<std::string>{"623114:600", "623124:70"}));
    EXPECT_EQ(stored(kDistanceBoard), (std::vector<std::string>{"600|0", "500|0"}));

    // A second login looks for waiting scores again. The rows are confirmed by now, so the count
    // stays at one post.
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(settled());
    EXPECT_EQ(scorePosts(), 1u);
    // The same player throughout: the second login sent nothing because nothing waited, not
    // because it looked at somebody else's rows.
    EXPECT_EQ(state.userId, first);
}

TEST_F(HighScoreRoad, ScoresSetBeforeAnyDefinitionArrivedAreKeptAndSentAfterLogin) {
    expectSubmissions();
    // A fresh install offline: no player, no leaderboard definitions yet.
    auto written = Recorder::make();
    // With no player and no definition the local write still succeeds, and the row waits as
    // pending.
    scores().setHighScore(12, kDistanceBoard, written->onSuccess(), written->onFailure());
    scores().setHighScore(140, kPoints, OFDelegate(), OFDelegate());
    EXPECT_EQ(written->successes, 1);
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"12|1"});
    EXPECT_EQ(state.banners.back(), "notice:New high score! Saving locally.");

    ASSERT_TRUE(bootstrapAndLogIn());  // the definitions arrive, then what waits goes out
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    // Both scores waited without being judged; once the definitions are there they leave together
    // in one post.
    EXPECT_EQ(entries(srv().log().only(post(OFHighScoreService::kPostPath))),
              (std::vector<std::string>{"623114:12", "623124:140"}));
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"12|0"});
}

TEST_F(HighScoreRoad, AScoreQueuedWhenTheGameEndsIsSentByTheNextLaunchExactlyOnce) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    // The row is written as pending at once, while the post waits for the batch window. That row
    // is what lets the score survive the loss of the queue.
    scores().setHighScore(700, kDistanceBoard, OFDelegate(), OFDelegate());
    // Replaces the store and its queue but keeps the database.
    openStore();  // the program ends before the batch goes out; a new launch opens the store
    ASSERT_TRUE(quiet());
    EXPECT_EQ(scorePosts(), 0u);
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"700|1"});
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    // settled() covers requests already made; this also leaves time for a second post that might
    // still be started.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(scorePosts(), 1u);
    EXPECT_EQ(entries(srv().log().only(post(OFHighScoreService::kPostPath))),
              std::vector<std::string>{"623114:700"});
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"700|0"});
}

TEST_F(HighScoreRoad, AFailedPostLeavesTheRowsPendingForTheNextLogin) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    srv().on(post(OFHighScoreService::kPostPath)).reply(Reply::status(503)).times(1);
    scores().setHighScore(800, kDistanceBoard, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    // The failed answer leaves the row as it was, so the next login finds it among the waiting
    // scores.
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"800|1"});
    ASSERT_TRUE(bootstrapAndLogIn());
    // Two posts in the log: the one answered with 503 and the one that got through.
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(stored(kDistanceBoard), std::vector<std::string>{"800|0"});
}

// The game centre's absence is said at a run's first submission, and by
// each run of the store: not once a process, whichever test came first.
TEST_F(HighScoreRoad, EachRunOfTheStoreSaysOnceThatScoresGoOnlineOnly) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // Captures the line instead of calling expectSubmissions(), because this test has to count how
    // often it is said.
    core::LogCapture log{"the game centre is not available here"};
    const auto said = [&] {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
            return line.find("the game centre is not available here") != std::string::npos;
        });
    };
    // Every score beats the last and is waited for before the next is set, so these are two
    // submissions and not one batch. score / 100 is the number of posts so far: 1 after 100, 2
    // after 200.
    for (int64_t score : {100, 200}) {
        scores().setHighScore(score, kDistanceBoard, OFDelegate(), OFDelegate());
        ASSERT_TRUE(waitUntil([&] { return scorePosts() == size_t(score / 100); }));
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(said(), 1);
    // A new run of the store within the same process: the line is due again at its first
    // submission, which makes two in total.
    openStore();
    ASSERT_TRUE(bootstrapAndLogIn());
    scores().setHighScore(300, kDistanceBoard, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 3; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(said(), 2);
}

// A game's batch is judged entry by entry; only what the rules keep is
// posted. A batch the rules empty sends nothing and reports success at once,
// with its message as the submission notice unless silent.
TEST_F(HighScoreRoad, ABatchPostsOnlyItsImprovementsAndAnEmptiedOneSaysItsMessage) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    // The best that both batches are judged against: 400 here and 300 further down fall short of
    // it.
    confirmed(500, kDistanceBoard);
    auto posted = Recorder::make();
    // Answers true because something is left to post: 400 is dropped against the best of 500,
    // while 340 is the first score on its board.
    ASSERT_TRUE(
        scores().batchSetHighScores({{kDistanceBoard, {}, {}, {}, {}, 400}, {kPoints, {}, {}, {}, {}, 340}},
                                    false, posted->onSuccess(), posted->onFailure(), std::nullopt, false));
    ASSERT_TRUE(waitFor(*posted));
    EXPECT_EQ(posted->successes, 1);
    EXPECT_EQ(entries(srv().log().only(post(OFHighScoreService::kPostPath))),
              std::vector<std::string>{"623124:340"});
    ASSERT_TRUE(settled());

    struct Case {
        bool silently;
        std::optional<std::string> message;
        std::vector<std::string> banners;
    };
    // Without a message the default text is shown, a given message replaces it, and a silent batch
    // shows nothing.
    const Case cases[] = {{false, std::nullopt, {"notice:Submitted High Scores"}},
                          {false, std::string("Saved your runs"), {"notice:Saved your runs"}},
                          {true, std::nullopt, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.value_or(c.silently ? "silent" : "no message"));
        // The notices are compared as a whole list, so those of the previous case have to go.
        state.banners.clear();
        auto nothing = Recorder::make();
        // Answers false because no request was made, yet reports success before returning: a batch
        // with nothing worth sending is not a failure.
        EXPECT_FALSE(scores().batchSetHighScores({{kDistanceBoard, {}, {}, {}, {}, 300}}, c.silently,
                                                 nothing->onSuccess(), nothing->onFailure(), c.message,
                                                 false));
        EXPECT_EQ(nothing->successes, 1);
        EXPECT_EQ(nothing->failures, 0);
        EXPECT_EQ(state.banners, c.banners);
        if (!c.banners.empty()) {
            EXPECT_EQ(state.lastNotice->notificationCategory(), 4);
            EXPECT_EQ(state.lastNotice->notificationType(), 4);
            EXPECT_TRUE(state.lastNoticeSucceeded);
        }
    }
    // Still the one post of the first batch; the three emptied ones sent nothing.
    EXPECT_EQ(scorePosts(), 1u);
}

TEST_F(HighScoreRoad, AScoreWithABlobUploadsItToTheBlobHostThenIsConfirmed) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    std::string blob(1024, '\0');
    // The bytes run through the values 0 to 250 in steps of 7 and repeat after 251 bytes, so a
    // shifted or shortened blob does not compare equal. The very first byte is zero, which would
    // make code that treats the blob as a C string lose everything.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = char(i * 7 % 251);
    OFHighScoreService::ScoreDetails details;
    details.blob = blob;
    scores().setHighScore(900, kDistanceBoard, details, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(post("uploads").host("blob")) == 1; }));
    // The upload is logged before its answer has been handled, so the confirmed row has to be
    // waited for separately.
    ASSERT_TRUE(waitUntil([&] { return stored(kDistanceBoard) == std::vector<std::string>{"900|0"}; }));

    const auto scorePost = srv().log().only(post(OFHighScoreService::kPostPath));
    EXPECT_EQ(scorePost.paramValue("high_scores[][has_blob]"), "1");
    const auto upload = srv().log().only(post("uploads").host("blob"));
    const testserver::Part* key = upload.part("key");
    ASSERT_NE(key, nullptr);
    // The key, policy and signature are taken from the logged upload itself, so the comparison
    // tests how the body is put together and not which values the server handed out.
    auto parameters = OFS3UploadParameters::with("", key->bytes, upload.part("AWSAccessKeyId")->bytes,
                                                 upload.part("acl")->bytes, upload.part("policy")->bytes,
                                                 upload.part("signature")->bytes);
    EXPECT_EQ(upload.request.body,
              parameters->createS3HttpBodyForBlob(OFCompressableData::serializedDataFromData(blob)));
    // The blob host receives the serialised form of the blob, whereas the local row keeps the 1024
    // plain bytes, as the length below shows.
    EXPECT_EQ(srv().model().cloudBlobs().uploaded(key->bytes),
              OFCompressableData::serializedDataFromData(blob));
    EXPECT_EQ(rows("SELECT length(blob) FROM high_scores WHERE leaderboard_id = 623114"),
              std::vector<std::string>{"1024"});
}

TEST_F(HighScoreRoad, AScoresBlobDownloadsFromItsUrlAndAMissingOneIsReported) {
    ASSERT_TRUE(bootstrapAndLogIn());
    const std::string blob(3000, 'm');
    // Stored in the serialised form, as an upload would leave it; the download has to turn it back
    // into the plain 3000 bytes.
    srv().putFile("blob", "scores/1.blob", Reply::raw(OFCompressableData::serializedDataFromData(blob)));
    const auto reply = [&](const std::string& url) {
        return "<resources><high_score><id>55</id><score>1</score><blob_url>" + url +
               "</blob_url></high_score></resources>";
    };
    struct Case {
        const char* what;
        std::string url;
        bool found;
    };
    const Case cases[] = {{"stored", srv().url("blob", "scores/1.blob"), true},
                          {"missing", srv().url("blob", "scores/gone.blob"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scores are decoded from a written answer, so a case can choose the blob's address
        // without posting a score first.
        auto series = decodeResponse(reply(c.url), scores().getKnownResources(), nullptr).series;
        ASSERT_TRUE(series);
        auto& score = dynamic_cast<OFHighScore&>(*series->objectAtIndex(0));
        auto r = Recorder::make();
        scores().downloadBlobForHighScore(score, r->onSuccess(), r->onFailure());
        ASSERT_TRUE(waitFor(*r));
        EXPECT_EQ(r->successes, c.found ? 1 : 0);
        // A failed download leaves the score without a blob.
        EXPECT_EQ(score.blob, c.found ? std::optional<std::string>(blob) : std::nullopt);
    }
    // Both cases use score 55, so the single report comes from the missing blob; the successful
    // download sends none.
    ASSERT_TRUE(
        waitUntil([&] { return srv().log().count(post("high_scores/55/invalidate_blob.xml")) == 1; }));
    // A score without a blob address: the download answers false and reports the failure at once,
    // with nothing to wait for.
    auto none = decodeResponse("<resources><high_score><id>56</id></high_score></resources>",
                               scores().getKnownResources(), nullptr)
                    .series;
    auto r = Recorder::make();
    EXPECT_FALSE(scores().downloadBlobForHighScore(dynamic_cast<OFHighScore&>(*none->objectAtIndex(0)),
                                                   r->onSuccess(), r->onFailure()));
    EXPECT_EQ(r->failures, 1);
    ASSERT_TRUE(settled());
}

TEST_F(HighScoreRoad, OnlyBlobsUpTo50KBWaitForTheServersInstructions) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());
    // 50 KB is 50 * 1024 = 51200 bytes, and that size is still accepted; one byte more is not. The
    // size also serves as the score, so the second score improves on the first.
    for (size_t size : {size_t(51200), size_t(51201)}) {
        OFHighScoreService::ScoreDetails details;
        details.blob = std::string(size, 'x');
        details.deferred = false;
        const int64_t score = int64_t(size);
        scores().setHighScore(score, kPoints, details, OFDelegate(), OFDelegate());
        // Asked straight after the score is set, before the batch has gone out and the server's
        // answer could change what is waiting.
        EXPECT_EQ(scores().getPendingBlob(kPoints, score) != nullptr, size == 51200) << size;
    }
    // Both scores are set within one batch window, so a single post is expected.
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
}

TEST_F(HighScoreRoad, RowsWrittenBeforeAnyLoginAreAdoptedByTheFirstPlayer) {
    expectSubmissions();
    ASSERT_TRUE(bootstrapAndLogIn());  // the definitions arrive
    const std::string player = state.userId;
    // Logs the player out in the client's state alone; the definitions that arrived stay in the
    // store, so the two scores are judged by the board's rules.
    state.userId = "";
    state.online = false;
    scores().setHighScore(300, kDistanceBoard, OFDelegate(), OFDelegate());
    scores().setHighScore(310, kDistanceBoard, OFDelegate(), OFDelegate());
    // Rows written with nobody logged in are kept under user 0. 310 beats 300 and takes over the
    // pending mark.
    EXPECT_EQ(
        rows("SELECT user_id, score, server_sync_at IS NULL FROM high_scores WHERE leaderboard_id = 623114 "
             "ORDER BY score"),
        (std::vector<std::string>{"0|300|0", "0|310|1"}));
    // The same player comes back, so the rows of user 0 can be checked against a known id.
    state.logIn(player);
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(waitUntil([&] { return scorePosts() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(entries(srv().log().only(post(OFHighScoreService::kPostPath))),
              std::vector<std::string>{"623114:310"});
    // Adoption moves both rows to the player, including 300, which was not pending and was never
    // sent.
    EXPECT_EQ(rows("SELECT user_id, score FROM high_scores WHERE leaderboard_id = 623114 ORDER BY score"),
              (std::vector<std::string>{player + "|300", player + "|310"}));
}

}  // namespace
