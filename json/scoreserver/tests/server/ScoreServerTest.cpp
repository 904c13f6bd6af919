// The score-server client against a local score server: the posted form
// (order, escaping, hash), updates, reply parsing, HTTP errors and refused
// redirects as failures, connection failures, score pages and ranks with
// escaped queries, and one request at a time per object.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "json/scoreserver/CLScoreServerPost.h"
#include "json/scoreserver/CLScoreServerRequest.h"
#include "json/scoreserver/ScoreServerConfig.h"
#include "json/scoreserver/tests/server/LocalScoreServer.h"
#include "json/testing/TestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/net/testing/GzipBody.h"

using core::Value;
using Dictionary = Value::Dictionary;

namespace {

// Given to the local server and to the posters alike; with different keys the server would answer
// "INVALID HASH" to every post it checks.
const char* const kKey = "s3cret-key";

// Turns the callbacks of posters and requests into one list of strings. Tests compare the whole
// list, so a second callback, or one of the wrong kind, fails them as surely as a missing one.
class Listener : public core::Object, public CLScoreServerPostDelegate, public CLScoreServerRequestDelegate {
public:
    static core::Ref<Listener> make() { return core::Ref<Listener>(new Listener); }
    void scorePostOk(CLScoreServerPost*) override { events.push_back("post ok"); }
    void scorePostFail(CLScoreServerPost*) override { events.push_back("post fail"); }
    void scoreRequestOk(CLScoreServerRequest*) override { events.push_back("scores ok"); }
    void scoreRequestRankOk(CLScoreServerRequest*) override { events.push_back("rank ok"); }
    void scoreRequestFail(CLScoreServerRequest*) override { events.push_back("request fail"); }
    std::vector<std::string> events;

protected:
    Listener() = default;
};

class ScoreServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        // The settings outlive a test, while each test has a server of its own on a new port.
        // Setting both values here also undoes what an earlier test changed.
        scoreserver::setScoreServerAddress(server.baseUrl());
        scoreserver::setDeviceIdentifier("device-1");
    }
    // Runs the main loop until the listener heard something (or 20 s pass),
    // then a little longer to catch anything that should not come.
    void wait() {
        // An event left over from an earlier request already meets this condition, so a test that
        // goes on using the listener must clear its events before it starts the next request.
        core::RunLoop::main()->runUntil([this] { return !listener->events.empty(); }, 20);
        for (int i = 0; i < 5; ++i) core::RunLoop::main()->runOnce(false);
    }
    // Finds a loopback port on which nothing listens. The zeroed address asks bind for port 0,
    // which lets the system choose a free one; getsockname reads the choice back, and the socket
    // is closed without ever listening, so a connection to that port is refused.
    static int closedPort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        // The socket address holds the port in network byte order; the URL needs the host's.
        return ntohs(addr.sin_port);
    }

    LocalScoreServer server{kKey};
    core::Ref<Listener> listener = Listener::make();
};

TEST_F(ScoreServerTest, PostSendsSortedEscapedFieldsWithTheHash) {
    auto poster = CLScoreServerPost::serverWithGameName("Road Race & Co", kKey, listener.get());
    // Mixes characters that have a meaning of their own in a form or a URL with a letter that
    // takes two bytes in UTF-8, so a missed escape changes what the server decodes.
    const std::string name = "Ann & Bob=1 +\xc3\xa9/?#%";
    // The fields are given out of order, and "Cc_Zone" has a capital: a sort by byte value would
    // put it before "a", while one that ignores case puts it after "cc_playername". The values
    // cover whole numbers, a fraction and text.
    ASSERT_TRUE(
        poster->sendScore(Dictionary{{"score", 120}, {"cc_playername", name}, {"Cc_Zone", "B"}, {"a", 2.5}}));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post ok"}));
    EXPECT_EQ(poster->postStatus(), CLScoreServerPost::kPostStatusOK);
    EXPECT_EQ(poster->ranking(), 0u);  // a plain "OK" carries no ranking

    // A copy taken under the server's lock, so the reference to its first entry below stays valid
    // while the server runs on.
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    const LocalScoreServer::Received& post = received[0];
    EXPECT_EQ(post.path, "/api/post-score");
    // Sorted by name ignoring case, then the client's own fields.
    std::vector<std::string> names;
    for (const auto& [k, v] : post.fields) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "cc_playername", "Cc_Zone", "score", "cc_device_id",
                                               "cc_gamename", "cc_hash", "cc_prot_ver"}));
    EXPECT_EQ(post.field("cc_playername"), name);  // arrives exactly, "+" included
    EXPECT_EQ(post.field("a"), "2.5");
    EXPECT_EQ(post.field("score"), "120");
    EXPECT_EQ(post.field("cc_gamename"), "Road Race & Co");
    EXPECT_EQ(post.field("cc_device_id"), "device-1");
    EXPECT_EQ(post.field("cc_prot_ver"), "1.1");
    // The values, in that order, then the key; names and the client's own fields are not hashed.
    EXPECT_EQ(post.field("cc_hash"), net::Md5::hex(net::Md5::digest("2.5" + name + "B" + "120" + kKey)));
    // "&", "=" and "+" never travel raw inside a value.
    EXPECT_NE(post.raw.find("Ann%20%26%20Bob%3D1%20%2B%C3%A9%2F%3F%23%25"), std::string::npos) << post.raw;
}

TEST_F(ScoreServerTest, TheHashOfTheWorkedExample) {
    auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
    poster->sendScore(Dictionary{{"score", 120}, {"cc_playername", "abc"}});
    wait();
    ASSERT_EQ(server.received().size(), 1u);
    // "cc_playername" sorts before "score", so the hashed text is "abc", then "120", then the key.
    // The game name "g" takes no part in it.
    EXPECT_EQ(server.received()[0].field("cc_hash"),
              net::Md5::hex(net::Md5::digest(std::string("abc120") + kKey)));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post ok"}));  // the server's own check agreed
}

TEST_F(ScoreServerTest, UpdateReportsRankingAndWhetherTheScoreChanged) {
    // Stored directly, without a post, so this entry needs no hash and does not appear in
    // received().
    server.store({{"cc_playername", "Zed"}, {"cc_score", "500"}, {"cc_gamename", "g"}});
    auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
    // The server holds no score for Ann yet, so it adds her 300 and answers score_updated=1. Only
    // Zed's 500 is higher, which makes her rank 1 + 1 = 2.
    poster->updateScore(Dictionary{{"cc_playername", "Ann"}, {"cc_score", 300}});
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post ok"}));
    EXPECT_EQ(server.received().back().path, "/api/update-score");
    EXPECT_EQ(poster->ranking(), 2u);
    EXPECT_TRUE(poster->scoreDidUpdate());

    listener->events.clear();
    // The server finds Ann's 300, keeps it because 100 is not higher, and answers score_updated=0.
    // The reply still starts with "OK", so the post counts as successful, and the true flag of the
    // first update has to give way to false.
    poster->updateScore(Dictionary{{"cc_playername", "Ann"}, {"cc_score", 100}});  // lower: kept
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post ok"}));
    EXPECT_FALSE(poster->scoreDidUpdate());

    // Without cc_playername: refused before anything is sent.
    size_t sent = server.received().size();
    core::testing::expectException(
        [&] {
            poster->updateScore(Dictionary{{"cc_score", 1}});
        },
        "ScoreServer:updateScore", "cc_playername not found");
    // A value of no supported kind: the same.
    core::testing::expectException(
        [&] {
            // An array has no form text, so it cannot become a field value.
            poster->sendScore(Dictionary{{"cc_score", Value::Array{1}}});
        },
        "Invalid format for value", "Invalid format for value. addValue");
    EXPECT_EQ(server.received().size(), sent);
}

// Each row scripts one reply and lists the event, postStatus(), ranking() and scoreDidUpdate() it
// must lead to. In these rows status 0 goes with "post ok" and 2 with "post fail".
TEST_F(ScoreServerTest, PostReplies) {
    struct Case {
        LocalScoreServer::Script script;
        const char* event;
        int32_t status;
        uint32_t ranking;
        bool updated;
    };
    // Fields may come in either order, and a missing one reads as 0 or false. In the third row the
    // ranking must be 12: neither the ":extra" behind it nor the later ranking=99 may change it. A
    // negative ranking gives 0, and "yes" counts as true. "OK " with a trailing blank is not an
    // "OK".
    const Case cases[] = {
        {{200, "OK", ""}, "post ok", 0, 0, false},
        {{200, "OK:ranking=5,score_updated=1", ""}, "post ok", 0, 5, true},
        {{200, "OK:score_updated=0,ranking=12:extra,ranking=99", ""}, "post ok", 0, 12, false},
        {{200, "OK:ranking=-4,score_updated=yes", ""}, "post ok", 0, 0, true},
        // A ranking past 64 bits saturates instead of wrapping to 5.
        {{200, "OK:ranking=18446744073709551621", ""}, "post ok", 0, UINT32_MAX, false},
        {{200, "NO", ""}, "post fail", 2, 0, false},
        {{200, "", ""}, "post fail", 2, 0, false},
        {{200, "OK ", ""}, "post fail", 2, 0, false},
        // An error status fails whatever the body says.
        {{500, "OK", ""}, "post fail", 2, 0, false},
        {{404, "OK:ranking=1", ""}, "post fail", 2, 0, false},
        // A redirect is refused, not followed.
        {{302, "moved", "/elsewhere"}, "post fail", 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.body + " " + std::to_string(c.script.status));
        // A script answers before the server checks the hash or stores anything, and it stays in
        // force until the next one replaces it.
        server.script(c.script);
        listener->events.clear();
        // A new poster for each row, so that no result can be carried over from the row before;
        // reuse has a test of its own.
        auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
        ASSERT_TRUE(poster->sendScore(Dictionary{{"cc_score", 1}}));
        wait();
        EXPECT_EQ(listener->events, (std::vector<std::string>{c.event}));
        EXPECT_EQ(poster->postStatus(), c.status);
        EXPECT_EQ(poster->ranking(), c.ranking);
        EXPECT_EQ(poster->scoreDidUpdate(), c.updated);
        EXPECT_EQ(poster->connection(), nullptr);  // dropped once done
    }
    // The 302 row names /elsewhere as its target, and the handlers there count their calls, so 0
    // shows that the client never went to it.
    EXPECT_EQ(server.elsewhereHits(), 0);
}

// One poster used again: each post reports its own result only.
TEST_F(ScoreServerTest, AReusedPosterNeverReportsThePreviousRanking) {
    struct Step {
        LocalScoreServer::Script script;
        const char* event;
        uint32_t ranking;
        bool updated;
    };
    // The order of the rows matters: each reply without a ranking follows one that had a ranking
    // and a true flag. If the poster kept old values, the second row would still report 5 and
    // true.
    const Step steps[] = {
        {{200, "OK:ranking=5,score_updated=1", ""}, "post ok", 5, true},
        {{200, "OK", ""}, "post ok", 0, false},
        {{200, "OK:ranking=7,score_updated=1", ""}, "post ok", 7, true},
        {{500, "broken", ""}, "post fail", 0, false},
        {{200, "OK:ranking=3,score_updated=1", ""}, "post ok", 3, true},
        {{200, "NO", ""}, "post fail", 0, false},
    };
    // Made once, outside the loop, since the state kept between posts is what is tested.
    auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script.body);
        server.script(step.script);
        listener->events.clear();
        ASSERT_TRUE(poster->sendScore(Dictionary{{"cc_score", 1}}));
        wait();
        EXPECT_EQ(listener->events, (std::vector<std::string>{step.event}));
        EXPECT_EQ(poster->ranking(), step.ranking);
        EXPECT_EQ(poster->scoreDidUpdate(), step.updated);
    }
}

// Replies past the cap, counted after decoding, fail and keep at most the cap.
TEST_F(ScoreServerTest, RepliesPastTheCapFail) {
    core::testing::LogExpectations log;
    // The number is kMaxReplyBytes written out: 1 << 20 is 1048576.
    log.expect("is larger than 1048576 bytes");
    // Two ways past the cap. The gzip reply is far below it as sent, so it fails only if the bytes
    // are counted after unpacking; the plain one is a single byte too long.
    const LocalScoreServer::Script scripts[] = {
        {200, gzippedZeros(16 << 20), "", true},  // 16 KiB on the wire, 16 MiB decoded
        {200, std::string(CLScoreServerRequest::kMaxReplyBytes + 1, '7'), ""},
    };
    auto request = CLScoreServerRequest::serverWithGameName("g", listener.get());
    for (const auto& script : scripts) {
        server.script(script);
        listener->events.clear();
        ASSERT_TRUE(request->requestRankForScore(1, ""));
        wait();
        EXPECT_EQ(listener->events, (std::vector<std::string>{"request fail"}));
        // A failure does not clear the part of the body that had already arrived, so the size is
        // bounded here rather than expected to be 0.
        EXPECT_LE(request->receivedData().size(), CLScoreServerRequest::kMaxReplyBytes);
    }
    // A reply of exactly the cap is whole.
    server.script(LocalScoreServer::Script{200, std::string(CLScoreServerRequest::kMaxReplyBytes, '7'), ""});
    listener->events.clear();
    ASSERT_TRUE(request->requestRankForScore(1, ""));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"rank ok"}));
    EXPECT_EQ(request->receivedData().size(), CLScoreServerRequest::kMaxReplyBytes);
}

TEST_F(ScoreServerTest, ConnectionFailuresAndMissingConfiguration) {
    core::testing::LogExpectations log;
    log.expect("Score server: request failed");
    log.expect("no server address is configured");
    // setScoreServerAddress strips the final "/", so the request path does not begin with two of
    // them.
    scoreserver::setScoreServerAddress("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
    // True even though nothing listens at the address: the return value only says that the request
    // was started, and the refusal comes later through the delegate.
    ASSERT_TRUE(poster->sendScore(Dictionary{{"cc_score", 1}}));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post fail"}));
    EXPECT_EQ(poster->postStatus(), CLScoreServerPost::kPostStatusConnectionFailed);

    listener->events.clear();
    auto request = CLScoreServerRequest::serverWithGameName("g", listener.get());
    ASSERT_TRUE(request->requestRankForScore(10, ""));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"request fail"}));

    // An explicit "" counts as a set address, so the test does not depend on whether
    // VARNOTREK_SCORE_SERVER is defined where it runs.
    scoreserver::setScoreServerAddress("");
    // Without an address no connection is opened, so the result is known at once and there is
    // nothing to wait for.
    EXPECT_FALSE(poster->sendScore(Dictionary{{"cc_score", 1}}));
    EXPECT_FALSE(request->requestScores(0, 10, 0, 0));
}

TEST_F(ScoreServerTest, ScorePagesWithEscapedQueries) {
    // Both texts hold "&" and "=", which would split the query into other fields if sent raw; a
    // raw "#" would end the query altogether.
    const std::string game = "Road & Race=2";
    const std::string category = "week #1&x=y +z";
    // Stored from worst to best, 100 up to 500, so the order of the reply has to come from the
    // server's sort.
    for (int i = 1; i <= 5; ++i)
        server.store({{"cc_playername", "P" + std::to_string(i)},
                      {"cc_score", std::to_string(i * 100)},
                      {"cc_category", category},
                      {"cc_gamename", game}});
    // The best score of the game, but in another category. If the category were lost on the way,
    // this entry would take first place and move the page to P5 and P4.
    server.store(
        {{"cc_playername", "Other"}, {"cc_score", "999"}, {"cc_category", "other"}, {"cc_gamename", game}});

    auto request = CLScoreServerRequest::serverWithGameName(game, listener.get());
    // Query type 3, limit 2, offset 1, no flags. The category sorts to 500, 400, 300, 200, 100;
    // skipping one and taking two leaves P4 and P3.
    ASSERT_TRUE(request->requestScores(3, 2, 1, 0, category));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"scores ok"}));
    auto scores = request->parseScores();
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->asArray().size(), 2u);  // the second and third best of the category
    EXPECT_EQ(scores->asArray()[0].find("cc_playername")->asString(), "P4");
    EXPECT_EQ(scores->asArray()[1].find("cc_playername")->asString(), "P3");

    const LocalScoreServer::Received query = server.received().back();
    EXPECT_EQ(query.path, "/api/get-scores");
    std::vector<std::string> names;
    for (const auto& [k, v] : query.fields) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"gamename", "querytype", "offset", "limit", "flags",
                                               "category", "device"}));
    EXPECT_EQ(query.field("gamename"), game);
    EXPECT_EQ(query.field("category"), category);
    EXPECT_EQ(query.field("querytype"), "3");
    // A field that was not sent would compare as nothing, not as "", so this also shows that the
    // name travels with an empty value.
    EXPECT_EQ(query.field("device"), "");  // only with the device flag
    // The server decodes a raw "+" as a blank, so blanks and plus signs in the values both have to
    // be percent-escaped.
    EXPECT_EQ(query.raw.find('+'), std::string::npos);

    listener->events.clear();
    ASSERT_TRUE(request->requestScores(0, 10, 0, CLScoreServerRequest::kFlagDevice | 1));
    wait();
    EXPECT_EQ(server.received().back().field("device"), "device-1");
    EXPECT_EQ(server.received().back().field("category"), "");
    // An empty category matches every stored score of the game: the five of the loop and "Other",
    // all within the limit of 10.
    EXPECT_EQ(request->parseScores()->asArray().size(), 6u);
}

TEST_F(ScoreServerTest, RanksAndRequestFailures) {
    server.store({{"cc_score", "700"}, {"cc_category", "a&b"}, {"cc_gamename", "g"}});
    server.store({{"cc_score", "300"}, {"cc_category", "a&b"}, {"cc_gamename", "g"}});
    server.store({{"cc_score", "900"}, {"cc_category", "a"}, {"cc_gamename", "g"}});
    auto request = CLScoreServerRequest::serverWithGameName("g", listener.get());
    ASSERT_TRUE(request->requestRankForScore(500, "a&b"));
    wait();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"rank ok"}));
    // In category "a&b" 700 is above 500 and 300 is not, so the rank is 1 + 1 = 2.
    EXPECT_EQ(request->parseRank(), 2);
    // The rank alone could not show a badly escaped category: cut at the "&" it would be "a",
    // where only the 900 is higher, and that is rank 2 as well.
    EXPECT_EQ(server.received().back().field("category"), "a&b");
    EXPECT_EQ(server.received().back().field("score"), "500");

    struct Case {
        LocalScoreServer::Script script;
        const char* event;
        // -1 marks a row whose request fails, for which parseRank() is not checked.
        int32_t rank;
    };
    // The first number in the text is the rank: "rank 12 of 300" gives 12. A text without digits
    // is still a finished request and reads as 0.
    const Case cases[] = {
        {{200, "Your rank: 7.", ""}, "rank ok", 7},
        {{200, "no digits", ""}, "rank ok", 0},
        {{200, "rank 12 of 300", ""}, "rank ok", 12},
        {{200, "18446744073709551621", ""}, "rank ok", INT32_MAX},  // saturated, not wrapped to 5
        {{500, "500 Internal Server Error", ""}, "request fail", -1},
        {{302, "", "/elsewhere"}, "request fail", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.body);
        server.script(c.script);
        listener->events.clear();
        ASSERT_TRUE(request->requestRankForScore(1, ""));
        wait();
        EXPECT_EQ(listener->events, (std::vector<std::string>{c.event}));
        if (c.rank >= 0) {
            EXPECT_EQ(request->parseRank(), c.rank);
        }
    }
    // A scores reply that is not a JSON object parses to nothing.
    server.script(LocalScoreServer::Script{200, "[1,2]", ""});
    listener->events.clear();
    request->requestScores(0, 1, 0, 0);
    wait();
    // The transfer itself succeeded, so the listener hears "scores ok"; that the body is unusable
    // shows only when it is parsed.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"scores ok"}));
    EXPECT_FALSE(request->parseScores());
    // This one is a JSON object, but it has no "scores" entry.
    server.script(LocalScoreServer::Script{200, "{\"other\":1}", ""});
    listener->events.clear();
    request->requestScores(0, 1, 0, 0);
    wait();
    EXPECT_FALSE(request->parseScores());
    EXPECT_EQ(server.elsewhereHits(), 0);
}

TEST_F(ScoreServerTest, ANewRequestReplacesTheRunningOne) {
    // Each category holds a single score, so the reply shows which of the two requests it answers.
    server.store({{"cc_score", "1"}, {"cc_category", "first"}, {"cc_gamename", "g"}});
    server.store({{"cc_score", "2"}, {"cc_category", "second"}, {"cc_gamename", "g"}});
    auto request = CLScoreServerRequest::serverWithGameName("g", listener.get());
    // The run loop does not turn between the two calls, so the first request cannot report
    // anything before the second replaces it.
    ASSERT_TRUE(request->requestScores(0, 10, 0, 0, "first"));
    ASSERT_TRUE(request->requestScores(0, 10, 0, 0, "second"));
    wait();
    // The first request was cancelled: no connection is left to answer it.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"scores ok"}));
    auto scores = request->parseScores();
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->asArray().size(), 1u);  // the second reply alone, not mixed with the first
    EXPECT_EQ(scores->asArray()[0].find("cc_category")->asString(), "second");

    listener->events.clear();
    auto poster = CLScoreServerPost::serverWithGameName("g", kKey, listener.get());
    // The same for posts: two are started back to back, and only the second may report a result.
    poster->sendScore(Dictionary{{"cc_score", 5}});
    poster->sendScore(Dictionary{{"cc_score", 6}});
    wait();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"post ok"}));
}

}  // namespace
