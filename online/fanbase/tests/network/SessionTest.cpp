// The session and its REST calls against the fake: signatures the fake
// verifies with its own MD5, the throttle on a stepped clock, the saved
// session (key and secret in the secret store only), resume, logout with
// the login cookies deleted, error_response as failure, the session proxy,
// and the https-only gate.
#include <gtest/gtest.h>

#include <chrono>

#include "online/fanbase/tests/network/FanbaseNet.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "tools/testserver/Transport.h"

namespace fanbasetest {
namespace {

using testserver::FanbaseState;

// `count` getInfo calls through `session`, uids 0, 1, …, each reporting to `outcomes`.
std::vector<core::Ref<FBRequest>> callGetInfo(FBSession* session, RequestOutcomes& outcomes, int count) {
    std::vector<core::Ref<FBRequest>> requests;
    for (int i = 0; i < count; ++i) {
        requests.push_back(FBRequest::requestWithSession(session, &outcomes));
        requests.back()->call("fanbase.users.getInfo", {{"uids", std::to_string(i)}});
    }
    return requests;
}

TEST_F(FanbaseNet, LoginByTheDefaultPathThenSignedCallsPassTheFakesChecks) {
    SessionEvents events;
    auto session = appSession(&events);
    ASSERT_TRUE(login(session.get()));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->uid(), FanbaseState::kUid);
    EXPECT_EQ(events.events, std::vector<std::string>{"login " + std::to_string(FanbaseState::kUid)});

    RequestOutcomes outcomes;
    auto request = FBRequest::requestWithSession(session.get(), &outcomes);
    request->call("fanbase.users.getLoggedInUser");
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
    EXPECT_EQ(outcomes.loads, 1) << (outcomes.error ? outcomes.error->message : "");
    EXPECT_EQ(outcomes.last.asString().view(), "1");
    // Without a session secret (the application secret is held) the call
    // carries no "ss" and is signed with the application secret.
    EXPECT_FALSE(request->params().contains("ss"));
    EXPECT_TRUE(request->params().contains("session_key"));
    EXPECT_TRUE(request->params().contains("call_id"));

    // getSession: without session_key, call_id or ss; the ordinary call
    // with session_key and call_id. The fake checked both signatures with
    // OpenSSL's MD5.
    const auto calls = srv().model().fanbase().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "fanbase.auth.getSession");
    EXPECT_EQ(calls[0].errorCode, 0);
    EXPECT_EQ(calls[1].errorCode, 0);
    EXPECT_TRUE(calls[1].userAgentOk);
    EXPECT_TRUE(calls[1].closingDelimiter);
    const auto exchange = restCalls("fanbase.auth.getSession").at(0);
    EXPECT_EQ(exchange.param("session_key"), nullptr);
    EXPECT_EQ(exchange.param("call_id"), nullptr);
    EXPECT_EQ(exchange.param("ss"), nullptr);
    EXPECT_EQ(exchange.param("generate_session_secret"), nullptr);  // the app secret is held
}

TEST_F(FanbaseNet, ErrorResponse102IsAFailureWithItsCode) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    srv().model().fanbase().scriptError("fanbase.stream.publish", 102,
                                        "Session key invalid or no longer valid");
    RequestOutcomes outcomes;
    auto request = FBRequest::requestWithSession(session.get(), &outcomes);
    request->call("fanbase.stream.publish", {{"message", "42 Kms & counting"}});
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
    EXPECT_EQ(outcomes.loads, 0);
    ASSERT_TRUE(outcomes.error);
    EXPECT_EQ(outcomes.error->code, 102);
    EXPECT_EQ(outcomes.error->domain, "sn-api.zz.test");
    EXPECT_EQ(outcomes.error->message, "Session key invalid or no longer valid");
    EXPECT_TRUE(request->errorRequestArgs().isArray());

    // A reply that is not XML (a 500 page) fails too.
    srv()
        .on(testserver::post("restserver.php").param("method", "fanbase.stream.get"))
        .reply(testserver::Reply::raw("<html><body>Oops", "text/html", 500));
    request->call("fanbase.stream.get");
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 2; }));
    EXPECT_EQ(outcomes.error->domain, kFBXmlErrorDomain);
}

// A call whose reply keeps trickling in, each byte restarting the idle
// time-out, fails once its total time has passed since it started.
TEST_F(FanbaseNet, ACallWhoseReplyKeepsTricklingFailsAtItsTotalTime) {
    core::ManualClock clock(1000.0);
    srv()
        .on(testserver::get("drip.xml"))
        .reply(testserver::Reply::xml("<r>" + std::string(20000, ' ') + "</r>"))
        .fault(testserver::Fault::trickle(1, std::chrono::milliseconds(5)));
    auto session = appSession();
    RequestOutcomes outcomes;
    core::Ref<FBRequest> request = FBRequest::requestWithSession(session.get(), &outcomes);
    request->post(srv().baseUrl() + "drip.xml");
    // The head trickles in too; then the body's bytes arrive a few
    // milliseconds apart, and steps a quarter of the total apart keep every
    // gap between them far under the idle time-out.
    ASSERT_TRUE(waitUntil([&] { return outcomes.responses == 1; }));
    const double step = FBRequest::kTimeoutSeconds / 4;
    for (int i = 0; i < 3; ++i) {
        core::RunLoop::main()->runUntil([] { return false; }, 0.03);  // a few bytes come in
        clock.advance(step);
    }
    core::RunLoop::main()->runUntil([] { return false; }, 0.03);
    clock.advance(step - 0.5);
    core::testing::runWhatIsDue();
    EXPECT_EQ(outcomes.ended(), 0) << "half a second before the total time";
    clock.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
    ASSERT_EQ(outcomes.failures, 1);
    EXPECT_EQ(outcomes.error->code, net::kUrlErrorTimedOut) << outcomes.error->message;
}

TEST_F(FanbaseNet, FourRequestsInOneSecondStartThreeAtOnceAndOneAfterTwoSeconds) {
    core::ManualClock clock(1000.0);
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    clock.advance(2.0);  // the login's own call is in an earlier window
    const size_t before = srv().model().fanbase().calls().size();
    RequestOutcomes outcomes;
    std::vector<core::Ref<FBRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(FBRequest::requestWithSession(session.get(), &outcomes));
        requests.back()->call("fanbase.users.getInfo", {{"uids", std::to_string(i)}});
        if (i == 1) clock.advance(0.9);  // all four within one second
    }
    EXPECT_EQ(session->queuedRequestCount(), 1u);
    EXPECT_TRUE(session->flushTimerPending());
    // The three started ones end; nothing else is loading, so the fourth
    // has not left (the fake saw three).
    ASSERT_TRUE(
        waitUntil([&] { return outcomes.ended() == 3 && net::UrlConnection::loadingOnThisThread() == 0; }));
    EXPECT_EQ(srv().model().fanbase().calls().size(), before + 3);
    EXPECT_FALSE(requests[3]->loading());

    clock.advance(1.0);  // 1.9 s after the burst began: still held
    core::RunLoop::main()->runOnce(false);
    EXPECT_EQ(session->queuedRequestCount(), 1u);
    EXPECT_EQ(net::UrlConnection::loadingOnThisThread(), 0u);

    clock.advance(0.1);  // 2.0 s: the window closes and the fourth starts
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 4; }));
    EXPECT_EQ(outcomes.loads, 4);
    EXPECT_EQ(session->queuedRequestCount(), 0u);
    EXPECT_FALSE(session->flushTimerPending());
    const auto calls = srv().model().fanbase().calls();
    ASSERT_EQ(calls.size(), before + 4);
    ASSERT_EQ(restCalls("fanbase.users.getInfo").size(), 4u);
    EXPECT_EQ(restCalls("fanbase.users.getInfo").back().paramValue("uids"), "3");
}

// Whoever made the session may let go of it while requests wait: the
// pending flush keeps it, and the held request still goes out and reports.
TEST_F(FanbaseNet, AQueuedRequestIsSentAfterItsSessionIsLetGo) {
    core::ManualClock clock(1000.0);
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    clock.advance(2.0);
    RequestOutcomes outcomes;
    const auto requests = callGetInfo(session.get(), outcomes, 4);
    ASSERT_EQ(session->queuedRequestCount(), 1u);
    core::Weak<FBSession> weak(session.get());
    session = nullptr;
    ASSERT_NE(weak.lock(), nullptr) << "the pending flush holds the session";
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 3; }));
    clock.advance(2.0);
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 4; }));
    EXPECT_EQ(outcomes.loads, 4);
    EXPECT_EQ(restCalls("fanbase.users.getInfo").back().paramValue("uids"), "3");
    EXPECT_EQ(weak.lock(), nullptr) << "released once the timer fired";
}

TEST_F(FanbaseNet, FiveHeldRequestsFlushThreeAndScheduleOneNewTimer) {
    core::ManualClock clock(1000.0);
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    clock.advance(2.0);
    RequestOutcomes outcomes;
    const auto requests = callGetInfo(session.get(), outcomes, 8);
    EXPECT_EQ(session->queuedRequestCount(), 5u);
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 3; }));
    clock.advance(2.0);
    ASSERT_TRUE(waitUntil([&] { return session->queuedRequestCount() == 2; }));
    EXPECT_TRUE(session->flushTimerPending());
    ASSERT_TRUE(
        waitUntil([&] { return outcomes.ended() == 6 && net::UrlConnection::loadingOnThisThread() == 0; }));
    EXPECT_EQ(session->queuedRequestCount(), 2u);
    clock.advance(2.0);
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 8; }));
    EXPECT_EQ(outcomes.loads, 8);
    // Each window starts the next three in call order (within a window
    // they race on their own connections).
    std::vector<std::string> uids;
    for (const auto& e : restCalls("fanbase.users.getInfo"))
        uids.push_back(e.paramValue("uids").value_or(""));
    ASSERT_EQ(uids.size(), 8u);
    for (size_t first : {0u, 3u, 6u})
        std::sort(uids.begin() + first, uids.begin() + std::min<size_t>(first + 3, 8));
    EXPECT_EQ(uids, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(FanbaseNet, SavedSessionResumesAndLogoutDeletesCookiesAndSecrets) {
    {
        auto session = proxySession();
        ASSERT_TRUE(login(session.get()));
    }
    // Key and secret live in the secret store only.
    const core::Value::Dictionary saved = m_defaults->storedValues();
    EXPECT_TRUE(saved.contains("FBUserId"));
    EXPECT_FALSE(saved.contains("FBSessionKey"));
    EXPECT_FALSE(saved.contains("FBSessionSecret"));
    const auto live = srv().model().fanbase().sessions();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(m_secrets->find({"fanbase", FanbaseState::kAppKey, "FBSessionKey"}), live[0].key);
    EXPECT_EQ(m_secrets->find({"fanbase", FanbaseState::kAppKey, "FBSessionSecret"}), live[0].secret);

    // A new launch: the saved session resumes and announces itself.
    SessionEvents events;
    auto resumed = proxySession(&events);
    resumed->addDelegate(&events);  // added twice: told twice
    ASSERT_TRUE(resumed->resume());
    EXPECT_EQ(resumed->sessionKey(), live[0].key);
    EXPECT_EQ(resumed->sessionSecret(), live[0].secret);
    EXPECT_EQ(resumed->expirationDate(), std::nullopt);
    EXPECT_EQ(events.events.size(), 2u);

    net::CookieStore::shared().setCookie({"sn-www.zz.test", false, "/", true, false, 0, "fb_login", "yes"});
    net::CookieStore::shared().setCookie({"api.zz.test", false, "/", true, false, 0, "_of_session", "keep"});
    events.events.clear();
    resumed->removeDelegate(&events);
    resumed->addDelegate(&events);
    resumed->logout();
    const std::string uid = std::to_string(FanbaseState::kUid);
    EXPECT_EQ(events.events, (std::vector<std::string>{"will " + uid, "did-logout"}));
    EXPECT_FALSE(resumed->isConnected());
    EXPECT_TRUE(net::CookieStore::shared().cookiesForUrl(m_hosts.webUrl).empty());
    EXPECT_EQ(net::CookieStore::shared().cookiesForUrl(srv().baseUrl()).size(), 1u);
    EXPECT_FALSE(m_secrets->find({"fanbase", FanbaseState::kAppKey, "FBSessionKey"}));
    EXPECT_FALSE(m_defaults->storedValues().contains("FBUserId"));
    EXPECT_FALSE(appSession()->resume());

    // Logging out without a session tells nobody but still clears cookies.
    events.events.clear();
    net::CookieStore::shared().setCookie({"sn-www.zz.test", false, "/", true, false, 0, "fb_login", "again"});
    resumed->logout();
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(net::CookieStore::shared().cookiesForUrl(m_hosts.webUrl).empty());
    resumed->cancelLogin();
    EXPECT_EQ(events.events, std::vector<std::string>{"not"});
}

TEST_F(FanbaseNet, AnExpiredSavedSessionDoesNotResume) {
    auto session = appSession();
    const double now = core::Clock::current().wallTime();
    session->begin(7, "key", "secret", now - 1);
    SessionEvents events;
    auto later = appSession(&events);
    EXPECT_FALSE(later->resume());
    EXPECT_FALSE(later->isConnected());
    EXPECT_TRUE(events.events.empty());
    session->begin(7, "key", "secret", now + 3600);
    EXPECT_TRUE(later->resume());
    ASSERT_TRUE(later->expirationDate());
    EXPECT_NEAR(*later->expirationDate(), now + 3600, 1.0) << "the defaults keep dates to the second";
    session->begin(0, "key", "secret", std::nullopt);  // user id 0 is removed, not stored
    EXPECT_FALSE(m_defaults->storedValues().contains("FBUserId"));
}

TEST_F(FanbaseNet, TheProxyPathEscapesTheTokenAndAsksForASessionSecret) {
    SessionEvents events;
    auto session = proxySession(&events);
    srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Decoy);
    const std::string redirect = loginRedirect();
    EXPECT_NE(redirect.find("xauth_token=decoy"), std::string::npos);
    ASSERT_TRUE(login(session.get()));
    EXPECT_TRUE(session->isConnected());
    EXPECT_TRUE(session->sessionSecret() && !session->sessionSecret()->empty());
    const auto proxied = srv().log().all(testserver::get("fbauth/get_session"));
    ASSERT_EQ(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].paramValue("generate_session_secret"), "1");
    EXPECT_TRUE(proxied[0].param("auth_token")->starts_with("tok"));
    // A proxy session signs ordinary calls with its session secret and says
    // so with ss=1 (the fake verified it).
    RequestOutcomes outcomes;
    auto request = FBRequest::requestWithSession(session.get(), &outcomes);
    request->call("fanbase.users.getLoggedInUser");
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
    EXPECT_EQ(outcomes.loads, 1);
    EXPECT_EQ(request->params().at("ss"), "1");
}

TEST_F(FanbaseNet, ARejectedTokenIsAFailureAndNoSession) {
    SessionEvents events;
    auto session = appSession(&events);
    const core::Error* seen = nullptr;
    core::Error copy;
    bool done = false;
    auto exchange = FBGetSession::start(session.get(), "tok-never-issued", [&](const core::Error* error) {
        done = true;
        if (error) copy = *error, seen = &copy;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->code, 100);
    EXPECT_FALSE(session->isConnected());
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FanbaseNet, OnlyHttpsLeavesButLoopback) {
    FBHosts plain = m_hosts;
    plain.restUrl = "http://sn-api.zz.test:" + std::to_string(srv().port()) + "/";
    for (const FBHosts& hosts : {plain, FBHosts{}}) {
        auto session = FBSession::sessionForApplication(FanbaseState::kAppKey, FanbaseState::kAppSecret,
                                                        hosts, stores());
        RequestOutcomes outcomes;
        auto request = FBRequest::requestWithSession(session.get(), &outcomes);
        request->call("fanbase.auth.createToken");
        ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
        ASSERT_TRUE(outcomes.error);
        EXPECT_EQ(outcomes.error->code, net::kUrlErrorUnsupportedURL);
    }
    EXPECT_EQ(srv().log().count(testserver::post("restserver.php")), 0u);
}

TEST_F(FanbaseNet, AVideoUploadGoesToTheVideoHostWithItsDataPart) {
    auto session = appSession();
    ASSERT_TRUE(login(session.get()));
    RequestOutcomes outcomes;
    auto request = FBRequest::requestWithSession(session.get(), &outcomes);
    request->call("fanbase.video.upload", {{"title", "Best run"}},
                  FBDataParam{FBDataParam::Kind::Data, "VIDEO"});
    ASSERT_TRUE(waitUntil([&] { return outcomes.ended() == 1; }));
    ASSERT_EQ(outcomes.loads, 1) << (outcomes.error ? outcomes.error->message : "");
    const auto e = srv().log().only(testserver::post("restserver.php").host("sn-video"));
    ASSERT_EQ(e.request.parts.back().filename, std::optional<std::string>("data"));
    EXPECT_EQ(e.request.parts.back().bytes, "VIDEO");
    EXPECT_EQ(e.request.parts.back().contentType, "content/unknown");
}

}  // namespace
}  // namespace fanbasetest
