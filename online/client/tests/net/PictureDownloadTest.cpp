// The picture download observer against the test server's media host: the
// bytes of a 2xx answer reach the success side; an empty body, an error
// status with a body and a refused connection reach the failure side. The
// client's picture downloads (OFImageDownload): where each address is
// fetched, the image cache answering without a request, and a second
// download through the same holder ending the first.
#include <chrono>
#include <string>

#include "online/client/front/OFImageCache.h"
#include "online/client/net/OFImageDownload.h"
#include "online/client/net/OFImageViewHttpServiceObserver.h"
#include "online/kernel/net/OFHttpRequest.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/CookieStore.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "tools/testserver/Transport.h"

namespace {

using kernelnet::Recorder;
using testserver::Decor;
using testserver::get;
using testserver::Reply;

class PictureDownload : public kernelnet::KernelNet {};

TEST_F(PictureDownload, OnlyABodyOfASuccessfulAnswerIsAPicture) {
    // Not a real image beyond its signature: the observer is expected to hand the bytes on
    // unchanged, without decoding them.
    const std::string png("\x89PNG\r\n\x1a\n-not-checked-here", 24);
    srv().putFile("media", "icons/ok.png", Reply::raw(png, "image/png"));
    srv().putFile("media", "icons/empty.png", Reply::raw("", "image/png"));
    // This answer has a body, so it fails on its status alone, while empty.png has a good status
    // and fails on its missing body. The two rules are tested apart.
    srv().putFile("media", "icons/error.png", Reply::raw("<html>gone</html>", "text/html", 500));
    struct Case {
        std::string url;
        bool succeeds;
    };
    // missing.png was never put on the server, and the last address points at a port that refuses
    // connections, so that failure comes without any HTTP answer.
    const Case cases[] = {
        {srv().url("media", "icons/ok.png"), true},
        {srv().url("media", "icons/empty.png"), false},
        {srv().url("media", "icons/error.png"), false},
        {srv().url("media", "icons/missing.png"), false},
        {"https://127.0.0.1:" + std::to_string(testserver::refusedPort()) + "/icon.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Recorder::make();
        auto service = OFHttpService::service("", false);
        // The service gets a bare pointer, so the observer is kept here until waitFor() has seen
        // the outcome.
        OFPointer<OFHttpServiceObserver> observer(
            new OFImageViewHttpServiceObserver(r->onSuccess(), r->onFailure()));
        service->startRequest(c.url, "GET", std::nullopt, observer.get());
        ASSERT_TRUE(waitFor(*r));
        // Both counters are checked, so a request that reports twice or to both sides fails as
        // well.
        EXPECT_EQ(r->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(r->failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            auto* data = dynamic_cast<OFDataObject*>(r->last.get());
            ASSERT_TRUE(data);
            EXPECT_EQ(data->bytes, png);
        } else {
            EXPECT_EQ(r->last.get(), nullptr);
        }
    }
}

// Adds the shared image cache and one download holder to the server fixture, which is what
// OFImageDownload needs to run.
class FrontPictures : public PictureDownload {
protected:
    void SetUp() override {
        PictureDownload::SetUp();
        OFImageCache::initializeCache();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp(): the holder lets go of its request while the
        // cache and the server fixture still exist.
        holder.destroy();
        OFImageCache::shutdownCache();
        PictureDownload::TearDown();
    }
    // Has room for one download at a time. The loops below reuse it from case to case, after the
    // earlier download has finished.
    OFImageDownloadHolder holder;
};

TEST_F(FrontPictures, EachAddressGoesToItsHostAndTheCacheAnswersWithoutARequest) {
    core::testing::LogExpectations log;
    log.expect("(unsupported address)");
    srv().putFile("media", "pics/a.png", Reply::raw("png-a", "image/png"));
    srv().on(get("avatars/7.png")).reply(Reply::raw("png-7", "image/png"));
    // A full address goes to the host it names, and a bare path goes to the API host. A file
    // address and an empty one are refused.
    const struct {
        std::string url;
        const char* host;  // null: refused before any request
        const char* bytes;
    } cases[] = {
        {srv().url("media", "pics/a.png"), "media", "png-a"},
        {"avatars/7.png", "api", "png-7"},
        {"file:///etc/passwd", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The server's log grows over the whole test, so "no request" is shown by its length
        // staying the same.
        const size_t before = srv().log().entries().size();
        auto r = Recorder::make();
        core::Ref<core::Object> cached;
        core::Ref<OFRequestHandle> handle =
            OFImageDownload::getImageFromUrl(c.url, cached, holder, r->onSuccess(), r->onFailure());
        EXPECT_EQ(cached, nullptr);
        // The run loop has not turned since the call, so the failure callback must have run inside
        // it.
        if (!c.host) {
            EXPECT_EQ(handle, nullptr);
            EXPECT_EQ(r->failures, 1) << "at once";
            EXPECT_EQ(srv().log().entries().size(), before);
            continue;
        }
        ASSERT_NE(handle, nullptr);
        EXPECT_FALSE(holder.isEmpty());
        ASSERT_TRUE(waitFor(*r));
        ASSERT_EQ(r->successes, 1);
        EXPECT_EQ(dynamic_cast<OFDataObject*>(r->last.get())->bytes, c.bytes);
        EXPECT_EQ(srv().log().entries().back().face, c.host);
    }

    // A picture the cache holds comes back through the out argument.
    core::Ref<core::Object> picture = OFDataObject::withBytes("cached");
    // The key is the address exactly as the caller passes it, here the bare path. The server has
    // no rule for this picture, so an answer can come only from the cache.
    OFImageCache::sharedInstance()->store(picture.get(), "avatars/9.png");
    const size_t before = srv().log().entries().size();
    auto r = Recorder::make();
    core::Ref<core::Object> cached;
    // A null handle has two meanings: refused, with the failure callback already run, or found in
    // the cache, with the out argument set and neither callback run. A caller has to look at the
    // out argument to tell them apart.
    EXPECT_EQ(
        OFImageDownload::getImageFromUrl("avatars/9.png", cached, holder, r->onSuccess(), r->onFailure()),
        nullptr);
    EXPECT_EQ(cached, picture);
    EXPECT_FALSE(r->done());
    EXPECT_EQ(srv().log().entries().size(), before);
}

// A picture that trickles in, each byte restarting the idle time-out, still
// fails once the request's total time has passed since it started (the
// default total of a request that sets none, on the run loop's clock).
TEST_F(FrontPictures, APictureThatKeepsTricklingFailsAtTheTotalTime) {
    // The client's time-outs follow this clock, while the server trickles in real time. At one
    // byte every 5 ms the 20000 bytes would need 100 s, so the body does not end by itself during
    // the test.
    core::ManualClock clock(1000);
    srv()
        .on(get("pics/drip.png").host("media"))
        .reply(Reply::raw(std::string(20000, 'p'), "image/png"))
        .fault(testserver::Fault::trickle(1, std::chrono::milliseconds(5)));
    auto r = Recorder::make();
    core::Ref<core::Object> cached;
    core::Ref<OFRequestHandle> handle = OFImageDownload::getImageFromUrl(
        srv().url("media", "pics/drip.png"), cached, holder, r->onSuccess(), r->onFailure());
    ASSERT_NE(handle, nullptr);
    auto* request = dynamic_cast<OFHttpRequest*>(handle->request().get());
    ASSERT_NE(request, nullptr);
    // Waits until more bytes have come in, which restarts the idle time-out, before the clock
    // moves again. Advancing twice without new bytes would pass the idle limit and fail the
    // request for the wrong reason. It also returns when the request has ended, so that the test
    // does not hang.
    auto nextBytes = [&] {
        const size_t before = request->data().size();
        return waitUntil([&] { return r->done() || request->data().size() > before; });
    };
    const double total = net::kUrlDefaultTotalTimeout;
    const double step = kOFHttpRequestTimeout * 0.95;  // under the idle time-out since the last byte
    double elapsed = 0;
    // Stops while the next step would still reach or pass the total. With an idle limit of 20 and
    // a total of 60, say, the step is 19, the loop ends at 57 and the last advance is 3.
    for (; elapsed + step < total; elapsed += step) {
        ASSERT_TRUE(nextBytes());
        clock.advance(step);
    }
    ASSERT_TRUE(nextBytes());
    EXPECT_FALSE(r->done()) << elapsed << " s in, bytes still arriving";
    // Lands exactly on the total. This remainder is no longer than one step, so the idle time-out
    // cannot be what ends the request.
    clock.advance(total - elapsed);
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->failures, 1);
    EXPECT_EQ(r->successes, 0);
}

// The plain HTTP service (pictures, forms) keeps no cookies: it sends none
// of the store's and stores none an answer sets.
TEST_F(FrontPictures, ThePlainServiceNeitherSendsNorKeepsCookies) {
    net::CookieStore& cookies = net::CookieStore::shared();
    const std::string api = srv().baseUrl();  // https://api.zz.test:<port>/
    cookies.setCookie({"api.zz.test", false, "/", false, false, 0, "_of_session", "player"});
    // The bare path leads to the API host, the very host the session cookie is stored for. On
    // another host a missing Cookie header would prove nothing.
    srv()
        .on(get("avatars/c.png"))
        .reply(Reply::raw("png-c", "image/png"))
        .decorate(Decor::setCookie("tracker", "1"));
    auto r = Recorder::make();
    core::Ref<core::Object> cached;
    OFImageDownload::getImageFromUrl("avatars/c.png", cached, holder, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    ASSERT_EQ(r->successes, 1);
    EXPECT_EQ(srv().log().only(get("avatars/c.png")).request.header("Cookie"), nullptr);
    const std::vector<net::Cookie> kept = cookies.cookiesForUrl(api);
    // One cookie left means that "tracker" was not stored and that the session cookie was not
    // disturbed.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "_of_session");
}

TEST_F(FrontPictures, ASecondDownloadThroughTheSameHolderEndsTheFirst) {
    // The server takes this request and holds its answer until the gate is released, so the first
    // download is still open when the second starts.
    testserver::Gate gate = srv().on(get("slow.png")).times(1).hang();
    srv().putFile("media", "fast.png", Reply::raw("fast", "image/png"));
    auto first = Recorder::make();
    core::Ref<OFRequestHandle> slow = OFImageDownload::downloadImageFromUrl(
        srv().url("media", "slow.png"), holder, first->onSuccess(), first->onFailure());
    // Without this wait the second download might replace a request that had not gone out yet,
    // which is a different case.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("slow.png")) == 1; }));
    auto second = Recorder::make();
    OFImageDownload::downloadImageFromUrl(srv().url("media", "fast.png"), holder, second->onSuccess(),
                                          second->onFailure());
    ASSERT_TRUE(waitFor(*second));
    EXPECT_EQ(second->successes, 1);
    // The server may now answer the first request. Letting all connections finish gives its
    // callbacks every chance to run before the check that they did not.
    gate.release();
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(first->done()) << "the first download was cancelled";
    // The caller's handle is held to the end, so the cancelling is shown to work while somebody
    // still refers to the request.
    ASSERT_NE(slow, nullptr);
}

}  // namespace
