#pragma once
// The local test server: HTTPS on 127.0.0.1 (and plain HTTP on request) with
// a throw-away certificate authority, routing on the Host header to its
// faces (api.zz.test with its alias oauth.zz.test and the service's web
// pages, blob.zz.test, media.zz.test, and store.zz.test and
// affiliate.zz.test, the hosts the pages link to), OAuth-verified endpoints, scripted replies and faults, and
// a request log.
//
//   testserver::TestServer srv;                        // PKI, listeners, threads
//   net::UrlConnection::addTrustedCertificate(srv.caPem());
//   for (auto& name : srv.hostNames()) net::UrlConnection::mapHost(name, srv.port(), "127.0.0.1");
//   srv.on(get("users/@me/activities.xml")).times(1).reply(Reply::status(500));
//   … srv.log().only(post("bootstrap.xml")).oauth.ok …
//
// One request: head (100 Continue when asked); raw body; decoded parameters
// and parts; the log entry; the face (an authority not handed out: 421);
// the OAuth verdict (whenever OAuth parameters came); the newest matching
// rule, else the endpoint with its auth class, else 404 (unexpected); then
// the delivery plan.
//
// Threads: one per listener and one per connection; the test's thread
// scripts and inspects at any time. Options::onEvent runs after each log
// change, outside every lock, on a server thread. stop() (also the
// destructor's) closes the listeners, shuts every connection down, opens
// every gate and joins all threads. Construction throws std::runtime_error
// with a clear message when the PKI or a listener cannot be made.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/testserver/Faults.h"
#include "tools/testserver/Message.h"
#include "tools/testserver/Model.h"
#include "tools/testserver/Pki.h"
#include "tools/testserver/Presence.h"
#include "tools/testserver/RequestLog.h"
#include "tools/testserver/Rules.h"
#include "tools/testserver/Transport.h"

namespace testserver {

class HttpConn;

struct Options {
    Seed seed = seeds::game();
    uint64_t randomSeed = 1;
    bool plainHttp = false;  // also serve plain HTTP with the same routing
    std::optional<std::chrono::seconds> accessTokenLifetime;
    bool strictNonces = false;
    bool allowPlaintext = false;
    // The bootstrap asks the client to connect to presence
    // ("initialize_presence_service"), as the service does for a player who
    // shares an online status; off, the client leaves presence alone.
    bool presenceOnBootstrap = false;
    std::function<int64_t()> wallClock;  // model time, seconds since 1970
    std::function<void()> onEvent;
};

// The face names, each under zz.test.
// sn-api, sn-video and sn-www are the fake social network's REST, video and
// web hosts.
inline constexpr const char* kFaceNames[] = {"api",       "oauth",  "blob",     "media", "store",
                                             "affiliate", "sn-api", "sn-video", "sn-www"};

class TestServer;

// One listener's controls.
class Face {
public:
    int port() const;
    // The certificate new connections get (kept-alive ones keep theirs;
    // dropConnections() ends them).
    void setCertProfile(CertProfile profile);
    CertProfile certProfile() const { return profile_.load(); }
    void dropConnections();
    struct Next {
        Face& face;
        int count;
        void fault(ConnectionFault f) { face.listener_->faultNextConnections(count, f); }
    };
    Next nextConnections(int count) { return Next{*this, count}; }

private:
    friend class TestServer;
    std::unique_ptr<Listener> listener_;
    std::atomic<CertProfile> profile_{CertProfile::Good};
};

class TestServer {
public:
    explicit TestServer(Options options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void stop();

    Face& api() { return https_; }  // the HTTPS listener every face shares
    // The presence face (STOMP over TLS) and its listener's controls.
    PresenceFace& presence() { return *presence_; }
    Face& presenceListener() { return presenceListener_; }
    int presencePort() const { return presenceListener_.port(); }
    static std::string presenceHost() { return "presence.zz.test"; }
    int port() const { return https_.port(); }
    int plainPort() const;  // 0 without Options::plainHttp
    // "api.zz.test", "oauth.zz.test", … to map to 127.0.0.1 on port().
    std::vector<std::string> hostNames() const;
    // "https://api.zz.test:<port>/"
    std::string baseUrl() const;
    // A URL on a face: url("blob", "raw/a.bin") → "https://blob.zz.test:<port>/raw/a.bin".
    std::string url(const std::string& face, const std::string& path) const;
    const std::string& caPem() const { return pki_.caPem(); }
    const Pki& pki() const { return pki_; }

    Rule& on(Match m) { return rules_.add(std::move(m)); }
    RequestLog& log() { return log_; }
    Model& model() { return model_; }
    // Declares that OAuth refusals are part of the test (the fixture fails on
    // undeclared ones).
    void expectAuthFailures() { authFailuresExpected_ = true; }
    bool authFailuresExpected() const { return authFailuresExpected_; }

    // Files for a face (blob, media): answered to GET and HEAD.
    void putFile(const std::string& face, const std::string& path, Reply reply) {
        model_.putFile(face, path, std::move(reply));
    }
    // The service's web pages (the pages face): HTML the api face answers
    // to a GET of `path` ("help.iphone") signed with a live access token,
    // whatever its parameters; unsigned, the OAuth refusal. The store and
    // affiliate hosts answer every GET with a small page naming the link.
    void putPage(const std::string& path, std::string html) {
        model_.putFile("api", path, Reply::raw(std::move(html), "text/html; charset=utf-8"));
    }

    // Writes zaruzudiv_internal_settings.xml (server-url on the API face,
    // presence-host and presence-port on the presence face, the store,
    // affiliate and OAuth-redirect hosts the web pages link to, and
    // fanbaseSettings()) into `dir`. Throws std::runtime_error when it cannot.
    void writeSettingsFile(const std::string& dir) const;
    // The social network's settings as elements of the settings file:
    // fanbase-rest-url, -video-url and -web-url on the sn-* faces, the
    // cookie domain, the callback URL (the API face, whose fbauth/get_session
    // is the session proxy) and the application key.
    std::string fanbaseSettings() const;
    // Writes the authority's certificate as ca.pem into `dir`.
    void writeCaPem(const std::string& dir) const;
    // Writes ports.json ({"https": P, "http": Q, "names": [...]}) into `dir`.
    void writePorts(const std::string& dir) const;

private:
    void serve(Stream& stream, int number, ConnectionFault fault, Transport transport,
               const std::string& listener);
    void servePresence(Stream& stream, int number, ConnectionFault fault);
    // Acts out a connection fault; false when the connection goes on.
    bool actOutFault(Stream& stream, ConnectionFault fault, const std::function<void(std::string)>& ended);
    // Answers one request; false when the connection must end.
    bool handle(HttpConn& conn, Stream& stream, Request request);
    bool wait(std::chrono::milliseconds d);
    // The face an authority names ("api.zz.test:PORT" → "api"); empty when
    // it was not handed out.
    std::string faceOf(const std::string& host, Transport transport) const;
    struct Answer {
        Reply reply;
        Delivery delivery;
        std::optional<Gate> gate;
        std::string rule;
        std::string authProblem;
        bool unexpected = false;
    };
    Answer answer(const Request& request, const std::string& face, const oauth::Verdict& verdict);
    // Decodes, verifies, answers and logs one request (the reply not yet
    // sent); answers the log entry's sequence number.
    int receive(Request request, Answer& a);
    // A request piped over the presence connection: answered like any other.
    Reply answerPiped(Request request);

    Options options_;
    Pki pki_;
    Model model_;
    RuleBook rules_;
    RequestLog log_;
    Face https_;
    Face http_;
    Face presenceListener_;
    std::unique_ptr<PresenceFace> presence_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> authFailuresExpected_{false};
    std::mutex waitMutex_;
    std::condition_variable waitChanged_;
};

}  // namespace testserver
