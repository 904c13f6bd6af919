// The picture download observer against the test server's media host: the
// bytes of a 2xx answer reach the success side; an empty body, an error
// status with a body and a refused connection reach the failure side.
#include <string>

#include "online/client/OFImageViewHttpServiceObserver.h"
#include "online/kernel/OFS3Response.h"
#include "online/kernel/testing/NetFixture.h"
#include "tools/testserver/Transport.h"

namespace {

using kernelnet::Recorder;
using testserver::Reply;

class PictureDownload : public kernelnet::KernelNet {};

TEST_F(PictureDownload, OnlyABodyOfASuccessfulAnswerIsAPicture) {
    const std::string png("\x89PNG\r\n\x1a\n-not-checked-here", 24);
    srv().putFile("media", "icons/ok.png", Reply::raw(png, "image/png"));
    srv().putFile("media", "icons/empty.png", Reply::raw("", "image/png"));
    srv().putFile("media", "icons/error.png", Reply::raw("<html>gone</html>", "text/html", 500));
    struct Case {
        std::string url;
        bool succeeds;
    };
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
        OFPointer<OFHttpServiceObserver> observer(
            new OFImageViewHttpServiceObserver(r->onSuccess(), r->onFailure()));
        service->startRequest(c.url, "GET", std::nullopt, observer.get());
        ASSERT_TRUE(waitFor(*r));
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

}  // namespace
