// The STOMP client against the test server's STOMP/TLS face: the
// certificate checked against the test authority (each wrong one fails and
// nothing is sent), CONNECT with the user id and token, SUBSCRIBE with its
// headers, pushed MESSAGE frames and their ACK, ERROR frames, the pipe, a
// dropped connection, frames refused before they are written.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "online/presence/OFCRVStompClient.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/TrustRegistry.h"
#include "platform/net/UrlConnection.h"
#include "tools/testserver/testing/Fixture.h"

namespace presence {
namespace {

using namespace std::chrono_literals;

// Keeps what the client reports in plain lists and counters, so that a wait can look at them from
// its condition. A test that connects several times assigns a fresh Events{} before each round.
// The object stays at the same address, so the pointer given to the client remains good, but
// ackEach goes back to false too.
struct Events : OFCRVStompClientDelegate {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> messages;
    std::vector<std::pair<std::string, std::string>> errors;  // message header, body
    int connects = 0;
    int disconnects = 0;
    bool ackEach = false;

    void stompClientMessageReceived(OFCRVStompClient* client, const std::string& body,
                                    const std::map<std::string, std::string>& headers) override {
        // The record is made before the ACK goes out. A test that has seen the server receive an
        // ACK can therefore rely on the message being in the list already. The body is stored as
        // delivered, and tests that want its text pass it through stompBodyText.
        messages.emplace_back(body, headers);
        // at() throws when the header is absent, so ackEach suits only messages that carry a
        // message-id.
        if (ackEach) client->ack(headers.at("message-id"));
    }
    void serverDidSendError(OFCRVStompClient*, const std::string* message,
                            const std::string& detail) override {
        // A null message becomes "(none)", which keeps an absent header apart from one that is
        // present but empty.
        errors.emplace_back(message ? *message : "(none)", detail);
    }
    void stompClientDidConnect(OFCRVStompClient*) override { ++connects; }
    void stompClientDidDisconnect(OFCRVStompClient*) override { ++disconnects; }
};

class StompClientTest : public testserver::Fixture {
protected:
    // Fixture::SetUp comes first because the lines after it use srv(). The trust anchor and host
    // mappings are set through static calls and so outlast the fixture object, which is why
    // TearDown resets them.
    void SetUp() override {
        Fixture::SetUp();
        core::RunLoop::initMain();
        net::TrustRegistry::addAnchor(srv().caPem());
        // The client still connects by name, with only the address mapped to the loopback, so
        // there is a host name to hold the certificate against. The presence listener has its own
        // port and is mapped apart from the hosts that share srv().port().
        net::TrustRegistry::mapHost(testserver::TestServer::presenceHost(), srv().presencePort(),
                                    "127.0.0.1");
        for (const std::string& name : srv().hostNames())
            net::TrustRegistry::mapHost(name, srv().port(), "127.0.0.1");
        m_user = srv().model().addUser("Ann");
        m_token = srv().model().grantAccessToken(m_user);
        m_queue = srv().model().issuePresenceQueue(m_user);
        // Server threads change what the waits look at without waking this
        // loop: a tick makes runUntil look again.
        m_tick = core::Timer::scheduledTimer(
            0.005, [](core::Timer*) {}, true);
    }
    // The client is let go first, while the server, the loop and the m_events it reports to are
    // all still there. Fixture::TearDown comes last, the reverse of SetUp.
    void TearDown() override {
        m_client = nullptr;
        m_tick->invalidate();
        net::TrustRegistry::reset();
        Fixture::TearDown();
    }

    // Only begins the connection: callers must run the loop to see it succeed or fail. An absent
    // optional and an empty string are different input, as the credentials test shows. A client
    // from an earlier round is released only once the new one has been created, by the assignment.
    void start(std::optional<std::string> login, std::optional<std::string> passcode) {
        m_client = OFCRVStompClient::clientWithHost(testserver::TestServer::presenceHost(),
                                                    static_cast<uint32_t>(srv().presencePort()),
                                                    std::move(login), std::move(passcode), &m_events, true);
    }
    // Waiting has to go through the loop, since the client makes its progress there and a plain
    // sleep would hold it up. The result tells whether the condition was met within the given
    // seconds.
    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        return core::RunLoop::current()->runUntil(done, seconds);
    }
    // Runs the client's loop until the server has seen a frame with this command.
    std::optional<testserver::StompFrameIn> serverSaw(const std::string& command) {
        std::optional<testserver::StompFrameIn> frame;
        // The zero timeout makes waitForFrame a poll. A blocking wait would stop the very loop the
        // client needs to send the frame. The condition stores each poll's answer in frame, so the
        // caller gets the frame that ended the wait, or nullopt if the time ran out.
        runUntil([&] { return (frame = srv().presence().waitForFrame(command, 0ms)).has_value(); });
        return frame;
    }
    bool acked(const std::string& id) {
        return runUntil([&] { return srv().presence().waitAcked(id, 0ms); });
    }
    // Logged in and subscribed to the user's queue.
    void startSubscribed() {
        start(std::to_string(m_user), m_token);
        ASSERT_TRUE(runUntil([&] { return m_events.connects == 1; }));
        ASSERT_TRUE(
            m_client->subscribeToDestination(m_queue, {{"auto-delete", "true"}, {"exclusive", "true"}}));
        // Waiting for the server to see SUBSCRIBE matters to callers that push at once: the queue
        // then has its subscriber. It also fixes the start of the session's frame list as CONNECT,
        // SUBSCRIBE, which later tests count from.
        ASSERT_TRUE(serverSaw("SUBSCRIBE"));
    }

    // Declared before m_client and so destroyed after it, which keeps the delegate alive for as
    // long as the client may hold its address.
    Events m_events;
    core::Ref<OFCRVStompClient> m_client;
    core::Ref<core::Timer> m_tick;
    int m_user = 0;
    std::string m_token;
    std::string m_queue;
};

TEST_F(StompClientTest, ConnectsOverVerifiedTlsWithTheUserIdAndToken) {
    start(std::to_string(m_user), m_token);
    ASSERT_TRUE(runUntil([&] { return m_events.connects == 1; }));
    EXPECT_TRUE(m_client->socket()->isSecure());
    EXPECT_EQ(m_client->sessionId(), "S1");
    auto connect = serverSaw("CONNECT");
    ASSERT_TRUE(connect);
    EXPECT_EQ(*connect->header("login"), std::to_string(m_user));
    EXPECT_EQ(*connect->header("passcode"), m_token);
    auto sessions = srv().presence().sessions();
    ASSERT_EQ(sessions.size(), 1u);
    // The headers above show what was written; this shows that the server matched them to the
    // right user.
    EXPECT_EQ(sessions[0].userId, m_user);
}

TEST_F(StompClientTest, EveryWrongCertificateFailsBeforeAnythingIsSent) {
    using testserver::CertProfile;
    core::testing::LogExpectations log;
    log.expect("TLS failed: ");
    // The expected text stops at the colon because the reason that follows depends on the
    // certificate.
    log.expect("StompService: the connection closed: ");
    for (CertProfile profile : {CertProfile::Expired, CertProfile::NotYetValid, CertProfile::SelfSigned,
                                CertProfile::UnknownCa, CertProfile::WrongHost, CertProfile::CnOnly}) {
        SCOPED_TRACE(testserver::profileName(profile));
        m_events = Events{};
        srv().presenceListener().setCertProfile(profile);
        start(std::to_string(m_user), m_token);
        // Waits for the end of the connection, which is a definite event. Checking connects before
        // that would prove nothing, as the handshake might still be running.
        ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
        EXPECT_EQ(m_events.connects, 0);
    }
    // The server's session list covers all six rounds, so one check is enough. It must stand
    // before the good certificate below, which does open a session. That last round also shows
    // that the failures came from the certificates and not from the setup.
    EXPECT_TRUE(srv().presence().sessions().empty()) << "no session got past the handshake";
    // The good certificate again: accepted.
    m_events = Events{};
    srv().presenceListener().setCertProfile(CertProfile::Good);
    start(std::to_string(m_user), m_token);
    EXPECT_TRUE(runUntil([&] { return m_events.connects == 1; }));
}

// The socket under the client: each bad certificate ends the connection with
// the URL loading's certificate codes, a bad date apart from the rest.
struct TlsOutcome : OFAsyncSocketDelegate {
    // Has three states: unset until the socket reports on TLS, then true or false. The comparison
    // with false in the test therefore also fails if the callback never came.
    std::optional<bool> secured;
    std::optional<core::Error> error;
    bool disconnected = false;
    void onSocketDidConnectToHost(OFAsyncSocket* s, const std::string&, uint16_t) override {
        // The socket connects in plain and turns to TLS only here, so without this call no
        // certificate would be looked at.
        s->startTLS({});
    }
    void onSocketDidSecure(OFAsyncSocket*, bool ok) override { secured = ok; }
    void onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* e) override {
        // A null error leaves the optional unset, so the test can tell a close without a reason
        // from one with a code.
        if (e) error = *e;
    }
    void onSocketDidDisconnect(OFAsyncSocket*) override { disconnected = true; }
};

TEST_F(StompClientTest, BadCertificatesEndTheSocketWithTheirErrorCodes) {
    using testserver::CertProfile;
    core::testing::LogExpectations log;
    log.expect("TLS failed: ");
    const std::pair<CertProfile, int> cases[] = {
        {CertProfile::Expired, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::NotYetValid, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::SelfSigned, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::UnknownCa, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::WrongHost, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::CnOnly, net::kUrlErrorServerCertificateUntrusted},
    };
    for (const auto& [profile, code] : cases) {
        SCOPED_TRACE(testserver::profileName(profile));
        srv().presenceListener().setCertProfile(profile);
        // Declared before the socket so that it is destroyed after it: the socket is given this
        // object's address as its delegate.
        TlsOutcome outcome;
        auto socket = OFAsyncSocket::socketWithDelegate(&outcome);
        core::Error error;
        ASSERT_TRUE(socket->connectToHost(testserver::TestServer::presenceHost(),
                                          static_cast<uint16_t>(srv().presencePort()), 5, &error));
        // The disconnect is the last callback of interest. By then the TLS result and the error
        // have been recorded and can be read without further waiting.
        ASSERT_TRUE(runUntil([&] { return outcome.disconnected; }));
        EXPECT_EQ(outcome.secured, false);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, net::kUrlErrorDomain);
        EXPECT_EQ(outcome.error->code, code) << outcome.error->message;
    }
}

TEST_F(StompClientTest, ConnectionFaultsEndTheConnectionBeforeAnyFrame) {
    using testserver::ConnectionFault;
    core::testing::LogExpectations log;
    log.expect("TLS failed: ");
    log.expect("StompService: the connection closed: ");
    for (ConnectionFault fault : {ConnectionFault::Close, ConnectionFault::Reset, ConnectionFault::Plaintext,
                                  ConnectionFault::AlertThenClose, ConnectionFault::LegacyTls}) {
        SCOPED_TRACE(testserver::connectionFaultName(fault));
        m_events = Events{};
        // The fault is armed for one connection only, so each round arms it again, and does so
        // before start() opens the connection it is meant for.
        srv().presenceListener().nextConnections(1).fault(fault);
        start(std::to_string(m_user), m_token);
        ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
        EXPECT_EQ(m_events.connects, 0);
    }
    EXPECT_TRUE(srv().presence().sessions().empty());
}

TEST_F(StompClientTest, ConnectedWithoutSessionLeavesNoSessionId) {
    srv().presence().setFault(testserver::PresenceFault::ConnectedWithoutSession);
    start(std::to_string(m_user), m_token);
    ASSERT_TRUE(runUntil([&] { return m_events.connects == 1; }));
    // A CONNECTED frame without a session still counts as connected. hasSessionId() tells the
    // absence, while sessionId() gives an empty string.
    EXPECT_FALSE(m_client->hasSessionId());
    EXPECT_EQ(m_client->sessionId(), "");
}

// CONNECT carries the login and then the passcode up to the first absent
// one; an empty one is still sent ("login:").
TEST_F(StompClientTest, WrongCredentialsGetAnErrorFrameAndTheConnectionEnds) {
    using Text = std::optional<std::string>;
    // sentHeaders lists the names expected in CONNECT, joined by a space. With login absent the
    // passcode is held back too, so the last case expects an empty string although it has a good
    // token.
    const struct {
        Text login, passcode;
        const char* sentHeaders;
    } cases[] = {
        {std::to_string(m_user), "not-a-token", "login passcode"},
        {std::to_string(m_user + 1), m_token, "login passcode"},  // someone else's id
        {"", "", "login passcode"},                               // empty, sent empty
        {std::to_string(m_user), std::nullopt, "login"},
        {std::nullopt, m_token, ""},  // no login: no headers at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login.value_or("(none)") + "/" + c.passcode.value_or("(none)"));
        m_events = Events{};
        start(c.login, c.passcode);
        ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
        // The refusal comes as an ERROR frame in place of CONNECTED, so the delegate sees one
        // error and one disconnect but no connect.
        ASSERT_EQ(m_events.errors.size(), 1u);
        EXPECT_EQ(m_events.errors[0].first, "Access refused");
        EXPECT_EQ(m_events.connects, 0);
        // Sessions pile up over the cases, so the last one belongs to this round. The list is kept
        // in a local because the reference to the CONNECT frame below points into it.
        const std::vector<testserver::PresenceSession> sessions = srv().presence().sessions();
        ASSERT_FALSE(sessions.empty());
        ASSERT_FALSE(sessions.back().frames.empty());
        const testserver::StompFrameIn& connect = sessions.back().frames.front();
        EXPECT_EQ(connect.command, "CONNECT");
        std::string sent;
        for (const char* name : {"login", "passcode"})
            if (const std::string* value = connect.header(name)) {
                sent += (sent.empty() ? "" : " ") + std::string(name);
                EXPECT_EQ(*value, std::string(name) == "login" ? *c.login : *c.passcode);
            }
        EXPECT_EQ(sent, c.sentHeaders);
    }
}

TEST_F(StompClientTest, SubscribeCarriesItsHeadersAndPushedMessagesAreAckedById) {
    m_events.ackEach = true;
    startSubscribed();
    auto subscribe = serverSaw("SUBSCRIBE");
    EXPECT_EQ(*subscribe->header("destination"), m_queue);
    EXPECT_EQ(*subscribe->header("auto-delete"), "true");
    EXPECT_EQ(*subscribe->header("exclusive"), "true");

    const std::string first = srv().presence().pushUserOnline(m_user, 42, "Bob", true);
    const std::string second = srv().presence().pushPost(m_user, 7, "Bob", "hi\nthere");
    ASSERT_FALSE(first.empty());
    // The messages are waited for first and the ACKs afterwards, because an ACK reaches the server
    // some time after the delegate has been called.
    ASSERT_TRUE(runUntil([&] { return m_events.messages.size() == 2; }));
    EXPECT_EQ(m_events.messages[0].second.at("message-id"), first);
    EXPECT_NE(stompBodyText(m_events.messages[0].first).find("<online>true</online>"), std::string::npos);
    EXPECT_NE(stompBodyText(m_events.messages[1].first).find("<body>hi\nthere</body>"), std::string::npos);
    EXPECT_TRUE(acked(first));
    EXPECT_TRUE(acked(second));
    // Together the two lists show that the ids matched: an ACK with a wrong id would leave its
    // message unacked and turn up among the unknown ones.
    EXPECT_TRUE(srv().presence().unacked().empty());
    EXPECT_TRUE(srv().presence().unknownAcks().empty());
}

TEST_F(StompClientTest, FramesSurviveOneByteRecordsAndLineFeedsAfterEachNul) {
    // Set before connecting, so that the CONNECTED frame is delivered this way as well. Two
    // messages are pushed because the line feed after the first one's NUL lies in front of the
    // second frame, where the client must skip it.
    srv().presence().setDelivery({.oneByteWrites = true, .lfAfterNul = true});
    startSubscribed();
    srv().presence().push(m_user, "<resources><a/></resources>");
    srv().presence().push(m_user, "<resources><b/></resources>");
    ASSERT_TRUE(runUntil([&] { return m_events.messages.size() == 2; }));
    EXPECT_EQ(stompBodyText(m_events.messages[0].first), "<resources><a/></resources>");
    EXPECT_EQ(stompBodyText(m_events.messages[1].first), "<resources><b/></resources>");
}

// A body holding NUL bytes, sent with its content-length, arrives whole as
// one message (not cut at its first NUL, the rest read as another frame).
TEST_F(StompClientTest, AMessageWithContentLengthArrivesWholeWithItsNulBytes) {
    m_events.ackEach = true;
    srv().presence().setDelivery({.oneByteWrites = true, .contentLength = true});
    startSubscribed();
    // The NUL bytes are added as a counted string, since a literal converted to std::string would
    // end at its first NUL. The body is 4 + 2 + 7 = 13 bytes long.
    const std::string body = std::string("<a>1") + std::string(2, '\0') + "two</a>";
    const std::string first = srv().presence().push(m_user, body);
    const std::string second = srv().presence().push(m_user, "<b/>");
    // Waiting for the second ACK alone is enough: the delegate records each message before it
    // acknowledges it, so both are in the list by now.
    ASSERT_TRUE(acked(second));
    ASSERT_EQ(m_events.messages.size(), 2u);
    // Compared without stompBodyText, so the 13 bytes must match exactly, with neither a cut at
    // the NUL nor a byte left over at the end.
    EXPECT_EQ(m_events.messages[0].first, body);
    EXPECT_EQ(m_events.messages[0].second.at("message-id"), first);
    EXPECT_EQ(stompMessageText(m_events.messages[1].first, m_events.messages[1].second), "<b/>");
    EXPECT_TRUE(srv().presence().unacked().empty());
}

// A server that never ends its frame: the client stops reading at its
// maximum and closes the connection instead of buffering without end.
TEST_F(StompClientTest, AFrameWithoutAnEndClosesTheConnectionAtTheMaximum) {
    core::LogCapture log{"Read operation reached set maximum length"};
    srv().presence().setFault(testserver::PresenceFault::EndlessFrameAfterConnected);
    start(std::to_string(m_user), m_token);
    // Allows 60 seconds in place of 10, as the client has to take in data up to its maximum before
    // it gives up.
    ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }, 60));
    // The endless frame follows a proper CONNECTED, so the login itself has succeeded.
    EXPECT_EQ(m_events.connects, 1);
    EXPECT_TRUE(log.contains("Read operation reached set maximum length"));
    // The server notices the closed connection on its own thread, a little after the client has
    // reported the disconnect.
    ASSERT_TRUE(runUntil([&] { return srv().presence().waitSessionsEnded(1, 0ms); }));
    EXPECT_EQ(srv().presence().sessions()[0].ended, "peer gone");
}

TEST_F(StompClientTest, ErrorFramesReachTheDelegate) {
    const testserver::PresenceFault faults[] = {testserver::PresenceFault::ErrorAfterConnect,
                                                testserver::PresenceFault::ErrorAfterSubscribe};
    for (auto fault : faults) {
        m_events = Events{};
        srv().presence().setFault(fault);
        start(std::to_string(m_user), m_token);
        ASSERT_TRUE(runUntil([&] { return m_events.connects == 1; }));
        // The result is left unchecked on purpose: with ErrorAfterConnect the connection may
        // already be ending when this is called.
        m_client->subscribeToDestination(m_queue, {});
        ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
        ASSERT_EQ(m_events.errors.size(), 1u);
    }
    // The last part sends an error to a client that is subscribed and idle, and checks that the
    // message header and the body arrive as separate values.
    m_events = Events{};
    startSubscribed();
    ASSERT_TRUE(srv().presence().sendError(m_user, "Shutting down", "back soon"));
    ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
    ASSERT_EQ(m_events.errors.size(), 1u);
    EXPECT_EQ(m_events.errors[0].first, "Shutting down");
    EXPECT_EQ(stompBodyText(m_events.errors[0].second), "back soon");
}

TEST_F(StompClientTest, ADroppedConnectionIsSeen) {
    startSubscribed();
    core::testing::LogExpectations log;
    // Here the whole reason is expected: a connection that just stops, with no TLS close before
    // it, must be told apart from an orderly end.
    log.expect("StompService: the connection closed: the connection ended without a TLS close");
    srv().presenceListener().dropConnections();
    ASSERT_TRUE(runUntil([&] { return m_events.disconnects == 1; }));
    EXPECT_FALSE(m_client->socket()->isConnected());
}

// Writing on after the server has gone fails the socket (EPIPE): it never
// raises SIGPIPE, which would end the whole process.
TEST_F(StompClientTest, WritesAfterTheServerHasGoneFailWithoutASignal) {
    startSubscribed();
    core::testing::LogExpectations log;
    log.expect("StompService: the connection closed: ");
    srv().presenceListener().dropConnections();
    // One write is not enough, since the system may still accept data for a peer that has gone and
    // report the failure only on a later write. The loop sends 3000 byte ids until the socket is
    // seen closed, and the limit of 200 rounds keeps a failing test to about one second of
    // waiting.
    for (int i = 0; i < 200 && m_client->socket()->isConnected(); ++i) {
        m_client->ack(std::string(3000, 'x'));
        // The condition is never true, so this simply runs the loop for 5 ms and gives the failure
        // time to be reported.
        runUntil([] { return false; }, 0.005);
    }
    EXPECT_FALSE(m_client->socket()->isConnected());
    // However many writes were tried, the delegate hears of the end exactly once.
    EXPECT_EQ(m_events.disconnects, 1);
}

TEST_F(StompClientTest, PipedRequestIsAnsweredByAMessageWithItsIdAndStatus) {
    srv().putFile("media", "note.txt", testserver::Reply::text("piped body"));
    startSubscribed();
    const std::string url = srv().url("media", "note.txt");
    // The client does not fetch the URL itself. The request travels as a frame, the server carries
    // it out, and the answer comes back as a MESSAGE whose X-HTTP-REQUEST repeats the id given
    // here.
    ASSERT_TRUE(m_client->pipeHttpRequest("R-1", "GET", "application/x-www-form-urlencoded", url, ""));
    ASSERT_TRUE(runUntil([&] { return m_events.messages.size() == 1; }));
    const auto& headers = m_events.messages[0].second;
    EXPECT_EQ(headers.at("X-HTTP-REQUEST"), "R-1");
    EXPECT_EQ(headers.at("X-HTTP-STATUS"), "200");
    EXPECT_EQ(stompBodyText(m_events.messages[0].first), "piped body");
    // The server's last logged request shows the other half of the path: it reached the media face
    // and is marked as piped.
    const testserver::LogEntry entry = srv().log().entries().back();
    EXPECT_TRUE(entry.request.piped);
    EXPECT_EQ(entry.face, "media");

    // Without X-HTTP-STATUS, and addressed to an id never sent.
    srv().presence().setPipeFault(testserver::PipeFault::NoStatus);
    m_client->pipeHttpRequest("R-2", "GET", "", url, "");
    ASSERT_TRUE(runUntil([&] { return m_events.messages.size() == 2; }));
    EXPECT_FALSE(m_events.messages[1].second.count("X-HTTP-STATUS"));
    srv().presence().setPipeFault(testserver::PipeFault::UnknownId);
    m_client->pipeHttpRequest("R-3", "GET", "", url, "");
    ASSERT_TRUE(runUntil([&] { return m_events.messages.size() == 3; }));
    // The client passes on an answer whose id it never sent, so matching answers to requests is
    // left to the delegate.
    EXPECT_EQ(m_events.messages[2].second.at("X-HTTP-REQUEST"), "unknown-R-3");
}

// Each frame the client can write, as the server reads it: command, headers
// in the order written, body.
TEST_F(StompClientTest, EachOperationWritesItsCommandHeadersAndBody) {
    startSubscribed();
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The expected headers are a vector of pairs and not a map, so that the comparison covers
    // their order as well.
    struct Case {
        std::function<bool()> call;
        const char* command;
        Headers headers;
        const char* body;
    };
    // The calls are stored as lambdas and run later, in table order. The number given to
    // subscribeToDestination picks the ack mode: 1 writes "client" and 2 writes "auto". In the
    // third case the destination argument wins over the "destination" entry in the map and is
    // written after the other headers. DISCONNECT stands last because the wait below looks for it.
    const Case cases[] = {
        {[&] { return m_client->subscribeToDestination(m_queue, 1); },
         "SUBSCRIBE",
         {{"destination", m_queue}, {"ack", "client"}},
         ""},
        {[&] { return m_client->subscribeToDestination(m_queue, 2); },
         "SUBSCRIBE",
         {{"destination", m_queue}, {"ack", "auto"}},
         ""},
        {[&] {
             return m_client->subscribeToDestination(m_queue, {{"destination", "/queue/other"}, {"x", "y"}});
         },
         "SUBSCRIBE",
         {{"x", "y"}, {"destination", m_queue}},
         ""},
        {[&] { return m_client->begin("T1"); }, "BEGIN", {{"transaction", "T1"}}, ""},
        {[&] { return m_client->commit("T1"); }, "COMMIT", {{"transaction", "T1"}}, ""},
        {[&] { return m_client->abort("T2"); }, "ABORT", {{"transaction", "T2"}}, ""},
        {[&] { return m_client->sendMessage("hello", "/topic/a"); },
         "SEND",
         {{"destination", "/topic/a"}, {"exchange", "amq.topic"}},
         "hello"},
        {[&] { return m_client->pingMcp(); }, "SEND", {{"destination", "mcp"}}, "ping"},
        {[&] { return m_client->unsubscribeFromDestination(m_queue); },
         "UNSUBSCRIBE",
         {{"destination", m_queue}},
         ""},
        {[&] { return m_client->sendFrame("DISCONNECT"); }, "DISCONNECT", {}, ""},
    };
    for (const Case& c : cases) ASSERT_TRUE(c.call()) << c.command;
    // Frames arrive in the order written, so once the last one has been seen the server has read
    // all those before it.
    ASSERT_TRUE(serverSaw("DISCONNECT"));
    const auto sessions = srv().presence().sessions();
    ASSERT_EQ(sessions.size(), 1u);
    const auto& frames = sessions[0].frames;
    // Ten cases and the two frames from startSubscribed make 12. Case i is therefore frame 2 + i:
    // BEGIN, at index 3 in the table, is frame 5.
    ASSERT_EQ(frames.size(), 2 + std::size(cases));  // after CONNECT and the first SUBSCRIBE
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[2 + i].command, cases[i].command);
        EXPECT_EQ(frames[2 + i].headers, cases[i].headers);
        EXPECT_EQ(frames[2 + i].body, cases[i].body);
    }
    EXPECT_TRUE(srv().presence().violations().empty());
}

TEST_F(StompClientTest, FramesThatWouldInjectAreRefusedAndNeverReachTheServer) {
    startSubscribed();
    core::testing::LogExpectations log;
    log.expect("StompService refused a ACK frame: the value of header \"message-id\" holds a line feed");
    log.expect("StompService refused a SEND frame: the body holds a NUL byte");
    log.expect("StompService refused a SEND frame: the value of header \"X-HTTP-REQUEST\" holds a line feed");
    // A line feed ends a header line, so this value would have put a second message-id header into
    // the frame.
    EXPECT_FALSE(m_client->ack("S1-1\nmessage-id:S1-2"));
    // The length is given because the constructor would otherwise stop at the NUL and pass just
    // "a". On the wire a NUL ends the frame, and the rest would be read as the start of another.
    EXPECT_FALSE(m_client->sendMessage(std::string("a\0b", 3), "/topic/x"));
    // The id holds a carriage return, which is refused with the same wording as a line feed.
    EXPECT_FALSE(m_client->pipeHttpRequest("R\r", "GET", "", "https://api.zz.test/", ""));
    // A good frame after the refused ones serves two ends. It shows that a refusal leaves the
    // connection usable, and it marks a point in the stream: any refused frame that had been
    // written would have reached the server before it and would show up in the command list below.
    ASSERT_TRUE(m_client->ack("after"));
    ASSERT_TRUE(serverSaw("ACK"));
    auto sessions = srv().presence().sessions();
    ASSERT_EQ(sessions.size(), 1u);
    std::vector<std::string> commands;
    for (const auto& f : sessions[0].frames) commands.push_back(f.command);
    EXPECT_EQ(commands, (std::vector<std::string>{"CONNECT", "SUBSCRIBE", "ACK"}));
    EXPECT_EQ(*sessions[0].frames[2].header("message-id"), "after");
    EXPECT_TRUE(srv().presence().violations().empty());
}

}  // namespace
}  // namespace presence
