// Plain HTTP through OFHttpRequest and OFHttpService against the local test
// server: method emulation, statuses, the blob download observer, basic
// authentication answered once, cancelling, the stepped-clock time-out, a
// held request seen as soon as the server logs it, a refused connection, TLS
// failing closed for every bad certificate and the connection faults ending
// in a clear failure (or the right reply when only slow).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "tools/testserver/Transport.h"

namespace kernelnet {
namespace {

using testserver::anyMethod;
using testserver::get;
using testserver::post;
using testserver::put;
using testserver::Reply;

// Records what one plain request told its observer.
struct Outcome : OFHttpRequestObserver {
    int finished = 0;
    int failed = 0;
    int status = 0;
    int error = 0;
    std::string body;
    std::string type, disposition;
    void onFinishedDownloading(OFHttpRequest* r) override {
        ++finished;
        status = r->statusCode();
        body = r->data();
        type = r->contentType();
        disposition = r->contentDisposition();
    }
    void onFailedDownloading(OFHttpRequest* r) override {
        ++failed;
        status = r->statusCode();
        error = r->error() ? r->error()->code : 0;
    }
    bool done() const { return finished + failed > 0; }
};

class PlainHttp : public KernelNet {
protected:
    std::string blobBase() { return srv().url("blob", ""); }

    Outcome load(const std::string& base, const std::string& path, const std::string& method = "GET",
                 std::optional<std::string> email = std::nullopt,
                 std::optional<std::string> password = std::nullopt) {
        Outcome o;
        auto request = OFHttpRequest::httpRequestWithBase(base, &o);
        request->startRequestWithPath(path, method, std::string("body"), email, password);
        EXPECT_TRUE(waitUntil([&] { return o.done(); })) << path;
        request->cancelImmediately();
        return o;
    }
};

TEST_F(PlainHttp, PutAndDeleteGoOutAsPostWithTheMethodInTheQuery) {
    struct Case {
        const char* path;
        const char* method;
        const char* target;
    } cases[] = {
        {"users/1.xml", "PUT", "/users/1.xml?_method=put"},
        {"/users/2.xml", "DELETE", "/users/2.xml?_method=delete"},   // one "/" between base and path
        {"users/3.xml?x=1", "PUT", "/users/3.xml?x=1&_method=put"},  // a query already there
        {"users/4.xml", "POST", "/users/4.xml"},
    };
    srv().on(anyMethod("users/*").host("blob")).reply(Reply::status(200));
    for (const Case& c : cases) {
        Outcome o = load(blobBase(), c.path, c.method);
        EXPECT_EQ(o.finished, 1) << c.path;
        auto entry = srv().log().entries().back();
        EXPECT_EQ(entry.request.method, "POST") << c.path;
        EXPECT_EQ(entry.request.target, c.target);
        EXPECT_EQ(entry.request.body, "body");
    }
    EXPECT_EQ(OFHttpRequest::joinUrl("https://h/a", "/b"), "https://h/a/b");
    EXPECT_EQ(OFHttpRequest::joinUrl("https://h/a/", "b"), "https://h/a/b");
}

// The observer set last hears the reply, which tells its type and
// disposition (empty when the reply has none); the text sanitiser blanks
// what could open markup.
TEST_F(PlainHttp, TheObserverSetLastHearsTheReplysTypeAndDisposition) {
    Reply file = Reply::raw("bytes", "application/octet-stream");
    file.header("Content-Disposition", "attachment; filename=\"save.bin\"");
    srv().on(get("save.bin").host("blob")).reply(file);
    srv().on(get("none").host("blob")).reply(Reply::status(204));
    Outcome first, second;
    auto request = OFHttpRequest::httpRequestWithBase(blobBase(), &first);
    EXPECT_EQ(request->contentType(), "");
    request->startRequestWithPath("save.bin", "GET");
    request->changeObserver(&second);
    ASSERT_TRUE(waitUntil([&] { return second.done(); }));
    EXPECT_FALSE(first.done());
    EXPECT_EQ(second.body, "bytes");
    EXPECT_EQ(second.type, "application/octet-stream");
    EXPECT_EQ(second.disposition, "attachment; filename=\"save.bin\"");
    Outcome none = load(blobBase(), "none");
    EXPECT_EQ(none.finished, 1);
    EXPECT_EQ(none.disposition, "");

    EXPECT_EQ(OFHttpRequest::sanitizeString("<b>[x] & y</b>"), " b  x    y /b ");
    EXPECT_EQ(OFHttpRequest::sanitizeString("plain text"), "plain text");
}

TEST_F(PlainHttp, StatusesDecideBetweenFinishedAndFailed) {
    struct Case {
        Reply reply;
        bool finished;
    } cases[] = {
        {Reply::status(204), true},
        {Reply::text("made", 201), true},
        {Reply::redirect(302, "https://blob.zz.test/elsewhere"), false},  // redirects are refused
        {Reply::status(304), false},
        {Reply::status(404), false},
        {Reply::status(500), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "s" + std::to_string(n++);
        srv().on(get(path).host("blob")).reply(c.reply);
        Outcome o = load(blobBase(), path);
        EXPECT_EQ(o.finished, c.finished ? 1 : 0) << c.reply.statusCode;
        EXPECT_EQ(o.failed, c.finished ? 0 : 1) << c.reply.statusCode;
        EXPECT_EQ(o.status, c.reply.statusCode);
    }
    EXPECT_EQ(srv().log().count(get("elsewhere")), 0u);
}

TEST_F(PlainHttp, BasicAuthenticationIsAnsweredOnceOnly) {
    // The newest rule answers first: the challenge, then the data.
    srv().on(get("private").host("blob")).times(1).reply(Reply::text("secret data"));
    srv()
        .on(get("private").host("blob"))
        .times(1)
        .reply(Reply::status(401).header("WWW-Authenticate", "Basic realm=\"blobs\""));
    Outcome o = load(blobBase(), "private", "GET", "me@zz.test", "pw");
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.body, "secret data");
    auto entries = srv().log().all(get("private"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].request.header("Authorization"), nullptr);
    EXPECT_EQ(*entries[1].request.header("Authorization"), "Basic bWVAenoudGVzdDpwdw==");

    // A second challenge fails the request instead of answering again.
    srv()
        .on(get("locked").host("blob"))
        .reply(Reply::status(401).header("WWW-Authenticate", "Basic realm=\"x\""));
    o = load(blobBase(), "locked", "GET", "me@zz.test", "wrong");
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.status, 401);
    EXPECT_EQ(srv().log().count(get("locked")), 2u);
    // Without credentials the first challenge fails.
    o = load(blobBase(), "locked");
    EXPECT_EQ(o.failed, 1);
}

TEST_F(PlainHttp, TheTimeOutIsTenSecondsOnTheSteppedClock) {
    core::ManualClock clock;
    srv().on(get("slow").host("blob")).hang();
    Outcome o;
    auto request = OFHttpRequest::httpRequestWithBase(blobBase(), &o);
    request->startRequestWithPath("slow", "GET");
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("slow")) == 1; }));
    clock.advance(9.5);
    core::testing::runWhatIsDue();
    EXPECT_FALSE(o.done()) << "the time-out is not due yet";
    clock.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return o.done(); }, 5));
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.error, net::kUrlErrorTimedOut);
}

// A bare TCP connection to `port` on 127.0.0.1, opened and closed at once.
void touchPort(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A held request gives the client nothing to hear back, so only the server's
// own event can end a wait on its log before the wait's time-out. The held
// request follows an error reply on the same kept-alive connection, as a
// bootstrap retried after a failed one does. Then, with no request left to
// wake the main loop, a connection from another thread is seen at once.
TEST_F(PlainHttp, WhatTheServerLogsEndsAWaitOnItsLogAtOnce) {
    using namespace std::chrono_literals;
    srv().on(get("flaky").host("blob")).times(1).reply(Reply::status(500, ""));
    EXPECT_EQ(load(blobBase(), "flaky").status, 500);
    testserver::Gate gate = srv().on(get("flaky").host("blob")).times(1).hang();
    Outcome held;
    auto request = OFHttpRequest::httpRequestWithBase(blobBase(), &held);
    request->startRequestWithPath("flaky", "GET");
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("flaky")) == 2; }, 30));
    const auto entries = srv().log().all(get("flaky"));
    EXPECT_EQ(entries[1].request.connection, entries[0].request.connection) << "the connection was kept";
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return held.done(); }, 10));

    const size_t connections = srv().log().connections().size();
    std::thread visitor([port = srv().port()] {
        std::this_thread::sleep_for(100ms);  // the main loop is asleep by then
        touchPort(port);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool seen = waitUntil([&] { return srv().log().connections().size() > connections; }, 30);
    const auto waited = std::chrono::steady_clock::now() - start;
    visitor.join();
    EXPECT_TRUE(seen);
    EXPECT_LT(waited, 15s) << "the wait ran to its time-out: the server's event did not wake the main loop";
}

TEST_F(PlainHttp, ARefusedConnectionFails) {
    Outcome o = load("https://127.0.0.1:" + std::to_string(testserver::refusedPort()) + "/", "x");
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.error, net::kUrlErrorCannotConnectToHost);
}

TEST_F(PlainHttp, ACancelledRequestTellsNothing) {
    testserver::Gate gate = srv().on(get("held").host("blob")).hang();
    Outcome o;
    auto service = OFHttpService::service(blobBase(), false);
    struct Observer : OFHttpServiceObserver {
        int calls = 0;
        void onFinishedDownloading(OFHttpServiceRequestContainer*) override { ++calls; }
        void onFailedDownloading(OFHttpServiceRequestContainer*) override { ++calls; }
    };
    OFPointer<Observer> observer(new Observer);
    service->startRequest("held", "GET", std::nullopt, observer.get());
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("held")) == 1; }));
    service->cancelAllRequests();
    EXPECT_EQ(net::UrlConnection::loadingOnThisThread(), 0u) << "the connection went with the cancel";
    gate.release();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(observer->calls, 0);
    EXPECT_EQ(service->containerCount(), 1u);  // kept until the service goes
}

TEST_F(PlainHttp, TheBlobObserverAnswersDataOrAResponseObject) {
    srv().putFile("blob", "saves/a.bin", Reply::raw(std::string("\x01\x02\x03", 3)));
    srv().on(get("saves/missing.bin").host("blob")).reply(Reply::status(404));
    auto service = OFHttpService::service(blobBase(), false);
    core::Ref<Recorder> plain = Recorder::make(), s3 = Recorder::make(), missing = Recorder::make();
    core::Ref<OFDataObject> userParam = OFDataObject::withBytes("mine");
    service->startRequest("saves/a.bin", "GET", std::nullopt, std::nullopt, std::nullopt, nullptr,
                          std::nullopt,
                          new OFBlobDownloadObserver(plain->onSuccess(), plain->onFailure(), false));
    service->startRequest("saves/a.bin", "GET", std::nullopt, std::nullopt, std::nullopt, userParam.get(),
                          std::nullopt, new OFBlobDownloadObserver(s3->onSuccess(), s3->onFailure(), true));
    service->startRequest("saves/missing.bin", "GET", std::nullopt, std::nullopt, std::nullopt,
                          userParam.get(), std::nullopt,
                          new OFBlobDownloadObserver(missing->onSuccess(), missing->onFailure(), true));
    // A request without an observer completes too, and every outcome is
    // reported to the request-handle registry.
    auto unobserved = service->startRequest("saves/a.bin", "GET", std::nullopt, nullptr);
    core::Ref<Recorder> module = Recorder::make();
    OFRequestHandlesForModule::addHandle(OFRequestHandle::requestHandle(unobserved.get()).get(),
                                         module.get());
    ASSERT_TRUE(waitUntil([&] { return plain->done() && s3->done() && missing->done(); }));
    ASSERT_TRUE(waitUntil([&] { return service->containerCount() == 0; }));
    EXPECT_TRUE(OFRequestHandlesForModule::groups().at(0)->handles().empty());
    OFRequestHandlesForModule::cancelAllRequestsForModule(module.get());
    ASSERT_EQ(plain->successes, 1);
    EXPECT_EQ(static_cast<OFDataObject*>(plain->last.get())->bytes, std::string("\x01\x02\x03", 3));
    ASSERT_EQ(s3->successes, 1);
    auto* response = static_cast<OFS3Response*>(s3->last.get());
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->data.size(), 3u);
    EXPECT_EQ(response->userParam.get(), userParam.get());
    ASSERT_EQ(missing->failures, 1);
    auto* failed = static_cast<OFS3Response*>(missing->last.get());
    EXPECT_EQ(failed->statusCode, 404);
    EXPECT_TRUE(failed->data.empty());
    EXPECT_EQ(service->containerCount(), 0u);
}

// Every bad certificate fails closed, with the certificate's error class.
TEST_F(PlainHttp, TlsFailsClosedForEveryBadCertificate) {
    using testserver::CertProfile;
    struct Case {
        CertProfile profile;
        int error;
    } cases[] = {
        {CertProfile::WrongHost, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::Expired, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::NotYetValid, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::SelfSigned, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::UnknownCa, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::CnOnly, net::kUrlErrorServerCertificateUntrusted},
    };
    for (const Case& c : cases) {
        srv().api().setCertProfile(c.profile);
        srv().api().dropConnections();
        // Plain HTTP and a signed request alike.
        Outcome o = load(blobBase(), "never");
        EXPECT_EQ(o.failed, 1) << testserver::profileName(c.profile);
        EXPECT_EQ(o.error, c.error) << testserver::profileName(c.profile);
        auto r = Recorder::make();
        auto loader = perform("never.xml", {}, "GET", *r);
        EXPECT_EQ(r->failures, 1);
        ASSERT_TRUE(loader->error());
        EXPECT_EQ(loader->error()->code, c.error) << testserver::profileName(c.profile);
    }
    EXPECT_TRUE(srv().log().entries().empty()) << "no request got through";
}

TEST_F(PlainHttp, ConnectionFaultsEndInAClearFailureAndSlowRepliesArrive) {
    using testserver::ConnectionFault;
    using testserver::Fault;
    for (ConnectionFault f : {ConnectionFault::Close, ConnectionFault::Reset, ConnectionFault::Plaintext,
                              ConnectionFault::AlertThenClose, ConnectionFault::LegacyTls}) {
        srv().api().dropConnections();
        srv().api().nextConnections(1).fault(f);
        Outcome o = load(blobBase(), "never");
        EXPECT_EQ(o.failed, 1) << testserver::connectionFaultName(f);
        EXPECT_NE(o.error, 0) << testserver::connectionFaultName(f);
    }
    struct Cut {
        testserver::Delivery plan;
        const char* name;
    } cuts[] = {{Fault::closeBeforeStatus(), "close before status"},
                {Fault::resetBeforeStatus(), "reset before status"},
                {Fault::partialHead(), "partial head"},
                {Fault::truncateBodyAt(5), "truncated body"},
                {Fault::chunkedCutShort(5), "chunked cut short"}};
    int n = 0;
    for (const Cut& c : cuts) {
        const std::string path = "cut" + std::to_string(n++);
        srv().on(get(path).host("blob")).reply(Reply::text(std::string(64, 'x'))).fault(c.plan);
        Outcome o = load(blobBase(), path);
        EXPECT_EQ(o.failed, 1) << c.name;
        EXPECT_EQ(o.finished, 0) << c.name;
    }
    struct Slow {
        testserver::Delivery plan;
        const char* name;
    } slow[] = {{Fault::delayHead(std::chrono::milliseconds(300)), "delayed head"},
                {Fault::trickle(8, std::chrono::milliseconds(20)), "trickle"},
                {Fault::chunked(), "chunked"}};
    for (const Slow& c : slow) {
        const std::string path = "slow" + std::to_string(n++);
        srv().on(get(path).host("blob")).reply(Reply::text(std::string(64, 'y'))).fault(c.plan);
        Outcome o = load(blobBase(), path);
        EXPECT_EQ(o.finished, 1) << c.name;
        EXPECT_EQ(o.body, std::string(64, 'y')) << c.name;
    }
}

}  // namespace
}  // namespace kernelnet
