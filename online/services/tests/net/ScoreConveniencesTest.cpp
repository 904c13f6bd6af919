// The score records' and leaderboards' conveniences for a game without the
// dashboard, against the local test server: each call reports to its class's
// one delegate; a
// delegate cleared, replaced or destroyed before the reply hears nothing
// (and nothing crashes); the abridged score's player picture downloads
// once, is kept in the client's image cache and comes from there next time.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "online/client/front/OFImageCache.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/testing/SampleBoards.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"

namespace {

using servicestesting::kDistanceBoard;
using servicestesting::kTotalBoard;

using servicestesting::ServicesNet;
using testserver::get;
using testserver::Reply;

// An 8 x `height` opaque picture.
std::string png(int height) {
    // Four bytes a pixel in rows of 8 * 4 = 32 bytes without padding, so png(4) encodes 128 bytes.
    // The width is fixed; the height is what lets a test tell one picture from another.
    std::vector<uint8_t> pixels(static_cast<size_t>(8 * height * 4), 200);
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(gfx::encodePng(pixels.data(), 8, height, 4, 8 * 4, &out));
    return std::string(out.begin(), out.end());
}

// Turns each callback into one line of text in `calls`, in order of arrival, so a test can compare
// the whole list at once and an extra report fails as clearly as a missing one. One object can
// serve the three classes because their callbacks have different names.
class Heard : public OFHighScoreDelegate, public OFAbridgedHighScoreDelegate, public OFLeaderboardDelegate {
public:
    void didDownloadHighScores(const std::vector<core::Ref<OFHighScore>>& scores,
                               OFLeaderboard& board) override {
        // The id comes first and the scores follow in the order delivered, as in "board 623114 700
        // 600", so both a wrong board and a wrong order show up in the comparison.
        std::string line = "board " + board.leaderboardId();
        for (const auto& s : scores) line += " " + std::to_string(s->score);
        say(line);
    }
    void didFailDownloadHighScores(OFLeaderboard& board) override {
        say("board failed " + board.leaderboardId());
    }
    void didSubmit(OFHighScore& s) override { say("submitted " + std::to_string(s.score)); }
    void didFailSubmit(OFHighScore& s) override { say("submit failed " + std::to_string(s.score)); }
    // A score without a blob would read "blob ?", so a report that comes too early fails the
    // comparison instead of breaking the recorder.
    void didDownloadBlob(OFHighScore& s) override { say("blob " + s.blob.value_or("?")); }
    void didFailDownloadBlob(OFHighScore&) override { say("blob failed"); }
    void didGetHighScoresNearCurrentUser(const std::vector<core::Ref<OFHighScore>>& scores) override {
        std::string line = "near";
        for (const auto& s : scores) line += " " + std::to_string(s->score);
        say(line);
    }
    void didFailGetHighScoresNearCurrentUser() override { say("near failed"); }
    void didGetProfilePicture(ui::Image& picture, OFAbridgedHighScore& row) override {
        // The height is read from the decoded pixels, while "8x" is plain text: "8x8" and "8x4"
        // name the two pictures that the download test serves.
        say("picture 8x" + std::to_string(picture.pixels()->height()) + " of " + row.userId.value_or("?"));
        // Takes a reference, so the picture outlives the callback and can be compared with the
        // cache's object later.
        last = core::keepAlive(&picture);
    }
    void didFailGetProfilePicture(OFAbridgedHighScore& row) override {
        say("picture failed of " + row.userId.value_or("?"));
    }

    std::vector<std::string> calls;
    // Set by a successful picture report and left alone by a failed one, so it is worth reading
    // just after a "picture 8x…" line.
    core::Ref<ui::Image> last;

private:
    void say(std::string line) { calls.push_back(std::move(line)); }
};

// Starts each test with two leaderboards, a logged-in player, seven scores on the server and one
// recorder set as delegate of three classes. Tests that need another delegate set it themselves.
class ScoreConveniences : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        auto& board = srv().model().achievementBoard();
        // The definitions must be on the server before the log-in below: the bootstrap delivers
        // them to the store, where leaderboard() looks them up.
        for (const auto& [id, name, aggregate] :
             {std::tuple{kDistanceBoard, "Distance", false}, std::tuple{kTotalBoard, "Total", true}}) {
            testserver::LeaderboardDefinition d;
            d.id = id;
            d.name = name;
            d.aggregate = aggregate;
            board.addLeaderboard(d);
        }
        // Makes the second board follow the first: a score posted to the distance board also
        // counts for the total, which takes no posts of its own.
        board.addAggregation(kTotalBoard, kDistanceBoard);
        registerRunning(OFCloudStorageService::make(parts()));
        // Paired with shutdownCache() in TearDown(); the picture tests reach the cache through
        // sharedInstance().
        OFImageCache::initializeCache();
        // If this fails, the rest of the set-up and the test body are skipped but TearDown() still
        // runs, with `heard` null, which reset() accepts.
        ASSERT_TRUE(bootstrapAndLogIn());
        store->setRegistered(true);
        // Seven players with 700, 600, … 100; the player has 300 (rank 5).
        for (int i = 1; i <= 7; ++i) {
            // Needs the log-in above, since std::stoi() throws when the user id holds no number.
            // For i = 5 the logged-in player gets (8 - 5) * 100 = 300; the others are users 101 to
            // 107 without 105, so P1 is 101 with 700.
            const int user = i == 5 ? std::stoi(state.userId) : 100 + i;
            srv().model().scoreBoard().setBest(user, "P" + std::to_string(i), kDistanceBoard, (8 - i) * 100);
        }
        // On the heap, so that TearDown() can destroy it first, while the store is still
        // registered and the base class still stands.
        heard = std::make_unique<Heard>();
        OFHighScore::setDelegate(heard.get());
        OFAbridgedHighScore::setDelegate(heard.get());
        OFLeaderboard::setDelegate(heard.get());
    }
    void TearDown() override {
        heard.reset();  // clears itself as both classes' delegate
        store->setRegistered(false);
        OFImageCache::shutdownCache();
        ServicesNet::TearDown();
    }

    // Builds a record the way a server reply would: wraps the fragment in a resources element,
    // decodes it with the score service's known resources and keeps the one object that comes out.
    // The returned reference is the caller's to hold, as the series goes away here. A fragment of
    // another class than Record makes the cast null.
    template <class Record>
    core::Ref<Record> record(const std::string& xml) {
        auto series = decodeResponse("<resources>" + xml + "</resources>",
                                     store->highScores().getKnownResources(), nullptr)
                          .series;
        EXPECT_TRUE(series && series->count() == 1) << xml;
        return series ? core::keepAlive(dynamic_cast<Record*>(series->objectAtIndex(0))) : nullptr;
    }
    core::Ref<OFLeaderboard> leaderboard(const char* id) { return store->leaderboards().getLeaderboard(id); }
    // Returns as soon as n lines are there. It does not rule out more, so the callers compare the
    // full list afterwards.
    bool hears(size_t n) {
        return waitUntil([&] { return heard->calls.size() >= n; });
    }
    // Waits until every reply that could still come has arrived (or was dropped).
    void letRepliesArrive() { ASSERT_TRUE(quiet()); }

    std::unique_ptr<Heard> heard;
};

// Runs the cases in turn against the same server and store, and expects exactly one line from
// each. What the submissions leave behind is checked at the end.
TEST_F(ScoreConveniences, EachCallReportsToTheClassDelegate) {
    core::testing::LogExpectations log;
    log.expect("the game centre is not available here");
    const std::string blob(2000, 'q');
    // The server holds the serialized form while the case expects the 2000 plain characters, so
    // the download has to unpack what it receives.
    srv().putFile("blob", "scores/9.blob", Reply::raw(OFCompressableData::serializedDataFromData(blob)));
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string heard;
    };
    // The order matters: the first case needs the player at 300, between 400 and 200, before the
    // second posts 800 and moves them to the top. The aggregate refuses a direct score, hence
    // "submit failed 5".
    const Case cases[] = {
        {"the scores around the player",
         [&] { OFHighScore::getHighScoresNearCurrentUser(*leaderboard(kDistanceBoard), 1, 1); },
         "near 400 300 200"},
        {"a score submitted to a leaderboard",
         [&] { OFHighScore::forSubmission(800)->submitTo(*leaderboard(kDistanceBoard)); }, "submitted 800"},
        {"a score submitted to an aggregate",
         [&] { OFHighScore::forSubmission(5)->submitTo(*leaderboard(kTotalBoard)); }, "submit failed 5"},
        {"a blob of a score without one",
         [&] { record<OFHighScore>("<high_score><id>1</id></high_score>")->downloadBlob(); }, "blob failed"},
        {"a blob held already",
         [&] {
             // This score has no blob URL, so the report can come from nothing but the blob it
             // holds.
             auto s = OFHighScore::forSubmission(1);
             s->blob = "held";
             s->downloadBlob();
         },
         "blob held"},
        {"a blob from its URL",
         [&] {
             // The record is a temporary that ends with this statement, before the reply can be
             // handled, and the report is still expected. A blob download therefore must not
             // depend on the caller keeping the score, unlike a picture download, which falls
             // silent when its record goes.
             record<OFHighScore>("<high_score><id>9</id><blob_url>" + srv().url("blob", "scores/9.blob") +
                                 "</blob_url></high_score>")
                 ->downloadBlob();
         },
         "blob " + blob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the call and not after it, because a case that needs no request may
        // report from inside the call.
        heard->calls.clear();
        c.call();
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard->calls, std::vector<std::string>{c.heard});
    }
    // Despite its name the path serves reads too. No case after the first reads scores, so the
    // last GET on it is the query around the player.
    const auto near = srv().log().all(get(OFHighScoreService::kPostPath)).back();
    EXPECT_EQ(near.paramValue("better_count"), "1");
    EXPECT_EQ(near.paramValue("worse_count"), "1");

    // The submitted 800 is the player's best, and the aggregate's total.
    std::vector<std::string> mine;
    for (const auto& s : OFHighScore::allHighScoresForCurrentUser())
        mine.push_back(s->leaderboardId + ":" + std::to_string(s->score));
    // Sorted as text, so the expectation does not rest on the store's order. The refused 5 must
    // not show up on board 7.
    std::sort(mine.begin(), mine.end());
    EXPECT_EQ(mine, (std::vector<std::string>{"623114:800", "7:800"}));
    letRepliesArrive();
}

// Changes the delegate while a request is under way, in three ways, and then checks that a new
// request still reports. The trace prints the way as a number: 0 cleared, 1 replaced, 2 destroyed.
TEST_F(ScoreConveniences, ADelegateClearedReplacedOrGoneBeforeTheReplyHearsNothing) {
    enum class Then { Cleared, Replaced, Destroyed };
    for (Then then : {Then::Cleared, Then::Replaced, Then::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(then));
        // Owned by pointer so that one round can destroy it in the middle of a request. `second`
        // lives to the end of the round and may be set at any point in it.
        auto first = std::make_unique<Heard>();
        Heard second;
        OFHighScore::setDelegate(first.get());
        // The log grows over the rounds, so the wait below compares with the count taken before
        // this round's request.
        const size_t asked = srv().log().count(get(OFHighScoreService::kPostPath));
        auto handle = OFHighScore::getHighScoresNearCurrentUser(*leaderboard(kDistanceBoard), 2, 2);
        ASSERT_TRUE(handle);
        switch (then) {
            case Then::Cleared:
                OFHighScore::setDelegate(nullptr);
                break;
            case Then::Replaced:
                OFHighScore::setDelegate(&second);
                break;
            case Then::Destroyed:
                first.reset();
                break;  // without clearing itself first
        }
        // A cleared or gone delegate cancels the request; a replaced one does
        // not, and its reply comes back to nobody.
        if (then == Then::Replaced) {
            // Proves that the request really went out, so the silence checked below is not that of
            // a cancelled one. The other two rounds cannot wait for this, since their request may
            // be cancelled before it reaches the server.
            ASSERT_TRUE(
                waitUntil([&] { return srv().log().count(get(OFHighScoreService::kPostPath)) > asked; }));
        }
        letRepliesArrive();
        // Null in the destroyed round, where there is no recorder left to ask.
        if (first) {
            EXPECT_TRUE(first->calls.empty());
        }
        EXPECT_TRUE(second.calls.empty());
        // In the destroyed round this shows that the class forgot its delegate and holds no
        // dangling pointer.
        EXPECT_EQ(OFHighScore::delegate(), then == Then::Replaced ? &second : nullptr);
        // A request made for the delegate set now is heard.
        OFHighScore::setDelegate(&second);
        OFHighScore::getHighScoresNearCurrentUser(*leaderboard(kDistanceBoard), 0, 0);
        ASSERT_TRUE(waitUntil([&] { return !second.calls.empty(); }));
        // With no better and no worse neighbours asked for, the reply is the player's own 300
        // alone.
        EXPECT_EQ(second.calls, std::vector<std::string>{"near 300"});
        OFHighScore::setDelegate(nullptr);
    }
}

// The cases share one cache and one server log, so their order counts: the second repeats the
// first's address and must find its picture kept. The request counts at the end cover the whole
// table.
TEST_F(ScoreConveniences, ThePlayersPictureDownloadsOnceIntoTheImageCache) {
    core::testing::LogExpectations log;
    log.expect("Image: cannot decode image data");
    log.expect("pics/text.png is not a picture");
    log.expect("(unsupported address)");
    srv().putFile("media", "pics/p7.png", Reply::raw(png(8), "image/png"));
    // The record carries just this relative path; the count at the end checks that it was asked of
    // the API host, not the media host.
    srv().on(get("avatars/8.png")).reply(Reply::raw(png(4), "image/png"));
    srv().putFile("media", "pics/text.png", Reply::text("this is not a picture"));
    const std::string absolute = srv().url("media", "pics/p7.png");
    struct Case {
        const char* what;
        std::string url;  // "" for none
        std::string heard;
    };
    const Case cases[] = {
        {"an absolute address", absolute, "picture 8x8 of 7"},
        {"the same address again, from the cache", absolute, "picture 8x8 of 7"},
        {"a path on the online API", "avatars/8.png", "picture 8x4 of 7"},
        {"bytes that are no picture", srv().url("media", "pics/text.png"), "picture failed of 7"},
        {"a missing picture", srv().url("media", "pics/gone.png"), "picture failed of 7"},
        {"another scheme", "ftp://example.test/p.png", "picture failed of 7"},
        {"no address", "", "picture failed of 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard->calls.clear();
        auto row = record<OFAbridgedHighScore>(
            "<abridged_score><id>1</id><score>5</score><user_id>7</user_id><user_profile_picture_url>" +
            c.url + "</user_profile_picture_url></abridged_score>");
        // Asked before the call, because a successful download puts the picture into the cache and
        // would change the answer.
        const bool cached = OFImageCache::sharedInstance()->fetch(c.url) != nullptr;
        auto handle = row->getProfilePicture();
        // A null handle means that no request was started, which must hold for a cached picture,
        // an empty address and an ftp one. The missing picture does get a handle and fails later.
        // rfind() with position 0 tests the prefix.
        EXPECT_EQ(handle == nullptr, cached || c.url.empty() || c.url.rfind("ftp", 0) == 0);
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard->calls, std::vector<std::string>{c.heard});
        EXPECT_FALSE(row->isDownloadingPicture());  // the download's service and observer are gone
        // The digit keeps "picture failed" lines out of this check.
        if (c.heard.rfind("picture 8", 0) == 0) {
            // Compares pointers: the cache must hold the very object that the delegate was given,
            // not a second copy.
            EXPECT_EQ(OFImageCache::sharedInstance()->fetch(c.url), heard->last.get());
        }
    }
    // One request for two cases with this address, so the second was served without the network.
    EXPECT_EQ(srv().log().count(get("pics/p7.png").host("media")), 1u);
    EXPECT_EQ(srv().log().count(get("avatars/8.png").host("api")), 1u);
    // Bytes that cannot be decoded must not be kept, or later calls would take them for a picture.
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch(srv().url("media", "pics/text.png")), nullptr);
}

// Two rounds with the same record text: first the delegate is cleared, then the record is released
// while the delegate stays set, so that the silence can be put down to the record.
TEST_F(ScoreConveniences, APictureWhoseDelegateOrRecordWentBeforeTheReplyIsNotReported) {
    srv().putFile("media", "pics/p9.png", Reply::raw(png(8), "image/png"));
    const std::string url = srv().url("media", "pics/p9.png");
    const std::string xml = "<abridged_score><id>1</id><user_id>9</user_id><user_profile_picture_url>" + url +
                            "</user_profile_picture_url></abridged_score>";
    for (const bool recordGoes : {false, true}) {
        SCOPED_TRACE(recordGoes ? "the record went" : "the delegate was cleared");
        // A picture left in the cache would make getProfilePicture() return null and fail the
        // ASSERT below, with no download to interrupt.
        OFImageCache::sharedInstance()->purge();
        heard->calls.clear();
        // The first round ends with no delegate, so it is set anew each time.
        OFAbridgedHighScore::setDelegate(heard.get());
        auto row = record<OFAbridgedHighScore>(xml);
        ASSERT_TRUE(row->getProfilePicture());
        if (recordGoes)
            row = nullptr;
        else
            OFAbridgedHighScore::setDelegate(nullptr);
        letRepliesArrive();
        EXPECT_TRUE(heard->calls.empty());
    }
}

// Covers the leaderboard's own calls: lookup by id, the first page with and without the friends
// filter, a reply in sections, and the answers it gives from the store while offline.
TEST_F(ScoreConveniences, ALeaderboardDownloadsItsFirstPageAndReadsTheStore) {
    core::testing::LogExpectations log;
    log.expect("Definition for leaderboard 404 was not found");
    auto distance = OFLeaderboard::leaderboard(kDistanceBoard);
    ASSERT_TRUE(distance);
    EXPECT_FALSE(OFLeaderboard::leaderboard("404"));
    struct Case {
        const char* what;
        int filter;
        const char* friends;  // the "friends_leaderboard" sent, nullptr for none
        std::string heard;
    };
    // All seven scores fit into the one page of 25, so the first case sees the full board in
    // descending order.
    const Case cases[] = {
        {"everybody", 0, nullptr, "board 623114 700 600 500 400 300 200 100"},
        // The player follows nobody: the friends' board holds their own score alone.
        {"friends only", OFLeaderboard::kFriendsOnly, "1", "board 623114 300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard->calls.clear();
        ASSERT_TRUE(distance->downloadHighScoresWithFilter(c.filter));
        EXPECT_EQ(distance->filter, c.filter);
        ASSERT_TRUE(hears(1));
        EXPECT_EQ(heard->calls, std::vector<std::string>{c.heard});
        const auto sent = srv().log().all(get(OFHighScoreService::kPostPath)).back();
        EXPECT_EQ(sent.paramValue("page"), "1");
        EXPECT_EQ(sent.paramValue("page_size"), "25");
        // Without the filter the parameter has to be absent altogether, not sent with another
        // value.
        if (c.friends) {
            ASSERT_TRUE(sent.param("friends_leaderboard"));
            EXPECT_EQ(sent.paramValue("friends_leaderboard"), c.friends);
            EXPECT_EQ(sent.paramValue("follower_id"), "me");
        } else {
            EXPECT_FALSE(sent.param("friends_leaderboard"));
        }
    }
    // A sectioned reply: the last section's records.
    srv()
        .on(get(OFHighScoreService::kPostPath))
        .reply(Reply::xml(
            "<resource_sections><resource_section><name>Mine</name><identifier>mine</identifier>"
            "<resources><high_score><id>1</id><score>300</score></high_score></resources>"
            "</resource_section><resource_section><name>Everyone</name><identifier>all</identifier>"
            "<resources><high_score><id>2</id><score>900</score></high_score>"
            "<high_score><id>3</id><score>800</score></high_score></resources>"
            "</resource_section></resource_sections>"));
    // Otherwise the line left by the last case would satisfy hears(1) before the new reply came.
    heard->calls.clear();
    distance->downloadHighScoresWithFilter(0);
    ASSERT_TRUE(hears(1));
    // The 300 of the first section is dropped, not merged with the rest.
    EXPECT_EQ(heard->calls, std::vector<std::string>{"board 623114 900 800"});

    // The store: the player's scores, submitted here, ranked.
    state.online = false;
    distance->submitScore(*OFHighScore::forSubmission(40));
    distance->submitScore(*OFHighScore::forSubmission(60));
    const auto mine = distance->locallySubmittedScores();
    // The store holds what was submitted here; the 300 that the server has for the player is not
    // among it.
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->score, 60);
    EXPECT_EQ(mine[1]->rank, 2);
    ASSERT_TRUE(distance->highScoreForCurrentUser());
    EXPECT_EQ(distance->highScoreForCurrentUser()->score, 60);
    std::vector<std::string> listed;
    for (const auto& b : OFLeaderboard::leaderboards())
        listed.push_back(b->leaderboardId() + ":" +
                         (b->currentUserScore ? std::to_string(b->currentUserScore->score) : "none"));
    std::sort(listed.begin(), listed.end());
    // The total follows the best score, 60, and is not the sum 100 of the two submissions.
    EXPECT_EQ(listed, (std::vector<std::string>{"623114:60", "7:60"}));
    letRepliesArrive();
}

}  // namespace
