// The presence service against the test server's HTTPS and STOMP/TLS faces:
// the queue asked for and subscribed, pushed records turned into discovery
// notifications, banners and dashboard updates and acknowledged, GET
// requests piped over the session while a POST goes over HTTPS, piped
// requests failing on a time-out or a lost session, reconnection 15 s after
// a drop or a failed certificate (stepped clock), an ERROR frame stopping
// presence for good, and the attempt limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "online/client/net/OFService.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/presence/OFPresenceService.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/net/TrustRegistry.h"

namespace presence {
namespace {

using namespace std::chrono_literals;
using kernelnet::Recorder;
using testserver::Reply;

// Records what the presence service shows, one line per call.
class RecordingPresenceFront : public OFPresenceFront {
public:
    ~RecordingPresenceFront() override = default;
    std::optional<std::string> localUserId() override { return userId; }
    // Adds one line per record, not per call, so a batch of two records gives two lines. After the
    // colon comes the resource id, "-" for a resource without an id, or "?" for an object that is
    // not an OFResource. User 42 comes out as "zaruzudiv_user_discovered:42".
    void postResourcesDiscovered(const std::string& name, const OFResourceRecords& records) override {
        for (const core::Ref<core::Object>& r : records) {
            auto* record = dynamic_cast<OFResource*>(r.get());
            notifications.push_back(name + ":" + (record ? record->resourceId().value_or("-") : "?"));
        }
    }
    // The category comes before the type in the brackets, so a test can compare a whole banner as
    // one string: the text "Bob is online" with 8 and 6 is kept as "Bob is online [8/6]".
    void showPresenceBanner(const std::string& text, int category, int type) override {
        banners.push_back(text + " [" + std::to_string(category) + "/" + std::to_string(type) + "]");
    }
    void friendPresenceChanged(OFResource& user, bool online) override {
        presenceChanges.push_back(user.fieldText("name").value_or("?") + (online ? " online" : " offline"));
    }
    DashboardTop dashboardTop() override { return top; }
    void reloadInbox() override { ++inboxReloads; }
    int unreadIMCount() override { return unreadIMs; }
    void setUnreadIMCount(int count) override { unreadIMs = count; }
    int unreadPostCount() override { return unreadPosts; }
    void setUnreadPostCount(int count) override { unreadPosts = count; }

    std::optional<std::string> userId;
    DashboardTop top = DashboardTop::None;
    std::vector<std::string> notifications;
    std::vector<std::string> banners;
    std::vector<std::string> presenceChanges;  // "NAME online" / "NAME offline"
    int inboxReloads = 0;
    // The service reads and writes these two counters through the getters and setters above. A
    // test can therefore put a count here first and see afterwards whether it was raised or left
    // alone.
    int unreadIMs = 0;
    int unreadPosts = 0;
};

// A service that sends what the tests ask for through the provider.
class ScoreService : public OFService {
public:
    static core::Ref<ScoreService> make() { return core::Ref<ScoreService>(new ScoreService); }

protected:
    // Ties the element name high_score to the Score class. The piped GET test depends on it when
    // it casts the first decoded object to Score.
    void populateKnownResources(OFResourceNameMap& map) override {
        map.addResource("high_score", &clienttesting::Score::kClass);
    }
};

// Gives each test a logged-in client, the test server and a presence service that has not
// connected yet. The service works on m_presenceFront itself, not on a copy, so values a test
// writes there later take effect and the recorded calls can be read back. Expected log lines are
// announced with expectLog before the step that writes them.
class PresenceServiceTest : public core::testing::LogChecked<clienttesting::LoggedInClient> {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
        // The test server's CA becomes a trust anchor and the presence host's name leads to
        // loopback, so the client can connect by name and still check the certificate. With a
        // certificate from an unknown CA the same set-up fails, as a later test shows.
        net::TrustRegistry::addAnchor(srv().caPem());
        net::TrustRegistry::mapHost(testserver::TestServer::presenceHost(), srv().presencePort(),
                                    "127.0.0.1");
        OFSettings::Instance()->setSetting("presence-host", testserver::TestServer::presenceHost());
        m_presenceFront.userId = std::to_string(m_user);
        m_service = OFPresenceService::make(parts(), m_presenceFront);
        m_service->setServerPort(static_cast<uint32_t>(srv().presencePort()));
        m_scores = ScoreService::make();
        m_scores->init(*m_provider, m_front);
        // Every test connects the service, which says so, and it ends
        // (when not before) at the tear-down.
        expectLog("Presence: connecting to");
        expectLog("Presence: disconnecting");
    }
    // The service is shut down before its reference is dropped, and both services go before the
    // base class tears down the provider and front they were made with. The trust registry is
    // static, so without the reset its anchor and host mapping would carry over into the next
    // test.
    void TearDown() override {
        m_service->shutdown();
        m_service = nullptr;
        m_scores = nullptr;
        net::TrustRegistry::reset();
        LoggedInClient::TearDown();
    }

    // Asks the server without waiting and leaves the repeating to until, so the client gets its
    // turns between the questions. The lambda stores the frame it finds in the result, which stays
    // empty if none turns up in time. Looking does not use a frame up: SUBSCRIBE is found here by
    // connectSubscribed and again by the first test.
    std::optional<testserver::StompFrameIn> serverSaw(const std::string& command) {
        std::optional<testserver::StompFrameIn> frame;
        until([&] { return (frame = srv().presence().waitForFrame(command, 0ms)).has_value(); });
        return frame;
    }
    bool acked(const std::string& id) {
        return until([&] { return srv().presence().waitAcked(id, 0ms); });
    }
    // Counts the sessions the server has seen, ended ones included: it stays at 1 after a drop and
    // becomes 2 once the service is back. A connection that fails in the TLS handshake does not
    // add one.
    size_t sessions() { return srv().presence().sessions().size(); }
    // Connected and subscribed: the pipe is available.
    void connectSubscribed() {
        expectLog("Presence: connected; subscribed to");
        m_service->connect();
        // Waits for the client's side first and then for the server's view of the SUBSCRIBE. A
        // failed ASSERT here returns from this helper only, so the calling test still runs on.
        ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable(); })) << "never subscribed";
        ASSERT_TRUE(serverSaw("SUBSCRIBE"));
    }
    // Runs what is due on the stepped clock: a timer that has not come due
    // (a reconnect, a time-out) stays pending, so what the test then sees
    // cannot change before it advances the clock.
    static void settle() { core::testing::runWhatIsDue(); }
    // Each request carries page=2, which for a GET ends up in the URL's query, as in
    // scores.xml?page=2. The returned handle matters only to a test that cancels the request.
    core::Ref<OFRequestHandle> send(const std::string& method, const std::string& path, Recorder& r) {
        OFHttpNestedQueryStringWriter params;
        int page = 2;
        params.io("page", page);
        return m_scores->performAction(path, &params, method, r.onSuccess(), r.onFailure(), 0, nullptr);
    }

    // Declared ahead of the service that refers to it, so that it is also destroyed after it.
    RecordingPresenceFront m_presenceFront;
    core::Ref<OFPresenceService> m_service;
    core::Ref<ScoreService> m_scores;
};

TEST_F(PresenceServiceTest, AsksForAQueueThenConnectsWithTheUserAndTokenAndSubscribes) {
    connectSubscribed();
    // The queue request must be the first entry in the server's log, which shows that the service
    // asks for its queue before it does anything else over HTTPS.
    const auto queueRequest = srv().log().entries().front();
    EXPECT_EQ(queueRequest.request.method, "POST");
    EXPECT_EQ(queueRequest.request.path, "/presence/queue.xml");
    ASSERT_TRUE(m_service->presenceQueue());
    EXPECT_EQ(*m_service->presenceQueue(), srv().model().presenceQueueOf(m_user));
    auto connect = serverSaw("CONNECT");
    // The STOMP login is the user's id as text and the passcode is the access token of the
    // logged-in client, so no separate presence password is involved.
    EXPECT_EQ(*connect->header("login"), std::to_string(m_user));
    EXPECT_EQ(*connect->header("passcode"), m_token);
    auto subscribe = serverSaw("SUBSCRIBE");
    EXPECT_EQ(*subscribe->header("destination"), *m_service->presenceQueue());
    EXPECT_EQ(*subscribe->header("auto-delete"), "true");
    EXPECT_EQ(*subscribe->header("exclusive"), "true");
    EXPECT_TRUE(m_service->stompClient()->socket()->isSecure());
    EXPECT_EQ(m_service->retriesAttempted(), 2);  // the queue request counts as one
    // Piping needs the bootstrap's permission as well.
    EXPECT_FALSE(OFHttpPipe::isHttpPipeEnabled());
    m_service->setPipeHttpOverPresence(true);
    EXPECT_TRUE(OFHttpPipe::isHttpPipeEnabled());
}

// Where no port is set, the "presence-port" setting names the server's
// (the game's settings file points it at a local server); anything that is
// not a port from 1 to 65535 falls back to the service's own.
TEST_F(PresenceServiceTest, ThePortComesFromTheSettingsWhenNoneIsSet) {
    // The rows sit on both edges of the range: 1 and 65535 are taken, 0 and 65536 are not. "12x"
    // and " 80" show that the whole text has to be digits, and 99999999999 is too large even for a
    // 32-bit number, so it must not wrap round into some valid port.
    const struct {
        const char* text;
        uint32_t port;
    } cases[] = {{"61613", 61613},      {"4433", 4433}, {"1", 1},       {"65535", 65535}, {"0", 61613},
                 {"65536", 61613},      {"-1", 61613},  {"12x", 61613}, {" 80", 61613},   {"", 61613},
                 {"99999999999", 61613}};
    expectLog("is not a port from 1 to 65535; using 61613");
    for (const auto& c : cases) {
        OFSettings::Instance()->setSetting(OFSettings::kPresencePort, c.text);
        EXPECT_EQ(OFPresenceService::serverPortFromSettings(), c.port) << '"' << c.text << '"';
    }
    // The service from SetUp was given its port directly, which would hide the setting. A new one
    // without setServerPort can reach the test server only through the "presence-port" setting, so
    // the connection itself proves that the setting is used.
    m_service->shutdown();
    m_service = OFPresenceService::make(parts(), m_presenceFront);
    OFSettings::Instance()->setSetting(OFSettings::kPresencePort, std::to_string(srv().presencePort()));
    connectSubscribed();
}

// An asked-for end closes with the TLS close alert: the server tells it
// from a connection that was cut.
TEST_F(PresenceServiceTest, DisconnectingEndsTheSessionWithATlsClose) {
    connectSubscribed();
    m_service->disconnect();
    ASSERT_TRUE(until([&] { return srv().presence().waitSessionsEnded(1, 0ms); }));
    EXPECT_EQ(srv().presence().sessions().front().ended, "closed by the peer");
}

TEST_F(PresenceServiceTest, PushedUsersAreAnnouncedAsPresenceChangesBannerOnlyWhenOnlineAndAcked) {
    connectSubscribed();
    const std::string online = srv().presence().pushUserOnline(m_user, 42, "Bob", true);
    const std::string offline = srv().presence().pushUserOnline(m_user, 43, "Cy", false);
    // A badge is neither a user nor a post: it must be acknowledged like the others, yet leave no
    // trace in the notifications, banners or presence changes checked below.
    const std::string unknown =
        srv().presence().push(m_user, "<resources><badge><id>1</id></badge></resources>");
    // The front's lists are read only once the ACKs are in. The checks below rely on the service
    // having handled a message by the time its ACK reaches the server.
    EXPECT_TRUE(acked(online));
    EXPECT_TRUE(acked(offline));
    EXPECT_TRUE(acked(unknown));
    // A body that does not decode is logged and still acknowledged.
    core::LogCapture log{"Presence: a pushed message was refused"};
    // The XML breaks off inside the user element, so user 9 must not show up in the lists. The ACK
    // still has to come, although nothing was decoded.
    EXPECT_TRUE(acked(srv().presence().push(m_user, "<resources><user><id>9</id><name>Dee")));
    EXPECT_TRUE(log.contains("Presence: a pushed message was refused"));
    EXPECT_EQ(m_presenceFront.notifications,
              (std::vector<std::string>{"zaruzudiv_user_discovered:42", "zaruzudiv_user_discovered:43"}));
    EXPECT_EQ(m_presenceFront.banners, std::vector<std::string>{"Bob is online [8/6]"});
    EXPECT_EQ(m_presenceFront.presenceChanges, (std::vector<std::string>{"Bob online", "Cy offline"}))
        << "each friend's presence, on- and offline; nothing for other records";
    EXPECT_TRUE(srv().presence().unknownAcks().empty());
}

TEST_F(PresenceServiceTest, PushedPostsFollowTheDashboardOnTop) {
    using Top = OFPresenceFront::DashboardTop;
    struct Case {
        Top top;
        bool conversation;
        int unreadIMsBefore, unreadPostsBefore;
        std::vector<std::string> banners;
        int inboxReloads, unreadIMs, unreadPosts;
    };
    // With no dashboard open a post gives a banner, whether or not it belongs to a conversation.
    // An open inbox is reloaded, an open conversation needs nothing, and another screen raises an
    // unread count: IMs for a conversation, posts otherwise. That count only goes from 0 to 1, so
    // 3 unread IMs stay 3 after one more message.
    const Case cases[] = {
        {Top::None, false, 0, 0, {"New message from Bob [8/8]"}, 0, 0, 0},
        {Top::None, true, 0, 0, {"New message from Bob [8/8]"}, 0, 0, 0},
        {Top::Inbox, true, 0, 0, {}, 1, 0, 0},
        {Top::Conversation, true, 0, 0, {}, 0, 0, 0},
        {Top::Other, true, 0, 0, {}, 0, 1, 0},
        {Top::Other, false, 0, 0, {}, 0, 0, 1},
        {Top::Other, true, 3, 0, {}, 0, 3, 0},  // a count above 0 stays
        {Top::Other, false, 0, 5, {}, 0, 0, 5},
    };
    connectSubscribed();
    int postId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "top " << static_cast<int>(c.top) << " conversation " << c.conversation);
        // Assigns into the existing object because the service keeps referring to it. This clears
        // the lists and counters of the previous case, and the values for the new case must be set
        // after it. The userId is cleared too, so these cases run without one.
        m_presenceFront = RecordingPresenceFront{};
        m_presenceFront.top = c.top;
        m_presenceFront.unreadIMs = c.unreadIMsBefore;
        m_presenceFront.unreadPosts = c.unreadPostsBefore;
        const std::string id = srv().presence().pushPost(m_user, postId, "Bob", "hi", c.conversation);
        ASSERT_TRUE(acked(id));
        EXPECT_EQ(m_presenceFront.notifications,
                  std::vector<std::string>{"post_discovered:" + std::to_string(postId)});
        EXPECT_EQ(m_presenceFront.banners, c.banners);
        EXPECT_EQ(m_presenceFront.inboxReloads, c.inboxReloads);
        EXPECT_EQ(m_presenceFront.unreadIMs, c.unreadIMs);
        EXPECT_EQ(m_presenceFront.unreadPosts, c.unreadPosts);
        ++postId;
    }
}

TEST_F(PresenceServiceTest, AGetIsPipedAndCompletedFromTheReplyWhileAPostGoesOverHttps) {
    srv()
        .on(testserver::get("scores.xml"))
        .reply(Reply::xml("<resources><high_score><id>1</id><score>10</score></high_score></resources>"));
    srv().on(testserver::post("scores.xml")).reply(Reply::xml("<resources></resources>"));
    srv().on(testserver::get("scores/1.blob")).reply(Reply::xml("<resources></resources>"));
    // Permission to pipe is given before the connection is made; the pipe then opens as soon as
    // the subscription stands.
    m_service->setPipeHttpOverPresence(true);
    connectSubscribed();

    auto got = Recorder::make();
    send("GET", "scores.xml", *got);
    ASSERT_TRUE(waitFor(*got));
    ASSERT_EQ(got->successes, 1);
    // A piped reply has to come out just as an HTTPS reply would: a paginated series with one
    // Score and the status 200. The cast to a Score reference throws if the object is of another
    // class, which fails the test as well.
    auto* series = dynamic_cast<OFPaginatedSeries*>(got->last.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 1u);
    EXPECT_EQ(dynamic_cast<clienttesting::Score&>(*series->objectAtIndex(0)).score, "10");
    EXPECT_EQ(series->httpResponseStatusCode(), 200);
    // The method and the full URL travel as headers of the SEND frame. The question mark in the
    // search text shows that the query string went along with the path.
    auto send1 = serverSaw("SEND");
    ASSERT_TRUE(send1);
    EXPECT_EQ(*send1->header("destination"), "mcp");
    EXPECT_EQ(*send1->header("X-HTTP-METHOD"), "GET");
    EXPECT_NE(send1->header("X-HTTP-URL")->find("scores.xml?"), std::string::npos);

    auto posted = Recorder::make();
    send("POST", "scores.xml", *posted);
    // A blob download is a GET, yet it must go over HTTPS like the POST, so being a GET is not
    // enough for a request to be piped.
    auto blob = Recorder::make();
    send("GET", "scores/1.blob", *blob);
    ASSERT_TRUE(waitFor(*posted));
    ASSERT_TRUE(waitFor(*blob));
    EXPECT_EQ(posted->successes, 1);
    EXPECT_EQ(blob->successes, 1);

    // The server logs piped and HTTPS requests together and marks each one, so a single map tells
    // which way each target went. Looking up with at() throws if a request never arrived, instead
    // of quietly giving false.
    std::map<std::string, bool> pipedByTarget;
    for (const auto& e : srv().log().entries())
        pipedByTarget[e.request.method + " " + e.request.path] = e.request.piped;
    EXPECT_TRUE(pipedByTarget.at("GET /scores.xml"));
    EXPECT_FALSE(pipedByTarget.at("POST /scores.xml"));
    EXPECT_FALSE(pipedByTarget.at("GET /scores/1.blob"));
    EXPECT_EQ(m_service->pendingPipedRequests(), 0u);
    // The client acknowledges the piped reply after handling it: the ACK
    // may still be on its way when the request has completed.
    EXPECT_TRUE(until([&] { return srv().presence().unacked().empty(); }));
}

TEST_F(PresenceServiceTest, PipedRequestsFailOnATimeOutAndWhenTheSessionIsLost) {
    core::testing::expectLog("Request failed: no reply over the presence connection");
    core::testing::expectLog("Request failed: the presence connection was lost");
    // The stepped clock is installed before the service connects, so the request time-outs and the
    // reconnect delay below run out only when the test advances it.
    core::ManualClock clock(1000);
    srv().on(testserver::get("scores.xml")).reply(Reply::xml("<resources></resources>"));
    m_service->setPipeHttpOverPresence(true);
    connectSubscribed();

    srv().presence().setPipeFault(testserver::PipeFault::NoReply);
    auto unanswered = Recorder::make();
    send("GET", "scores.xml", *unanswered);
    ASSERT_TRUE(serverSaw("SEND"));
    // The server has the request and stays silent. Settling first shows that the request is still
    // open while the clock stands still, so the failure after the advance can only come from the
    // time-out.
    settle();
    EXPECT_FALSE(unanswered->done());
    clock.advance(OFPresenceService::kPipedRequestTimeout);
    ASSERT_TRUE(waitFor(*unanswered));
    EXPECT_EQ(unanswered->failures, 1);
    ASSERT_TRUE(unanswered->lastError);
    EXPECT_EQ(unanswered->lastError->code, net::kUrlErrorTimedOut);
    EXPECT_EQ(m_service->pendingPipedRequests(), 0u);

    // A cancelled piped request is forgotten: no call-back, nothing pending.
    srv().presence().setPipeFault(testserver::PipeFault::NoReply);
    auto cancelled = Recorder::make();
    core::Ref<OFRequestHandle> handle = send("GET", "scores.xml", *cancelled);
    // Cancelling means something only once the request is really waiting on the pipe, so the test
    // waits for the count to reach 1. The count must drop to 0 inside cancel itself, without
    // another turn of the loop.
    ASSERT_TRUE(until([&] { return m_service->pendingPipedRequests() == 1; }));
    handle->cancel();
    EXPECT_EQ(m_service->pendingPipedRequests(), 0u);
    // Moves past the moment at which the cancelled request would have timed out, to show that no
    // timer is left that could still call the recorder.
    clock.advance(OFPresenceService::kPipedRequestTimeout);
    settle();
    EXPECT_FALSE(cancelled->done());

    // The clock is not advanced from here on, so this failure comes from the closed session and
    // not from a time-out. The caller can tell the two apart by the code: connection lost here,
    // timed out above.
    srv().presence().setPipeFault(testserver::PipeFault::CloseBeforeReply);
    auto cut = Recorder::make();
    send("GET", "scores.xml", *cut);
    ASSERT_TRUE(waitFor(*cut));
    EXPECT_EQ(cut->failures, 1);
    ASSERT_TRUE(cut->lastError);
    EXPECT_EQ(cut->lastError->code, net::kUrlErrorNetworkConnectionLost);
    EXPECT_EQ(m_service->pendingPipedRequests(), 0u);
}

// A piped reply gets the cap of a reply over HTTPS: one byte more fails the request.
TEST_F(PresenceServiceTest, APipedReplyPastTheReplyCapFailsTheRequest) {
    // The opening tag is 11 characters and the closing tag 12, together the 23 taken off the
    // padding, so the body is exactly kOAuthReplyMaxBytes long. The second reply adds a single
    // space and is one byte over.
    const std::string atCap = "<resources>" + std::string(kOAuthReplyMaxBytes - 23, ' ') + "</resources>";
    ASSERT_EQ(atCap.size(), kOAuthReplyMaxBytes);
    srv().on(testserver::get("fits.xml")).reply(Reply::xml(atCap));
    srv().on(testserver::get("over.xml")).reply(Reply::xml(atCap + " "));
    m_service->setPipeHttpOverPresence(true);
    connectSubscribed();
    auto fits = Recorder::make();
    send("GET", "fits.xml", *fits);
    ASSERT_TRUE(waitFor(*fits));
    EXPECT_EQ(fits->successes, 1);
    auto over = Recorder::make();
    send("GET", "over.xml", *over);
    ASSERT_TRUE(waitFor(*over));
    ASSERT_EQ(over->failures, 1);
    ASSERT_TRUE(over->lastError);
    EXPECT_EQ(over->lastError->code, net::kUrlErrorBodyTooLarge);
    // Only GETs are looked at, because the queue request in the same log is a POST over HTTPS.
    // Both replies must have come through the pipe, and the oversized one must fail its own
    // request without ending the session.
    for (const auto& e : srv().log().entries()) {
        if (e.request.method == "GET") {
            EXPECT_TRUE(e.request.piped) << e.request.path;
        }
    }
    EXPECT_TRUE(m_service->isActive());
}

// Only text travels in a frame: a body that is not UTF-8 or holds a NUL, a
// request with its own Content-Type and a blob download go over HTTPS; a
// request whose frame the writer refuses is declined, so it goes over HTTPS
// too, and nothing reaches the presence server.
TEST_F(PresenceServiceTest, WhatAFrameCannotCarryIsDeclinedForHttps) {
    auto request = [](std::string method, std::string url, std::string body) {
        net::UrlRequest r;
        r.method = std::move(method);
        r.url = std::move(url);
        r.body = std::move(body);
        return r;
    };
    const std::string base = srv().baseUrl();
    net::UrlRequest typed = request("PUT", base + "scores.xml", "a=1");
    typed.setValue("text/plain", "Content-Type");
    // The bytes c3 a9 are one valid UTF-8 character, while ff cannot occur in UTF-8 at all. The
    // NUL body is built with an explicit length of 4, since the literal would otherwise end at the
    // NUL. The blob URL has a query behind it, so the check has to look at the path and not at the
    // end of the URL.
    const struct {
        const char* what;
        net::UrlRequest request;
        bool pipeable;
    } cases[] = {
        {"form text", request("PUT", base + "scores.xml", "a=1&b=\xc3\xa9"), true},
        {"no body", request("GET", base + "scores.xml?page=2", ""), true},
        {"not UTF-8", request("PUT", base + "scores.xml", "a=\xff"), false},
        {"a NUL byte", request("PUT", base + "scores.xml", std::string("a=\0b", 4)), false},
        {"its own Content-Type", typed, false},
        {"a blob download", request("GET", base + "scores/1.blob?x=1", ""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(OFPresenceService::isPipeable(c.request), c.pipeable) << c.what;

    m_service->setPipeHttpOverPresence(true);
    connectSubscribed();
    expectLog("StompService refused a SEND frame: the value of header \"X-HTTP-METHOD\" holds a line feed");
    auto caller = Recorder::make();
    auto loader = OAuthAPIRequestLoader::loaderWithURL(base + "scores.xml");
    // A method with a line break cannot be written into the frame's header.
    EXPECT_FALSE(
        m_service->pipeRequest(request("GET\nX-HTTP-URL:evil", base + "scores.xml", ""), *loader, *caller));
    EXPECT_EQ(m_service->pendingPipedRequests(), 0u);
    // Frames arrive in the order they were written. Once the server has this ACK, a SEND written
    // before it would have arrived too, so one look without waiting is enough to show that there
    // was none.
    ASSERT_TRUE(m_service->stompClient()->ack("after"));
    ASSERT_TRUE(serverSaw("ACK"));
    EXPECT_FALSE(srv().presence().waitForFrame("SEND", 0ms));
}

// A server that starts a frame and never ends it: the client stops at its
// frame maximum and closes, and the service connects again 15 s later.
TEST_F(PresenceServiceTest, AFrameWithoutAnEndEndsTheSessionAndTheServiceReconnects) {
    core::ManualClock clock(1000);
    srv().presence().setFault(testserver::PresenceFault::EndlessFrameAfterConnected);
    expectLog("StompService: the connection closed: Read operation reached set maximum length");
    expectLog("Presence: connected; subscribed to");
    // The queue is handed to the service in advance, so connect goes straight to the presence
    // server without the HTTPS request for one.
    m_service->setPresenceQueue(srv().model().issuePresenceQueue(m_user));
    m_service->connect();
    // The limit is raised to 60 because the client has to take in data up to its frame maximum
    // before it gives up on the frame.
    ASSERT_TRUE(until([&] { return srv().presence().waitSessionsEnded(1, 0ms); }, 60));
    ASSERT_TRUE(until([&] { return !m_service->isActive(); }));
    clock.advance(OFPresenceService::kReconnectDelay);
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable() && sessions() == 2; }));
}

TEST_F(PresenceServiceTest, ADroppedSessionReconnectsFifteenSecondsLater) {
    core::ManualClock clock(1000);
    connectSubscribed();
    // The server cuts the connection without a close alert, unlike an asked-for disconnect, so the
    // client reports an error and plans a reconnect.
    expectLog("StompService: the connection closed: the connection ended without a TLS close");
    srv().presenceListener().dropConnections();
    ASSERT_TRUE(until([&] { return !m_service->isActive(); }));
    EXPECT_FALSE(OFHttpPipe::isHttpPipeEnabled());
    // Stops half a second short of the delay, at 14.5 of the 15 seconds, where nothing may happen
    // yet. The 0.5 further down then makes the reconnect due exactly, which pins the delay from
    // both sides.
    clock.advance(OFPresenceService::kReconnectDelay - 0.5);
    settle();
    EXPECT_FALSE(m_service->isActive()) << "the reconnect is not due yet";
    EXPECT_EQ(sessions(), 1u);
    clock.advance(0.5);
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable() && sessions() == 2; }));
    // The queue request, the first connection and the reconnection make three. The service keeps
    // its queue over a drop; asking for it again would add one more.
    EXPECT_EQ(m_service->retriesAttempted(), 3);
}

TEST_F(PresenceServiceTest, AWrongCertificateFailsAndTheServiceReconnectsLater) {
    core::ManualClock clock(1000);
    m_service->setPresenceQueue(srv().model().issuePresenceQueue(m_user));
    srv().presenceListener().setCertProfile(testserver::CertProfile::UnknownCa);
    expectLog("TLS failed: unable to get local issuer certificate");
    expectLog("StompService: the connection closed: unable to get local issuer certificate");
    expectLog("Presence: connected; subscribed to");
    m_service->connect();
    ASSERT_TRUE(until([&] { return !m_service->isActive(); }));
    EXPECT_TRUE(srv().presence().sessions().empty());  // nothing was said in clear
    // The good certificate has to be in place before the clock moves, because the reconnect that
    // then falls due uses whatever the listener presents. The session count ends at 1, since the
    // failed handshake opened none.
    srv().presenceListener().setCertProfile(testserver::CertProfile::Good);
    clock.advance(OFPresenceService::kReconnectDelay);
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable(); }));
    EXPECT_EQ(sessions(), 1u);
}

TEST_F(PresenceServiceTest, AnErrorFrameStopsPresenceForGood) {
    core::ManualClock clock(1000);
    connectSubscribed();
    expectLog("Presence stopped by the server: Session revoked");
    ASSERT_TRUE(srv().presence().sendError(m_user, "Session revoked"));
    ASSERT_TRUE(until([&] { return !m_service->isActive(); }));
    // Twice the reconnect delay goes by, so a reconnect planned in spite of the ERROR frame would
    // have come due and shown up as a second session.
    clock.advance(OFPresenceService::kReconnectDelay * 2);
    settle();
    EXPECT_FALSE(m_service->isActive());
    EXPECT_EQ(sessions(), 1u);
}

TEST_F(PresenceServiceTest, AttemptsAreCountedOnlyWhenLoggedInAndEndAfterThirtyTwo) {
    m_service->setPresenceQueue(srv().model().issuePresenceQueue(m_user));
    // This provider keeps its tokens in a file of its own, so it does not pick up the login of
    // m_provider and stays logged out. A connect on its service must then neither start anything
    // nor count as an attempt.
    auto loggedOut = OFProvider::providerWithProductKey(
        OFSettings::productKey(), OFSettings::productSecret(), m_front,
        std::make_shared<OFFileSecretStore>((m_folder / "other-tokens").string()));
    auto idle = OFPresenceService::make({*loggedOut, m_front, m_neutralContext}, m_presenceFront);
    idle->connect();
    EXPECT_FALSE(idle->isActive());
    EXPECT_EQ(idle->retriesAttempted(), 0);
    idle->shutdown();
    loggedOut->shutdown();
    // Puts the fixture's service back as the HTTP pipe after the second service has been made and
    // shut down.
    OFHttpPipe::install(m_service.get());

    // The queue is already known, so each connect counts once, and disconnecting does not give the
    // attempt back. After 32 rounds the next connect is still counted but starts nothing, which
    // leaves the counter at 33.
    for (int attempt = 0; attempt < OFPresenceService::kMaxConnectionAttempts; ++attempt) {
        m_service->connect();
        ASSERT_TRUE(m_service->isActive()) << attempt;
        m_service->disconnect();
    }
    m_service->connect();
    EXPECT_FALSE(m_service->isActive());
    EXPECT_EQ(m_service->retriesAttempted(), OFPresenceService::kMaxConnectionAttempts + 1);
}

TEST_F(PresenceServiceTest, NothingIsPipedOrSubscribedUntilALateConnectedArrives) {
    srv().on(testserver::get("scores.xml")).reply(Reply::xml("<resources></resources>"));
    srv().presence().setFault(testserver::PresenceFault::LateConnected);
    expectLog("Presence: connected; subscribed to");
    m_service->setPipeHttpOverPresence(true);
    m_service->connect();
    ASSERT_TRUE(serverSaw("CONNECT"));
    settle();
    EXPECT_FALSE(OFHttpPipe::isHttpPipeEnabled());
    // The CONNECT has gone out but CONNECTED is held back. Permission to pipe is given, yet this
    // GET must go over HTTPS and succeed instead of waiting for the session.
    auto early = Recorder::make();
    send("GET", "scores.xml", *early);
    ASSERT_TRUE(waitFor(*early));
    EXPECT_EQ(early->successes, 1);
    EXPECT_FALSE(srv().log().entries().back().request.piped);
    EXPECT_FALSE(srv().presence().waitForFrame("SUBSCRIBE", 0ms));

    srv().presence().releaseConnected();
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable(); }));
    ASSERT_TRUE(serverSaw("SUBSCRIBE"));
    EXPECT_TRUE(OFHttpPipe::isHttpPipeEnabled());
}

TEST_F(PresenceServiceTest, AServerThatStopsReadingTimesTheWriteOutAndTheServiceReconnects) {
    core::ManualClock clock(1000);
    srv().presence().setFault(testserver::PresenceFault::StallAfterConnected);
    expectLog("StompService: the connection closed: Write operation timed out");
    expectLog("Presence: connected; subscribed to");
    m_service->connect();
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable(); }));
    // More than the socket buffers hold: the write cannot finish.
    ASSERT_TRUE(m_service->stompClient()->sendMessage(std::string(size_t{32} << 20, 'x'), "/queue/none"));
    // The write is under way (its time-out runs from here) and cannot end.
    ASSERT_TRUE(until([&] {
        long tag = 0;
        size_t done = 0, total = 0;
        const float progress = m_service->stompClient()->socket()->progressOfWrite(&tag, &done, &total);
        return !std::isnan(progress) && done > 0;
    }));
    EXPECT_TRUE(m_service->isActive());
    clock.advance(presence::OFCRVStompClient::kWriteTimeout);
    ASSERT_TRUE(until([&] { return !m_service->isActive(); }));
    // A separate step, taken only after the service has gone inactive: the reconnect delay starts
    // at the close, so time added before that would not count towards it.
    clock.advance(OFPresenceService::kReconnectDelay);
    ASSERT_TRUE(until([&] { return m_service->httpPipeAvailable() && sessions() == 2; }));
}

TEST_F(PresenceServiceTest, FramesWithCrLfLinesAreUnderstood) {
    srv().presence().setDelivery({.crlf = true});
    connectSubscribed();
    // The session id must come out without a trailing carriage return. The same goes for the
    // message id that the client sends back, or the server would not find the push acknowledged.
    EXPECT_EQ(m_service->stompClient()->sessionId(), "S1");
    const std::string id = srv().presence().pushUserOnline(m_user, 42, "Bob", true);
    EXPECT_TRUE(acked(id));
    EXPECT_EQ(m_presenceFront.banners, std::vector<std::string>{"Bob is online [8/6]"});
}

}  // namespace
}  // namespace presence
