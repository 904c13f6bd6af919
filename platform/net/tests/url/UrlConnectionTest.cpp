// URL loading against servers on 127.0.0.1: the delegate's calls and their
// order, methods, headers and bodies, redirects followed and refused,
// failures (refused connection, time-out, redirect loops, invalid URLs, the
// cache-only policy, a host out of reach on a machine without a network), body caps (decoded bytes counted),
// cancelling, ownership of the delegate, overlapping requests, and HTTPS (verification: untrusted
// certificate, added anchor, wrong host name; no redirect to http).
//
// Sections: the recorder and the fixture · delivery · methods, headers and bodies · redirects · failures ·
//     body caps · cancelling · ownership of the delegate · overlapping requests · requests with a completion
//     · HTTPS
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/testing/GzipBody.h"
#include "platform/net/testing/LocalHttpServer.h"
#include "platform/net/testing/NetworkNamespace.h"

using net::UrlConnection;
using net::UrlRequest;
using net::UrlResponse;

namespace {

// Counts the Recorders in existence: the constructor adds one and the destructor takes one away.
// The ownership test reads it before, during and after a load, so a recorder kept alive by an
// earlier test in the same process would make its first check fail. Being atomic, the count holds
// whichever thread drops the last reference.
std::atomic<int> gDelegatesAlive{0};

// --- the recorder and the fixture --------------------------------------------

class Recorder : public core::Object, public net::UrlConnectionDelegate {
public:
    // The way to get a Recorder: constructor and destructor are protected, so one can't sit on the
    // stack or be deleted directly, and its life is ruled by references to it.
    static core::Ref<Recorder> make() { return core::Ref<Recorder>(new Recorder); }

    // The answer comes from followRedirects, which a test sets before the loop runs. The logged
    // method is that of the next request, not of the one redirected, so a POST answered with 302
    // shows up as "redirect 302 GET ...".
    bool connectionShouldFollowRedirect(UrlConnection*, const UrlRequest& next,
                                        const UrlResponse& r) override {
        events.push_back("redirect " + std::to_string(r.statusCode) + " " + next.method + " " + next.url);
        return followRedirects;
    }
    void connectionDidReceiveResponse(UrlConnection* c, const UrlResponse& r) override {
        // With &= one call on the wrong thread leaves the flag false for the rest of the
        // recorder's life, whatever later calls find.
        onLoopThread &= core::RunLoop::isMainThread();
        events.push_back("response " + std::to_string(r.statusCode));
        // Kept as a copy, so tests can look up headers and the address after the load has ended.
        response = r;
        // The event is logged before cancelling, so a recorder that cancels here ends with exactly
        // "response 200" as long as nothing follows.
        if (cancelOnResponse) c->cancel();
    }
    void connectionDidReceiveData(UrlConnection*, std::string_view data) override {
        // Pieces that follow one another are logged as a single "data". How a body is split
        // depends on the network: the 3 MiB of /big may come in many pieces, and the expected
        // event lists must not depend on their number.
        if (events.empty() || events.back() != "data") events.push_back("data");
        body.append(data);
    }
    void connectionDidFinishLoading(UrlConnection*) override {
        onLoopThread &= core::RunLoop::isMainThread();
        events.push_back("finish");
        // Ends the wait in runUntilDone. A cancelled connection reaches neither this call nor the
        // failure one, so tests that cancel wait on isLoading() instead.
        done = true;
    }
    // The other way a load ends. The code goes into the event list as text, for instance "fail
    // -1103", while domain and message stay readable in the copy of the error.
    void connectionDidFailWithError(UrlConnection*, const core::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
        error = e;
        done = true;
    }

    std::vector<std::string> events;
    UrlResponse response;
    std::string body;
    core::Error error;
    bool done = false;
    bool followRedirects = true;
    bool cancelOnResponse = false;
    // Starts true because the call-backs can only clear it. It is also true when no call came at
    // all, so it means something only together with a check of the events.
    bool onLoopThread = true;

protected:
    Recorder() { ++gDelegatesAlive; }
    ~Recorder() override { --gDelegatesAlive; }
};

// Gives each test a server of its own with the routes below and a hit counter that starts at zero,
// since gtest builds a new fixture object per test. The client side runs on the test's thread
// through the main run loop, while the handlers run on the server's threads; what both touch, such
// as helloHits, has to be atomic.
class UrlConnectionTest : public ::testing::Test {
protected:
    // The routes are registered first and the server is started last, so no request can arrive
    // while the route table is still being filled.
    void SetUp() override {
        core::RunLoop::initMain();
        server->Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            // Lets a test prove that a request did not go out: the delegate's events show what the
            // client reported, this shows what reached the server.
            ++helloHits;
            res.set_header("X-Test", "yes");
            res.set_content("hello", "text/plain");
        });
        // Sends the request back to the client: the body as it came, and the method and two
        // request headers under response headers of their own, so that a test can check what
        // arrived on the wire.
        server->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Method", req.method);
            res.set_header("X-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Custom", req.get_header_value("X-Custom"));
            res.set_content(req.body, "application/octet-stream");
        });
        // Same path as the POST route but another answer. A redirected POST that turned into a GET
        // lands here, and "got" in place of the posted body gives it away.
        server->Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Method", req.method);
            res.set_content("got", "text/plain");
        });
        server->Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/hello");
            // The redirect has a body of its own so that a test can tell the two outcomes apart:
            // "hello" when it was followed, "moved" when it was refused and this reply became the
            // final one.
            res.set_content("moved", "text/plain");
        });
        server->Post("/redirect-post", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "echo");  // relative to the request's address
        });
        // Points at itself, so the client's own limit on redirects is what ends the load.
        server->Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/loop");
        });
        server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Far longer than the 0.3 s time-out the failure test sets for this route, so the
            // client gives up before the reply starts.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 3 << 20 is 3145728 bytes: three times the 1 << 20 cap used in the body cap test, yet
            // within the default cap, since the overlapping test receives it whole without setting
            // one.
            res.set_content(std::string(3 << 20, 'b'), "application/octet-stream");
        });
        server->Get("/gzip-bomb", [](const httplib::Request&, httplib::Response& res) {
            // Static, so the body is compressed on the first request and reused by later ones. It
            // is small on the wire and decodes to twice the default cap, which separates counting
            // decoded bytes from counting received ones.
            static const std::string body = gzippedZeros(net::kUrlDefaultMaxBodyBytes * 2);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(body, "application/octet-stream");
        });
        // One byte every 5 ms, 2000 bytes at most (10 s).
        server->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // Not a text type: the server would compress it, holding bytes back.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // The provider is called again and again with the
                                                 // number of bytes written so far as offset. At 2000
                                                 // done() closes the chunked body; until then a call
                                                 // adds one byte, and returning true keeps the
                                                 // transfer going.
                                                 if (offset >= 2000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                                 return sink.write("x", 1);
                                             });
        });
        server->Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server.start();
    }
    // Host mappings and trusted certificates are set through static functions and would otherwise
    // reach into later tests. gtest calls this even when an assertion ended the test body early.
    void TearDown() override { UrlConnection::resetTestHooks(); }

    // Runs the main loop until the recorder is done (or 20 s pass).
    static void runUntilDone(Recorder* r) {
        // The result of runUntil is not passed on: after 20 s the wait gives up, and the test
        // notices through the events or body it then checks, rather than by hanging.
        core::RunLoop::main()->runUntil([r] { return r->done; }, 20);
    }

    LocalHttpServer server;
    std::atomic<int> helloHits{0};
};

// --- delivery ----------------------------------------------------------------

TEST_F(UrlConnectionTest, GetDeliversResponseDataAndFinishInOrderOnTheLoop) {
    auto r = Recorder::make();
    UrlRequest request;
    request.url = server.url("/hello");
    // Starting a load only sets it up. The connection counts as loading at once, but the delegate
    // hears of it when the main loop runs, which gives the caller time to store the returned
    // reference.
    auto c = UrlConnection::connectionWithRequest(request, r.get());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isLoading());
    EXPECT_TRUE(r->events.empty());  // nothing is called from inside the start
    runUntilDone(r.get());
    EXPECT_EQ(r->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(r->body, "hello");
    EXPECT_TRUE(r->onLoopThread);
    // The server sends "X-Test"; asking for it in lower and then in upper case shows that the
    // lookup ignores case. The null check guards the dereference on the next line.
    ASSERT_NE(r->response.valueForHTTPHeaderField("x-test"), nullptr);
    EXPECT_EQ(*r->response.valueForHTTPHeaderField("X-TEST"), "yes");
    EXPECT_EQ(r->response.url, server.url("/hello"));
    EXPECT_FALSE(c->isLoading());
}

TEST(UrlResponse, ExpectedContentLength) {
    // A length of 0 is a real answer and differs from -1, which stands for unknown. The whole text
    // has to be a number that is not negative: "12x" gives -1, not 12.
    const std::pair<const char*, int64_t> cases[] = {{"12", 12}, {"0", 0}, {"", -1}, {"-3", -1}, {"12x", -1}};
    for (const auto& [text, length] : cases) {
        UrlResponse r;
        r.headers = {{"content-length", text}};
        EXPECT_EQ(r.expectedContentLength(), length) << text;
    }
    // A response with no headers at all is also of unknown length.
    EXPECT_EQ(UrlResponse{}.expectedContentLength(), -1);
}

// --- methods, headers and bodies ---------------------------------------------

TEST_F(UrlConnectionTest, PostSendsMethodHeadersAndBody) {
    auto r = Recorder::make();
    UrlRequest request;
    request.url = server.url("/echo");
    request.method = "POST";
    // The explicit length is needed because the text contains a NUL, where a plain C string would
    // end. Nine bytes are the eight written ones, with 0x00 and 0xff last, plus the literal's own
    // terminator, so the body sent ends in 00 ff 00.
    request.body = std::string("a=1&b=\0\xff", 9);
    // setValue takes the value first and the header's name second.
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.setValue("first", "X-Custom");
    request.setValue("second", "x-custom");  // replaces, whatever the case
    ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
    runUntilDone(r.get());
    // Compares the full byte strings, so a body cut at its first NUL or changed by a text
    // conversion would fail here.
    EXPECT_EQ(r->body, request.body);
    EXPECT_EQ(*r->response.valueForHTTPHeaderField("X-Method"), "POST");
    EXPECT_EQ(*r->response.valueForHTTPHeaderField("X-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(*r->response.valueForHTTPHeaderField("X-Custom"), "second");
}

// --- redirects ---------------------------------------------------------------

TEST_F(UrlConnectionTest, RedirectsAreAskedAboutThenFollowedOrRefused) {
    auto follow = Recorder::make();
    UrlRequest request;
    request.url = server.url("/redirect");
    // The connection is kept this time to compare its two requests afterwards: the current one
    // moves along with the redirect, the original one stays as it was made.
    auto c = UrlConnection::connectionWithRequest(request, follow.get());
    runUntilDone(follow.get());
    EXPECT_EQ(follow->events, (std::vector<std::string>{"redirect 302 GET " + server.url("/hello"),
                                                        "response 200", "data", "finish"}));
    EXPECT_EQ(follow->body, "hello");  // the redirect's own body is dropped
    EXPECT_EQ(c->currentRequest().url, server.url("/hello"));
    EXPECT_EQ(c->originalRequest().url, server.url("/redirect"));
    // One hit from the followed redirect. The same count is expected after the refused one below,
    // which shows that a refusal sends no second request.
    EXPECT_EQ(helloHits, 1);

    // Refused: the redirect response is the response, nothing else is asked for.
    auto refuse = Recorder::make();
    refuse->followRedirects = false;
    // The returned reference is dropped at once and the load still runs to its end, so a caller
    // who needs neither cancel() nor the requests doesn't have to hold the connection.
    UrlConnection::connectionWithRequest(request, refuse.get());
    runUntilDone(refuse.get());
    EXPECT_EQ(refuse->events, (std::vector<std::string>{"redirect 302 GET " + server.url("/hello"),
                                                        "response 302", "data", "finish"}));
    EXPECT_EQ(refuse->body, "moved");
    EXPECT_EQ(helloHits, 1);

    // A redirected POST (302) continues as a GET, resolved against the old address.
    auto post = Recorder::make();
    UrlRequest p;
    p.url = server.url("/redirect-post");
    p.method = "POST";
    p.body = "x=1";
    UrlConnection::connectionWithRequest(p, post.get());
    runUntilDone(post.get());
    // The location "echo" replaces the last part of /redirect-post, giving /echo. The method in
    // the event is already GET, before the second request goes out.
    EXPECT_EQ(post->events.front(), "redirect 302 GET " + server.url("/echo"));
    EXPECT_EQ(*post->response.valueForHTTPHeaderField("X-Method"), "GET");
    EXPECT_EQ(post->body, "got");
}

// Credentials go on to the same origin only: a redirect to another port or
// another host name drops Authorization, Proxy-Authorization and Cookie,
// and keeps the other headers.
TEST_F(UrlConnectionTest, ARedirectToAnotherOriginGoesOnWithoutTheCredentials) {
    // Joins the four headers with bars, and a missing one leaves its place empty. "|||kept"
    // therefore means that the three credentials are gone and X-Custom came through.
    auto echoCredentials = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Authorization") + "|" +
                            req.get_header_value("Proxy-Authorization") + "|" +
                            req.get_header_value("Cookie") + "|" + req.get_header_value("X-Custom"),
                        "text/plain");
    };
    // The second server differs from the first in its port alone, which is enough to make it
    // another origin.
    LocalHttpServer away;
    away->Get("/who", echoCredentials);
    away.start();
    LocalHttpServer home;
    home->Get("/who", echoCredentials);
    // The target is taken from the query, so one route serves the three cases. A 307 keeps the
    // method, and these are plain GETs anyway.
    home->Get("/go", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", req.get_param_value("to"));
    });
    home.start();
    // Leads the made-up name to the home server on the home server's port. In that case the host
    // name is the one thing that differs from the first origin, although the same server answers.
    UrlConnection::mapHost("elsewhere.test", home.port(), "127.0.0.1");
    auto escaped = [](const std::string& url) {
        std::string out;
        for (char c : url) out += c == ':' ? "%3A" : c == '/' ? "%2F" : std::string(1, c);
        return out;
    };
    const struct {
        const char* what;
        std::string target;
        std::string seen;
    } cases[] = {
        {"the same origin", home.url("/who"), "Basic c2VjcmV0|Basic cHJveHk=|session=1|kept"},
        {"another port", away.url("/who"), "|||kept"},
        {"another host name", "http://elsewhere.test:" + std::to_string(home.port()) + "/who", "|||kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Recorder::make();
        UrlRequest request;
        request.url = home.url("/go?to=" + escaped(c.target));
        // The Cookie header is set by hand below; with cookie handling off, what the server sees
        // under that name comes from the request itself.
        request.handleCookies = false;
        request.setValue("Basic c2VjcmV0", "Authorization");
        request.setValue("Basic cHJveHk=", "Proxy-Authorization");
        request.setValue("session=1", "Cookie");
        request.setValue("kept", "X-Custom");
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        runUntilDone(r.get());
        EXPECT_EQ(r->events.back(), "finish");
        // The body comes from the last server reached, so it shows what was sent after the
        // redirect, not on the first request.
        EXPECT_EQ(r->body, c.seen);
    }
}

// A header name or value with CR, LF or NUL would put lines of its own on
// the wire: the request fails after the call and nothing is sent.
TEST_F(UrlConnectionTest, AHeaderWithALineBreakOrNulIsRefusedBeforeAnythingIsSent) {
    using namespace std::string_literals;
    // The entries with a NUL need the s suffix: "a\0b"s is a string of three bytes, while the bare
    // literal would stop after "a". Together the cases put the line breaks and the NUL into values
    // as well as names, with CR and LF also tried singly.
    const std::pair<std::string, std::string> cases[] = {
        {"X-Custom", "1\r\nX-Evil: yes"},
        {"X-Custom", "1\nX-Evil: yes"},
        {"X-Custom", "1\rX"},
        {"X-Custom", "a\0b"s},
        {"X-Evil: yes\r\nX-Custom", "1"},
        {"X-\0Custom"s, "1"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name + "=" + value);
        auto r = Recorder::make();
        UrlRequest request;
        request.url = server.url("/hello");
        // Puts the pair into the list directly, without going through setValue, so the connection
        // meets the name and value byte for byte as listed.
        request.headers.emplace_back(name, value);
        // A bad header still gives a connection, unlike a bad address, which gives none. The error
        // comes later through the delegate, once the loop runs.
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        EXPECT_TRUE(r->events.empty());
        runUntilDone(r.get());
        EXPECT_EQ(r->events,
                  (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorInvalidHeader)}));
        EXPECT_NE(r->error.message.find("nothing was sent"), std::string::npos) << r->error.message;
    }
    // Checked after the six cases together: a single request that got out would be counted.
    EXPECT_EQ(helloHits, 0);
}

// A request the gate refuses is never sent: it fails after the call as a
// cancelled one; the gate sees each request as made, and one it lets
// through is sent; without the gate every request is.
TEST_F(UrlConnectionTest, ARequestTheGateRefusesIsNeverSent) {
    // The gate is shared by the process and its function refers to a local variable of this test,
    // so it must be taken away however the test ends. An empty function means no gate.
    struct GateRemoved {  // also when an assertion ends the test early
        ~GateRemoved() { UrlConnection::setRequestGate({}); }
    } removedAtTheEnd;
    std::vector<std::string> asked;
    // Returning false refuses the request. The address is noted before the decision, so refused
    // requests appear in the list as well.
    UrlConnection::setRequestGate([&](const UrlRequest& request) {
        asked.push_back(request.method + " " + request.url);
        return request.url.find("remove") == std::string::npos;
    });
    const auto load = [&](const std::string& url) {
        auto r = Recorder::make();
        UrlRequest request;
        request.url = url;
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this lambda
        // has to return the recorder.
        EXPECT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        EXPECT_TRUE(r->events.empty());
        runUntilDone(r.get());
        return r;
    };
    const std::string removal = server.url("/hello?remove=1"), plain = server.url("/hello");
    const auto refused = load(removal);
    EXPECT_EQ(refused->events, (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorCancelled)}));
    EXPECT_NE(refused->error.message.find("refused before it was sent"), std::string::npos)
        << refused->error.message;
    EXPECT_EQ(helloHits, 0);
    EXPECT_NE(load(plain)->events.back(), "fail " + std::to_string(net::kUrlErrorCancelled));
    EXPECT_EQ(helloHits, 1);
    // Exactly one question per request made so far, in order, the refused one included.
    EXPECT_EQ(asked, (std::vector<std::string>{"GET " + removal, "GET " + plain}));
    UrlConnection::setRequestGate({});
    // The same address that was refused above now goes through, so the refusal came from the gate
    // and not from the address.
    load(removal);
    EXPECT_EQ(helloHits, 2);
}

// --- failures ----------------------------------------------------------------

// The idle time-out restarts with every byte; the total one does not: a
// reply that trickles in fails once the total time has passed (on the run
// loop's clock), the request's own or, when it sets none, the default one.
TEST_F(UrlConnectionTest, ATotalTimeOutEndsAReplyThatKeepsTrickling) {
    const struct {
        const char* what;
        std::optional<double> total;  // none: the request leaves the default
    } cases[] = {{"set by the request", 30.0}, {"the default", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The time-outs are measured on this clock, which the test moves by hand, so even the
        // default total passes without waiting for it in real time. A new clock is made for each
        // case.
        core::ManualClock clock(1000);
        auto r = Recorder::make();
        UrlRequest request;
        request.url = server.url("/trickle");
        request.timeoutInterval = 10;
        if (c.total) request.totalTimeout = *c.total;
        const double total = c.total.value_or(net::kUrlDefaultTotalTimeout);
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        // Waits until at least one more byte has arrived, which is what restarts the idle
        // time-out. It also returns when the load has ended, so an early failure shows in the
        // checks below instead of using up the 20 s.
        auto nextByte = [&] {
            const size_t before = r->body.size();
            return core::RunLoop::main()->runUntil([&] { return r->done || r->body.size() > before; }, 20);
        };
        double elapsed = 0;
        // Moves in steps of 9.5 s, just under the idle limit of 10, and stops while the total is
        // not yet reached. With a total of 30 that makes three steps, to 28.5, since a fourth
        // would land on 38.
        while (elapsed + 9.5 < total) {
            ASSERT_TRUE(nextByte());
            clock.advance(9.5);  // under the idle time-out since the last byte
            elapsed += 9.5;
        }
        // One more byte after the last step restarts the idle time-out. The final move is at most
        // 9.5 s, 1.5 s in the example, so it can't trip the idle limit, and the failure must come
        // from the total.
        ASSERT_TRUE(nextByte());
        EXPECT_FALSE(r->done) << elapsed << " s in, bytes still arriving";
        clock.advance(total - elapsed);
        runUntilDone(r.get());
        EXPECT_EQ(r->events.back(), "fail " + std::to_string(net::kUrlErrorTimedOut));
        // The full reply has 2000 bytes; fewer means the load was cut off and did not simply come
        // to its end.
        EXPECT_LT(r->body.size(), 2000u);
    }
}

TEST_F(UrlConnectionTest, Failures) {
    // A port with nobody listening: bind one, then close it.
    int closedPort = 0;
    {
        // The address is bound with port 0, so the system picks a free port, and getsockname reads
        // back which one. The socket never listens and is closed again, so a connection to that
        // port is refused.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        closedPort = ntohs(addr.sin_port);
        close(fd);
    }
    struct Case {
        std::string url;
        double timeout;
        int code;
    };
    // Each case meets one limit well before the others: the loop has 10 s but runs out of
    // redirects, and the slow reply needs 1.5 s but gets 0.3 s.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", 10, net::kUrlErrorCannotConnectToHost},
        {server.url("/loop"), 10, net::kUrlErrorTooManyRedirects},
        {server.url("/slow"), 0.3, net::kUrlErrorTimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Recorder::make();
        UrlRequest request;
        request.url = c.url;
        request.timeoutInterval = c.timeout;
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        runUntilDone(r.get());
        ASSERT_FALSE(r->events.empty());
        // Looks at the last event and not the whole list, because a load such as the loop can
        // report redirects before it fails.
        EXPECT_EQ(r->events.back(), "fail " + std::to_string(c.code));
        EXPECT_EQ(r->error.domain, net::kUrlErrorDomain);
        EXPECT_FALSE(r->error.message.empty());
        EXPECT_TRUE(r->body.empty());
    }

    // An HTTP error status is a response like any other (callers judge it).
    auto r = Recorder::make();
    UrlRequest request;
    request.url = server.url("/error");
    UrlConnection::connectionWithRequest(request, r.get());
    runUntilDone(r.get());
    EXPECT_EQ(r->events, (std::vector<std::string>{"response 500", "data", "finish"}));
}

// In a network namespace of its own the process has no network: no
// interface up, no route. A host it cannot reach is then "not connected"
// (-1009), by name (the name cannot be resolved) or by address (no route to
// it); a loopback address is always within reach, so its closed port stays
// a server that is down (-1004).
TEST(UrlConnectionWithoutNetwork, AnUnreachedHostIsNotConnectedUnlessItIsLocal) {
    // Has to come before the namespace is entered: that takes the network away from the process,
    // and other tests running in it would lose theirs too.
    VT_RUN_ALONE();
    if (net::testing::enterOwnNetworkNamespace() != 0)
        GTEST_SKIP() << "network namespaces are not allowed here";
    // This test has no fixture, so it sets up the main loop itself and waits on it directly
    // further down.
    core::RunLoop::initMain();
    const struct {
        const char* url;
        int code;
    } cases[] = {
        {"http://name.zz.test/", net::kUrlErrorNotConnectedToInternet},
        {"http://10.99.0.7:8080/", net::kUrlErrorNotConnectedToInternet},
        {"http://127.0.0.1:9/", net::kUrlErrorCannotConnectToHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Recorder::make();
        UrlRequest request;
        request.url = c.url;
        request.timeoutInterval = 10;
        // Having no network doesn't stop a connection from being made; the failure reaches the
        // delegate through the loop.
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        core::RunLoop::main()->runUntil([&] { return r->done; }, 20);
        ASSERT_FALSE(r->events.empty());
        EXPECT_EQ(r->events.back(), "fail " + std::to_string(c.code)) << r->error.message;
        EXPECT_EQ(r->error.domain, net::kUrlErrorDomain);
    }
}

TEST_F(UrlConnectionTest, InvalidAddressesStartNothing) {
    // One recorder serves the five addresses, so the check after the loop covers them together:
    // not one of them called the delegate.
    auto r = Recorder::make();
    // Covers an empty address, text without a scheme, two schemes that are not HTTP, and http
    // without a host. For these the call returns null, and that is the only sign the caller gets.
    for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://"}) {
        UrlRequest request;
        request.url = url;
        EXPECT_FALSE(UrlConnection::connectionWithRequest(request, r.get())) << url;
    }
    EXPECT_TRUE(r->events.empty());
}

TEST_F(UrlConnectionTest, CacheOnlyPolicyFailsAfterTheCall) {
    auto r = Recorder::make();
    UrlRequest request;
    request.url = server.url("/hello");
    // Allows an answer from a cache and forbids loading. The load fails as unavailable, and the
    // server's counter confirms that it was not asked.
    request.cachePolicy = net::CachePolicy::ReturnCacheDataDontLoad;
    ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
    EXPECT_TRUE(r->events.empty());
    runUntilDone(r.get());
    EXPECT_EQ(r->events,
              (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorResourceUnavailable)}));
    EXPECT_EQ(helloHits, 0);
}

// --- body caps -----------------------------------------------------------------

// The cap counts decoded bytes: a small compressed body that decodes past it
// is cancelled, and so is a plain one; a body of exactly the cap is whole.
TEST_F(UrlConnectionTest, BodiesPastTheCapAreCancelled) {
    struct Case {
        const char* path;
        // The largest decoded size still delivered. /hello has five bytes and a cap of five, so
        // reaching the cap is allowed and only the byte after it ends the load.
        size_t cap;
        const char* last;
    } cases[] = {
        {"/gzip-bomb", net::kUrlDefaultMaxBodyBytes, "fail -1103"},
        {"/gzip-bomb", 1 << 20, "fail -1103"},
        {"/big", 1 << 20, "fail -1103"},
        {"/hello", 5, "finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.cap));
        auto r = Recorder::make();
        UrlRequest request;
        request.url = server.url(c.path);
        request.maxBodyBytes = c.cap;
        UrlConnection::connectionWithRequest(request, r.get());
        runUntilDone(r.get());
        ASSERT_FALSE(r->events.empty());
        // The cap applies to the body, so the response is reported first even when the load is
        // cancelled later.
        EXPECT_EQ(r->events.front(), "response 200");
        EXPECT_EQ(r->events.back(), c.last);
        // What was handed over before the cancellation stays within the cap too: the delegate does
        // not get the piece that would go past it.
        EXPECT_LE(r->body.size(), c.cap);
        if (r->events.back() != "finish") {
            // The message names the cap in digits, for instance 1048576 for 1 << 20.
            EXPECT_NE(r->error.message.find(std::to_string(c.cap)), std::string::npos) << r->error.message;
        }
    }
}

// --- cancelling --------------------------------------------------------------

TEST_F(UrlConnectionTest, CancelStopsEveryLaterCall) {
    // Cancelled from inside the response call-back: no data, no finish.
    auto r = Recorder::make();
    r->cancelOnResponse = true;
    UrlRequest request;
    request.url = server.url("/big");
    auto c = UrlConnection::connectionWithRequest(request, r.get());
    // Waits on the connection because a cancelled load calls neither finish nor fail, and the
    // recorder's done flag would stay false.
    core::RunLoop::main()->runUntil([&] { return !c->isLoading(); }, 20);
    EXPECT_EQ(UrlConnection::loadingOnThisThread(), 0u);
    // Bytes still on their way are dropped with the transfer: another
    // request after it completes with nothing reaching the first delegate.
    auto after = Recorder::make();
    UrlRequest hello;
    hello.url = server.url("/hello");
    UrlConnection::connectionWithRequest(hello, after.get());
    runUntilDone(after.get());
    // Checked after the second load, since the loop has then run long enough for stray data of the
    // first one to show up.
    EXPECT_EQ(r->events, (std::vector<std::string>{"response 200"}));

    // Cancelled before the loop ever ran: nothing at all.
    auto quiet = Recorder::make();
    // The loop does not run between this start and the cancel, so the delegate has not been called
    // yet. The count of loads on this thread still goes up to one at the start and falls back at
    // the cancel.
    auto c2 = UrlConnection::connectionWithRequest(request, quiet.get());
    EXPECT_EQ(UrlConnection::loadingOnThisThread(), 1u);
    c2->cancel();
    c2->cancel();  // harmless
    EXPECT_EQ(UrlConnection::loadingOnThisThread(), 0u) << "nothing is left to call the delegate";
    EXPECT_TRUE(quiet->events.empty());
}

// --- ownership of the delegate -----------------------------------------------

TEST_F(UrlConnectionTest, TheDelegateObjectIsKeptUntilTheEnd) {
    // A starting point of zero is what lets the later counts of one and zero speak of this test's
    // recorder alone.
    ASSERT_EQ(gDelegatesAlive, 0);
    bool finished = false;
    {
        Recorder* raw;
        // Declared outside the inner block, so the connection outlives the test's own reference to
        // the recorder.
        core::Ref<UrlConnection> c;
        {
            auto r = Recorder::make();
            raw = r.get();
            UrlRequest request;
            request.url = server.url("/hello");
            c = UrlConnection::connectionWithRequest(request, r.get());
        }
        EXPECT_EQ(gDelegatesAlive, 1);  // the caller let go; the connection holds it
        core::RunLoop::main()->runUntil([&] { return !c->isLoading(); }, 20);
        finished = !c->isLoading();
        (void)raw;
    }
    EXPECT_TRUE(finished);
    // By now the load has ended and the test's reference to the connection is gone as well, so a
    // recorder still counted here would have leaked.
    EXPECT_EQ(gDelegatesAlive, 0);  // released once done
}

// --- overlapping requests ----------------------------------------------------

TEST_F(UrlConnectionTest, OverlappingRequestsKeepTheirOwnData) {
    std::vector<core::Ref<Recorder>> recorders;
    const char* paths[] = {"/hello", "/big", "/error", "/hello"};
    // The four loads are started before the loop runs, so they are under way together. They differ
    // in size and status, and /hello is asked for twice to show that equal addresses are kept
    // apart too.
    for (const char* path : paths) {
        auto r = Recorder::make();
        UrlRequest request;
        request.url = server.url(path);
        ASSERT_TRUE(UrlConnection::connectionWithRequest(request, r.get()));
        recorders.push_back(r);
    }
    core::RunLoop::main()->runUntil(
        [&] {
            // The wait ends when the last recorder is done, in whatever order the loads finish.
            for (auto& r : recorders)
                if (!r->done) return false;
            return true;
        },
        20);
    EXPECT_EQ(recorders[0]->body, "hello");
    EXPECT_EQ(recorders[1]->body, std::string(3 << 20, 'b'));
    EXPECT_EQ(recorders[2]->body, "broken");
    EXPECT_EQ(recorders[3]->body, "hello");
}

// --- requests with a completion ----------------------------------------------

TEST_F(UrlConnectionTest, AsynchronousRequestWithCompletion) {
    bool called = false;
    UrlRequest request;
    request.url = server.url("/hello");
    auto c = UrlConnection::sendAsynchronousRequest(
        request, [&](const UrlResponse* response, std::string body, const core::Error* error) {
            // Set before the checks: if the assertion below fails it returns from this lambda, and
            // the wait outside still ends. The lambda holds the flag by reference, so the test
            // must not return while the load could still call it.
            called = true;
            // On success the response is there and the error is null. The pointer has to be
            // checked before it is read.
            ASSERT_NE(response, nullptr);
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(response->statusCode, 200);
            EXPECT_EQ(body, "hello");
        });
    ASSERT_TRUE(c);
    core::RunLoop::main()->runUntil([&] { return called; }, 20);
    EXPECT_TRUE(called);
}

// --- HTTPS -----------------------------------------------------------------

struct SelfSignedCertificate {
    // Builds a key and a certificate that vouches for itself under dnsName. The tests hand cert
    // and key to a server and pem to the client as a trusted anchor, so one object plays both
    // sides.
    explicit SelfSignedCertificate(const char* dnsName) {
        // The generator takes the curve name as a char* it only reads.
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", const_cast<char*>("P-256"));
        cert = X509_new();
        // Versions count from zero here, so 2 means X.509 version 3, the one that allows the
        // extensions added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago to an hour from now, in seconds relative to the present, so the
        // certificate is neither too new nor expired while a test runs.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(dnsName),
                                   -1, -1, 0);
        // Issuer and subject are the same name, which makes the certificate self-signed. The name
        // belongs to the certificate and must not be freed here.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The certificate is given as both issuer and subject, in line with its being self-signed.
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        std::string san = std::string("DNS:") + dnsName;
        // The alternative name is what the host name is checked against, and CA:TRUE lets the
        // certificate stand as its own anchor. The first value points into san, which therefore
        // has to live until the loop ends.
        for (auto [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, san.c_str()},
                                  {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // The certificate takes a copy of the extension, so the original is freed right after.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes after every field and extension is set, because the signature covers them;
        // a change made later would make it invalid.
        X509_sign(cert, key, EVP_sha256());
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data;
        // data points into the BIO's own buffer and has no terminator, so the text is copied by
        // length before the BIO is freed.
        long n = BIO_get_mem_data(bio, &data);
        pem.assign(data, static_cast<size_t>(n));
        BIO_free(bio);
    }
    // The object owns both the certificate and the key. The tests declare it ahead of the server
    // that uses them, so it is destroyed after that server.
    ~SelfSignedCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key;
    X509* cert;
    std::string pem;
};

TEST(UrlConnectionTls, VerificationStaysOnAndAnAddedAnchorIsTrustedForItsNameOnly) {
    core::RunLoop::initMain();
    SelfSignedCertificate certificate("score.test");
    LocalHttpServer server(certificate.cert, certificate.key);
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    server.start();
    UrlConnection::mapHost("score.test", server.port(), "127.0.0.1");

    auto load = [&](const std::string& url) {
        auto r = Recorder::make();
        UrlRequest request;
        request.url = url;
        UrlConnection::connectionWithRequest(request, r.get());
        core::RunLoop::main()->runUntil([&] { return r->done; }, 20);
        return r;
    };
    // Unknown certificate: refused.
    auto untrusted = load(server.url("/hello", "score.test"));
    EXPECT_EQ(untrusted->events,
              (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorServerCertificateUntrusted)}));

    UrlConnection::addTrustedCertificate(certificate.pem);
    auto trusted = load(server.url("/hello", "score.test"));
    EXPECT_EQ(trusted->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(trusted->body, "secure");

    // The same server under another name: the name check still refuses it.
    auto wrongName = load(server.url("/hello", "127.0.0.1"));
    EXPECT_EQ(wrongName->events,
              (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorServerCertificateUntrusted)}));
    // There is no fixture here to do it: without this call the mapping and the anchor would stay
    // in force for later tests in the process.
    UrlConnection::resetTestHooks();
}

// An https request is never redirected to http: it fails without asking the
// delegate or loading the plain address; https to https is followed.
TEST(UrlConnectionTls, NoRedirectFromHttpsToHttp) {
    core::RunLoop::initMain();
    SelfSignedCertificate certificate("score.test");
    LocalHttpServer plain;
    std::atomic<int> plainHits{0};
    plain->Get("/hello", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    // Started before the secure server, whose handler asks this one for its address when it builds
    // the redirect.
    plain.start();
    LocalHttpServer secure(certificate.cert, certificate.key);
    secure->Get("/to-plain", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", plain.url("/hello"));
    });
    secure->Get("/to-secure", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/hello");
    });
    secure->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    secure.start();
    UrlConnection::mapHost("score.test", secure.port(), "127.0.0.1");
    // With the certificate trusted and the name mapped, the TLS connection itself succeeds, so the
    // failure seen below comes from the redirect.
    UrlConnection::addTrustedCertificate(certificate.pem);

    auto load = [&](const std::string& path) {
        auto r = Recorder::make();
        UrlRequest request;
        request.url = secure.url(path, "score.test");
        UrlConnection::connectionWithRequest(request, r.get());
        core::RunLoop::main()->runUntil([&] { return r->done; }, 20);
        return r;
    };
    auto downgraded = load("/to-plain");
    // The list holds the failure and nothing else. A "redirect" entry would mean the delegate had
    // been asked, and its answer would have been yes.
    EXPECT_EQ(downgraded->events,
              (std::vector<std::string>{"fail " + std::to_string(net::kUrlErrorInsecureRedirect)}));
    EXPECT_EQ(plainHits, 0);

    // The relative location keeps scheme, host and port, so the next address is https again. This
    // time the delegate is asked, and the load goes on as with plain http.
    auto upgraded = load("/to-secure");
    EXPECT_EQ(upgraded->events,
              (std::vector<std::string>{"redirect 302 GET " + secure.url("/hello", "score.test"),
                                        "response 200", "data", "finish"}));
    EXPECT_EQ(upgraded->body, "secure");
    UrlConnection::resetTestHooks();
}

}  // namespace
