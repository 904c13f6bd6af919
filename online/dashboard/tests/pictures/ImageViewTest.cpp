// The image view against the local test server on a stepped clock: a PNG
// downloads once and later views answer from the shared cache; a download
// cross-fades in 8 steps at 0.25 s; empty, non-picture and failed bodies fade
// to the default picture; paths without a scheme go to the API's base
// address and other schemes are never fetched.
// Only a single tap on a picture sends its action; a picture without one
// leaves the tap to what it lies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/front/OFImageCache.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::get;
using testserver::Reply;

std::string png(int side, uint8_t red) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 255);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 2] = 0, pixels[i] = red;
    std::vector<uint8_t> out;
    EXPECT_TRUE(gfx::encodePng(pixels.data(), side, side, 4, static_cast<size_t>(side) * 4, &out));
    return std::string(out.begin(), out.end());
}

class ImageViews : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        OFImageCache::initializeCache();
        defaultPicture = ui::Image::fromData(png(2, 9).data(), png(2, 9).size());
        ASSERT_NE(defaultPicture, nullptr);
    }
    void TearDown() override {
        OFImageCache::shutdownCache();
        KernelNet::TearDown();
    }

    core::Ref<OFImageView> view() {
        auto v = OFImageView::imageViewWithFrame(gfx::Rect{{0, 0}, {48, 48}});
        v->setCrossFadeDuration(0.25f);
        v->setDefaultImage(defaultPicture.get());
        v->setImageDownloadFinished([this] { ++finished; });
        return v;
    }
    void loadAndWait(OFImageView& v, const std::string& url) {
        v.setImageUrl(url);
        ASSERT_TRUE(waitUntil([&] { return !v.isDownloading(); })) << url;
    }
    // Steps the fade timer until the fade ends; answers the steps taken.
    int stepFade(OFImageView& v) {
        int steps = 0;
        while (v.imageFadingIn() && steps < 100) {
            clock.advance(OFImageView::kFadeInterval);
            core::RunLoop::main()->runOnce(false);
            ++steps;
            if (v.imageFadingIn()) {
                EXPECT_NEAR(v.fadingImageAlpha(), steps * (1.0 / 30) / 0.25, 1e-4);
            }
        }
        return steps;
    }

    core::ManualClock clock;
    core::Ref<ui::Image> defaultPicture;
    int finished = 0;
};

TEST_F(ImageViews, APngDownloadsOnceFadesInEightStepsAndIsThenServedFromTheCache) {
    srv().putFile("media", "pics/red.png", Reply::raw(png(8, 200), "image/png"));
    const std::string url = srv().url("media", "pics/red.png");
    auto first = view();
    loadAndWait(*first, url);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(first->image(), defaultPicture.get()) << "the default shows until the fade ends";
    ASSERT_NE(first->imageFadingIn(), nullptr);
    ui::Image* downloaded = first->imageFadingIn();
    EXPECT_EQ(downloaded->size(), (gfx::Size{8, 8}));
    EXPECT_EQ(stepFade(*first), 8);
    EXPECT_EQ(first->image(), downloaded);
    EXPECT_EQ(first->imageFadingIn(), nullptr);

    // A second view of the same URL: at once, no request, finished at once.
    auto second = view();
    second->setImageUrl(url);
    EXPECT_FALSE(second->isDownloading());
    EXPECT_EQ(second->image(), downloaded);
    EXPECT_EQ(finished, 2);
    // With cross-fading the cached picture fades in instead.
    auto third = view();
    third->setImageUrl(url, true);
    EXPECT_EQ(third->imageFadingIn(), downloaded);
    EXPECT_EQ(stepFade(*third), 8);
    EXPECT_EQ(srv().log().count(get("pics/red.png").host("media")), 1u);
}

TEST_F(ImageViews, BadBodiesAndFailuresFadeToTheDefaultPicture) {
    expectLog("Image: cannot decode image data");
    expectLog("/pics/text.png is not a picture");
    expectLog("/pics/truncated.png is not a picture");
    const struct {
        const char* path;
        Reply reply;
    } cases[] = {
        {"pics/empty.png", Reply::raw("", "image/png")},
        {"pics/text.png", Reply::text("this is not a picture")},
        {"pics/truncated.png", Reply::raw(png(8, 1).substr(0, 40), "image/png")},
        {"pics/missing.png", Reply::status(404, "no such picture")},
    };
    for (const auto& c : cases) {
        srv().putFile("media", c.path, c.reply);
        finished = 0;
        auto v = view();
        v->setImage(nullptr);
        loadAndWait(*v, srv().url("media", c.path));
        EXPECT_EQ(finished, 1) << c.path;
        EXPECT_EQ(v->imageFadingIn(), defaultPicture.get()) << c.path;
        stepFade(*v);
        EXPECT_EQ(v->image(), defaultPicture.get()) << c.path;
        EXPECT_EQ(OFImageCache::sharedInstance()->count(), 0u) << c.path;
    }
}

TEST_F(ImageViews, PathsGoToTheApiAndOtherSchemesAreNeverFetched) {
    expectLog("OFImageDownload: not fetching \"file:///etc/passwd\" (unsupported address)");
    srv().on(get("avatars/7.png")).reply(Reply::raw(png(4, 50), "image/png"));
    auto v = view();
    loadAndWait(*v, "avatars/7.png");
    EXPECT_EQ(srv().log().count(get("avatars/7.png").host("api")), 1u);
    ASSERT_NE(v->imageFadingIn(), nullptr);
    EXPECT_EQ(v->imageFadingIn()->size(), (gfx::Size{4, 4}));

    finished = 0;
    const size_t before = srv().log().entries().size();
    auto refused = view();
    refused->setImageUrl("file:///etc/passwd");
    EXPECT_FALSE(refused->isDownloading());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(refused->imageFadingIn(), defaultPicture.get());
    EXPECT_EQ(srv().log().entries().size(), before);

    const struct {
        const char* url;
        std::optional<std::string> path;
    } paths[] = {
        {"avatars/7.png", "avatars/7.png"},
        {"users/1/pic.png?size=2", "users/1/pic.png?size=2"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http://x/a.png", std::nullopt},
        {"www.x.com/a.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& p : paths) EXPECT_EQ(OFImageView::apiPathFor(p.url), p.path) << p.url;
}

}  // namespace

namespace {

class TapCounter : public core::Object {
public:
    void tapped() { ++taps; }
    int taps = 0;
};

}  // namespace

// Only a single tap sends the picture's touch-up-inside: the later taps of a
// double tap send nothing, so a double click does not act twice.
TEST(ImageViewTaps, OnlyASingleTapSendsTheAction) {
    struct Case {
        int tapCount, taps;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << "tap count " << c.tapCount);
        core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        core::Ref<OFImageView> picture = OFImageView::imageViewWithFrame(gfx::makeRect(10, 10, 48, 48));
        window->addSubview(picture.get());
        core::Ref<TapCounter> counter(new TapCounter);
        picture->addTarget(counter.get(), core::CallSelector(CORE_SELECTOR(TapCounter, tapped)),
                           ui::ControlEvent::TouchUpInside);
        core::Ref<ui::Touch> touch = ui::Touch::touchInView(picture.get(), {30, 30}, 1);
        touch->setTapCount(c.tapCount);
        ui::TouchSet set(touch.get());
        window->sendEvent(set, ui::Event::eventWithTouches(set, 1).get());
        touch->update(ui::TouchPhase::Ended, {30, 30}, 1.1);
        window->sendEvent(set, ui::Event::eventWithTouches(set, 1.1).get());
        EXPECT_EQ(counter->taps, c.taps);
        EXPECT_FALSE(picture->isHighlighted());
    }
}

// A picture with no action is passed over by hit testing, so a tap on it is
// a tap on what it lies on; with an action it takes the tap itself.
TEST(ImageViewTaps, APictureWithoutAnActionLeavesTheTapToWhatItLiesOn) {
    core::Ref<ui::View> row = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 60));
    core::Ref<OFImageView> picture = OFImageView::imageViewWithFrame(gfx::makeRect(10, 6, 48, 48));
    row->addSubview(picture.get());
    EXPECT_EQ(row->hitTest({30, 30}, nullptr), row.get());

    core::Ref<TapCounter> counter(new TapCounter);
    picture->addTarget(counter.get(), core::CallSelector(CORE_SELECTOR(TapCounter, tapped)),
                       ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(row->hitTest({30, 30}, nullptr), picture.get());
}
