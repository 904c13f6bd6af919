// Connection faults and delivery plans seen through the client's URL
// loading: each ends in a clear failure, or in the right reply where the
// fault is only slow, and never hangs (hangs end by short time-outs). Also the
// server's own bounds: stop() ends a hung handler, a refused port and a
// black hole fail as they should.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using namespace std::chrono_literals;
using selftest::loadUrl;
using selftest::Wiring;

const std::string kBody(300, 'b');

TEST(TestServerFaults, BeforeAcceptRefusedAndBlackHole) {
    core::RunLoop::initMain();
    EXPECT_EQ(loadUrl("http://127.0.0.1:" + std::to_string(refusedPort()) + "/", 2).error,
              net::kUrlErrorCannotConnectToHost);
    BlackHole hole;
    const auto start = std::chrono::steady_clock::now();
    selftest::Outcome o = loadUrl("http://127.0.0.1:" + std::to_string(hole.port()) + "/", 0.3);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.error, net::kUrlErrorTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(TestServerFaults, DeliveryFaultsFailClearlyOrArriveWhole) {
    TestServer srv;
    Wiring wiring(srv);
    struct Case {
        const char* what;
        Delivery plan;
        int error;  // 0: a whole 200 with the body
    } cases[] = {
        {"FIN before the status line", Fault::closeBeforeStatus(), net::kUrlErrorNetworkConnectionLost},
        {"RST before the status line", Fault::resetBeforeStatus(), net::kUrlErrorNetworkConnectionLost},
        {"partial head, then FIN", Fault::partialHead(), net::kUrlErrorNetworkConnectionLost},
        {"body cut with close_notify", Fault::truncateBodyAt(37), net::kUrlErrorNetworkConnectionLost},
        {"body cut without close_notify", Fault::truncateBodyAt(37, false),
         net::kUrlErrorNetworkConnectionLost},
        {"chunked body cut short", Fault::chunkedCutShort(20), net::kUrlErrorNetworkConnectionLost},
        {"delay within the time-out", Fault::delayHead(100ms), 0},
        {"trickle within the time-out", Fault::trickle(40, 20ms), 0},
        {"chunked body", Fault::chunked(), 0},
        {"keep-alive reuse, then close", Fault::closeAfterReply(), 0},
    };
    for (const Case& c : cases) {
        srv.api().dropConnections();
        srv.on(get("faulty")).times(1).reply(Reply::text(kBody)).fault(c.plan);
        // None of these waits on the time-out: a failure comes from the
        // connection itself, so a loaded machine cannot turn it into -1001.
        selftest::Outcome o = loadUrl(srv.url("api", "faulty"), 5);
        ASSERT_TRUE(o.finished) << c.what;
        if (c.error) {
            EXPECT_TRUE(o.failed) << c.what << " answered " << o.status << " with " << o.body.size()
                                  << " bytes";
            EXPECT_EQ(o.error, c.error) << c.what;
        } else {
            EXPECT_FALSE(o.failed) << c.what << " failed with " << o.error;
            EXPECT_EQ(o.body, kBody) << c.what;
        }
    }
    // Every request reached the server and was logged with its outcome.
    const auto entries = srv.log().all(get("faulty"));
    ASSERT_EQ(entries.size(), std::size(cases));
    EXPECT_EQ(entries[0].outcome, "cut before status");
    EXPECT_EQ(entries[3].outcome, "cut in body");
    EXPECT_EQ(entries[6].outcome, "sent");
}

TEST(TestServerFaults, AConnectionClosedAfterAReplyIsNotReusedBlindly) {
    TestServer srv;
    Wiring wiring(srv);
    srv.on(get("a")).reply(Reply::text("first")).fault(Fault::closeAfterReply());
    srv.on(get("b")).reply(Reply::text("second"));
    EXPECT_EQ(loadUrl(srv.url("api", "a")).body, "first");
    EXPECT_EQ(loadUrl(srv.url("api", "b")).body, "second");
    // A declared length below the body: the client takes the declared bytes,
    // and the garbage after them does not leak into the next reply.
    srv.on(get("short")).reply(Reply::text("0123456789")).fault(Fault::lengthBelowBody(4));
    EXPECT_EQ(loadUrl(srv.url("api", "short")).body, "012345");
    EXPECT_EQ(loadUrl(srv.url("api", "b")).body, "second");
}

// A kept-alive connection the server gives up on just as the client reuses
// it (the next request read, then FIN or RST with no reply): the client sends
// the request again, once, on a fresh connection and gets its answer, with
// no wait on a time-out. A fresh connection that dies the same way fails
// (DeliveryFaultsFailClearlyOrArriveWhole).
TEST(TestServerFaults, AReusedConnectionThatDiesUnansweredIsRetriedOnceOnAFreshOne) {
    TestServer srv;
    Wiring wiring(srv);
    const struct {
        const char* what;
        Delivery plan;
    } cases[] = {{"FIN", Fault::closeBeforeStatus()}, {"RST", Fault::resetBeforeStatus()}};
    srv.on(get("warm")).reply(Reply::text("warm"));
    srv.on(get("next")).reply(Reply::text("answered"));
    for (const auto& c : cases) {
        srv.api().dropConnections();
        ASSERT_EQ(loadUrl(srv.url("api", "warm")).body, "warm") << c.what;
        srv.on(get("next")).times(1).reply(Reply::text("lost")).fault(c.plan);
        const size_t before = srv.log().count(get("next"));
        // The time-out is far above the whole test: the answer must come from the retry.
        selftest::Outcome o = loadUrl(srv.url("api", "next"), 60);
        EXPECT_FALSE(o.failed) << c.what << " failed with " << o.error;
        EXPECT_EQ(o.body, "answered") << c.what;
        const auto entries = srv.log().all(get("next"));
        ASSERT_EQ(entries.size(), before + 2) << c.what << ": sent twice, not more";
        const LogEntry warm = srv.log().all(get("warm")).back();
        EXPECT_EQ(entries[before].request.connection, warm.request.connection) << c.what << ": reused";
        EXPECT_NE(entries[before + 1].request.connection, warm.request.connection) << c.what << ": fresh";
    }
}

TEST(TestServerFaults, HangsEndByTheClientsTimeOutOrByStop) {
    auto srv = std::make_unique<TestServer>(selftest::wakingMain());
    Wiring wiring(*srv);
    srv->on(get("tickers.xml")).hang();
    selftest::Outcome o = loadUrl(srv->url("api", "tickers.xml"), 0.3);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.error, net::kUrlErrorTimedOut);
    // A second hung request still holds its thread; stop() ends it.
    net::UrlRequest r;
    r.url = srv->url("api", "tickers.xml");
    r.timeoutInterval = 30;
    auto pending = net::UrlConnection::sendAsynchronousRequest(r, [](auto...) {});
    ASSERT_TRUE(
        core::RunLoop::main()->runUntil([&] { return srv->log().count(get("tickers.xml")) == 2; }, 30))
        << "the second request never reached the server: stop() would have had nothing to end";
    // stop() ends the held reply itself: it returns with the client's request
    // still waiting (its 30 s have not run out, and the run loop has not run
    // since), and the log says the server abandoned the reply. A stop that
    // waited for the reply would never return.
    srv->stop();
    EXPECT_TRUE(pending->isLoading()) << "the client gave up first: stop() proved nothing";
    // Neither hung reply went out: stopping abandons them.
    for (const LogEntry& e : srv->log().all(get("tickers.xml"))) EXPECT_EQ(e.outcome, "abandoned");
    pending->cancel();
}

// The client's time-out runs on the run loop's clock: with a manual clock a
// hung reply fails exactly when the test steps ten seconds, not before.
TEST(TestServerFaults, TheTimeOutFollowsTheSteppedClock) {
    core::RunLoop::initMain();
    core::ManualClock clock;
    TestServer srv(selftest::wakingMain());
    Wiring wiring(srv);
    srv.on(get("slow.xml")).hang();
    net::UrlRequest r;
    r.url = srv.url("api", "slow.xml");
    r.timeoutInterval = 10;
    selftest::Outcome o;
    auto c = net::UrlConnection::sendAsynchronousRequest(
        r, [&](const net::UrlResponse*, std::string, const core::Error* e) {
            o.finished = true;
            o.error = e ? e->code : 0;
        });
    ASSERT_TRUE(core::RunLoop::main()->runUntil([&] { return srv.log().count(get("slow.xml")) == 1; }, 10));
    clock.advance(9.5);
    core::testing::runWhatIsDue();
    EXPECT_FALSE(o.finished) << "the time-out is not due yet";
    clock.advance(0.5);
    EXPECT_TRUE(core::RunLoop::main()->runUntil([&] { return o.finished; }, 5));
    EXPECT_EQ(o.error, net::kUrlErrorTimedOut);
    srv.stop();

    // Connecting into a black hole times out on the same clock.
    BlackHole hole;
    r.url = "http://127.0.0.1:" + std::to_string(hole.port()) + "/";
    o = {};
    c = net::UrlConnection::sendAsynchronousRequest(
        r, [&](const net::UrlResponse*, std::string, const core::Error* e) {
            o.finished = true;
            o.error = e ? e->code : 0;
        });
    core::testing::runWhatIsDue();
    EXPECT_FALSE(o.finished) << "the time-out is not due yet";
    clock.advance(10);
    EXPECT_TRUE(core::RunLoop::main()->runUntil([&] { return o.finished; }, 5));
    EXPECT_EQ(o.error, net::kUrlErrorTimedOut);
}

TEST(TestServerFaults, ARuleOverridesOnceThenTheEndpointAnswersAgain) {
    TestServer srv;
    Wiring wiring(srv);
    srv.putFile("media", "icon.png", Reply::raw("PNGDATA", "image/png"));
    srv.on(get("icon.png").host("media")).times(1).reply(Reply::status(503));
    EXPECT_EQ(loadUrl(srv.url("media", "icon.png")).status, 503);
    selftest::Outcome o = loadUrl(srv.url("media", "icon.png"));
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, "PNGDATA");
    // The newest matching rule wins; parameters narrow a match.
    srv.on(get("q.xml")).reply(Reply::text("any"));
    srv.on(get("q.xml").param("scope", "followers")).reply(Reply::text("followers"));
    EXPECT_EQ(loadUrl(srv.url("api", "q.xml?scope=followers")).body, "followers");
    EXPECT_EQ(loadUrl(srv.url("api", "q.xml?scope=all")).body, "any");
    // An authority never handed out is misdirected; an unknown path is a
    // 404 flagged as unexpected.
    net::UrlRequest misdirected;
    misdirected.url = "https://127.0.0.1:" + std::to_string(srv.port()) + "/q.xml";
    misdirected.setValue("other.zz.test:1", "Host");
    EXPECT_EQ(selftest::load(misdirected).status, 421);
    EXPECT_EQ(loadUrl(srv.url("blob", "nothing")).status, 404);
    EXPECT_EQ(loadUrl(srv.url("api", "no/such/path.xml")).status, 404);
    EXPECT_TRUE(srv.log().only(get("no/such/path.xml")).unexpected);
    EXPECT_FALSE(srv.log().only(get("nothing")).unexpected);  // the blob host answers 404 itself
}

// Plain HTTP on request routes the same faces; its authorities are its own
// port's, and HEAD answers the head alone.
TEST(TestServerFaults, PlainHttpRoutesTheSameFaces) {
    Options options;
    options.plainHttp = true;
    TestServer srv(options);
    Wiring wiring(srv);
    ASSERT_NE(srv.plainPort(), 0);
    srv.putFile("blob", "raw/a.bin", Reply::raw(std::string(1000, 'z')));
    const std::string plain = "http://blob.zz.test:" + std::to_string(srv.plainPort()) + "/raw/a.bin";
    selftest::Outcome o = loadUrl(plain);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body.size(), 1000u);
    net::UrlRequest head;
    head.method = "HEAD";
    head.url = plain;
    o = selftest::load(head);
    EXPECT_EQ(o.status, 200);
    EXPECT_TRUE(o.body.empty());
    EXPECT_EQ(o.response.expectedContentLength(), 1000);
    const auto entries = srv.log().all(get("raw/a.bin").host("blob").over(Transport::Http));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].request.sni.empty());
    // The HTTPS port's authority over plain HTTP was never handed out.
    net::UrlRequest crossed;
    crossed.url = plain;
    crossed.setValue("blob.zz.test:" + std::to_string(srv.port()), "Host");
    EXPECT_EQ(selftest::load(crossed).status, 421);
}

}  // namespace
}  // namespace testserver
