// The image view's rules with a scripted downloader on a stepped clock: a
// new URL cancels the running download, an empty URL with no default shows
// nothing and calls nothing, a fade started over another ends on the newer
// picture, a 0 s fade ends in one step, the hung download gives up, and the
// border follows the corner style and the view's size; a user's picture
// takes the local player's default only for the local user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/pictures/OFPictureSource.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/PngWriter.h"

namespace {

core::Ref<ui::Image> picture(int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 200);
    std::vector<uint8_t> out;
    EXPECT_TRUE(gfx::encodePng(pixels.data(), side, side, 4, static_cast<size_t>(side) * 4, &out));
    return ui::Image::fromData(out.data(), out.size());
}

// Remembers each download and whether it was cancelled (its handle released).
class Downloads {
public:
    struct Handle : core::Object {
        explicit Handle(bool* cancelled) : cancelled(cancelled) {}
        ~Handle() override { *cancelled = true; }
        bool* cancelled;
    };
    struct Download {
        std::string url;
        OFImageView::Done done;
        std::unique_ptr<bool> cancelled = std::make_unique<bool>(false);
    };
    std::vector<Download> list;

private:
    // The views' source while the downloads live (goes before the list).
    OFPictureSource m_source{[this](const std::string& url, OFImageView::Done done) {
        list.push_back(Download{url, std::move(done)});
        return core::Ref<core::Object>(new Handle(list.back().cancelled.get()));
    }};
};

class ImageViewRules : public core::testing::LogChecked<> {
protected:
    void SetUp() override { core::RunLoop::initMain(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(OFImageView::kFadeInterval);
            core::RunLoop::main()->runOnce(false);
        }
    }
    core::Ref<OFImageView> view(float side = 48) {
        auto v = OFImageView::imageViewWithFrame(gfx::Rect{{0, 0}, {side, side}});
        v->setImageDownloadFinished([this] { ++finished; });
        return v;
    }
    core::ManualClock clock;
    Downloads downloads;
    int finished = 0;
};

TEST_F(ImageViewRules, ANewUrlCancelsTheRunningDownloadAndItsLateAnswerIsIgnored) {
    auto v = view();
    v->setImageUrl("https://pics.test/a.png");
    v->setImageUrl("https://pics.test/b.png");
    ASSERT_EQ(downloads.list.size(), 2u);
    EXPECT_TRUE(*downloads.list[0].cancelled);
    EXPECT_FALSE(*downloads.list[1].cancelled);
    auto a = picture(3);
    downloads.list[0].done(std::string("late"));  // ignored
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(v->isDownloading());
    v->setImage(a.get());  // setImage cancels too and forgets the URL
    EXPECT_TRUE(*downloads.list[1].cancelled);
    EXPECT_EQ(v->imageUrl(), "");
    EXPECT_EQ(v->image(), a.get());
}

TEST_F(ImageViewRules, AnEmptyUrlWithoutDefaultShowsNothingAndCallsNothing) {
    auto v = view();
    v->setImageUrl("");
    EXPECT_EQ(v->image(), nullptr);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(downloads.list.empty());
    // Without a default and without the spinner flag nothing shows while loading.
    v->setImageUrl("https://pics.test/a.png");
    EXPECT_EQ(v->loadingView(), nullptr);
    v->setShouldShowLoadingIndicator(true);
    v->setImageUrl("https://pics.test/b.png");
    ASSERT_NE(v->loadingView(), nullptr);
    EXPECT_TRUE(v->loadingView()->isAnimating());
    // A hung download gives up after its time-out and still reports once.
    clock.advance(OFImageView::kDownloadTimeoutSeconds);
    core::RunLoop::main()->runOnce(false);
    EXPECT_FALSE(v->isDownloading());
    EXPECT_EQ(finished, 1);
    step();
    EXPECT_EQ(v->loadingView(), nullptr) << "the reset removes the spinner";
}

TEST_F(ImageViewRules, ANewerFadeWinsAndAZeroDurationFadeEndsInOneStep) {
    auto first = picture(2);
    auto second = picture(5);
    auto v = view();
    v->setCrossFadeDuration(0.25f);
    v->setImageUrl("https://pics.test/a.png");
    v->setImageUrl("https://pics.test/b.png");
    step(3);  // nothing fades yet
    EXPECT_EQ(v->imageFadingIn(), nullptr);

    v->setImage(nullptr);
    v->setCrossFadeDuration(0.25f);
    // Two fades, the second started half-way through the first.
    v->setDefaultImage(first.get());
    v->setImageUrl("", true);  // fades to the default
    step(4);
    EXPECT_NEAR(v->fadingImageAlpha(), 4 / 7.5, 1e-4);
    v->setImageUrl("https://pics.test/c.png", true);  // fades to the default again, anew
    EXPECT_EQ(v->fadingImageAlpha(), 0.f);
    step(7);
    EXPECT_NE(v->imageFadingIn(), nullptr) << "the old timer's ticks did not advance the new fade";
    step();
    EXPECT_EQ(v->imageFadingIn(), nullptr);

    auto quick = view();
    quick->setImageUrl("https://pics.test/q.png");
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> pixels(5 * 5 * 4, 100);
    ASSERT_TRUE(gfx::encodePng(pixels.data(), 5, 5, 4, 20, &bytes));
    downloads.list.back().done(std::string(bytes.begin(), bytes.end()));
    ASSERT_NE(quick->imageFadingIn(), nullptr);
    step();
    ASSERT_NE(quick->image(), nullptr);
    EXPECT_EQ(quick->image()->size(), second->size());
    EXPECT_EQ(quick->imageFadingIn(), nullptr);
}

TEST_F(ImageViewRules, TheBorderFollowsTheCornerStyleAndSize) {
    auto v = view(40);
    // The picture is clipped to the border: the compositor masks the same path.
    const auto clipsToBorder = [&] {
        const ui::View::ClipShape* shape = v->pictureView()->clipShape();
        if (!v->borderPath()) return shape == nullptr;
        return shape && shape->path.elements().size() == v->borderPath()->elements().size() &&
               shape->path.boundingBox() == v->borderPath()->boundingBox();
    };
    ASSERT_TRUE(v->borderPath().has_value());
    EXPECT_FALSE(v->borderPath()->isEmpty());
    EXPECT_TRUE(clipsToBorder());
    v->setUseSharpCorners(true);
    EXPECT_FALSE(v->borderPath().has_value());
    EXPECT_TRUE(clipsToBorder()) << "sharp corners clip nothing";
    v->setUseSharpCorners(false);
    ASSERT_TRUE(v->borderPath().has_value());
    EXPECT_TRUE(clipsToBorder());
    gfx::Path custom;
    custom.addEllipseInRect(gfx::Rect{{0, 0}, {40, 40}});
    v->setCustomClippingPath(&custom);
    v->setFrame(gfx::Rect{{0, 0}, {60, 60}});
    v->layoutIfNeeded();
    EXPECT_EQ(v->borderPath()->elements().size(), custom.elements().size()) << "a custom path stays";
    EXPECT_TRUE(clipsToBorder());
    v->setCustomClippingPath(nullptr);
    ASSERT_TRUE(v->borderPath().has_value());
    gfx::Path expected;
    expected.addRoundedRect(gfx::Rect{{0, 0}, {60, 60}}, 5, 5);
    EXPECT_EQ(v->borderPath()->elements().size(), expected.elements().size());
    EXPECT_TRUE(clipsToBorder()) << "the rebuilt border follows the new size";
    // Small views never show the fan-club badge.
    auto small = view(30);
    small->setUseFanbaseOverlay(true);
    small->setImage(picture(30).get());
    small->addFanbaseOverlay();
    EXPECT_EQ(small->fanbaseOverlay(), nullptr);
}

TEST_F(ImageViewRules, AUsersPictureTakesTheLocalDefaultOnlyForTheLocalUser) {
    // No client runs: only the never-logged-in player "0" is local.
    core::testing::useBuildAssetsAsMainBundle();
    core::Ref<ui::Image> local = ui::Image::named(OFImageView::kLocalPlayerDefault);
    core::Ref<ui::Image> other = ui::Image::named(OFImageView::kOtherPlayerDefault);
    ASSERT_TRUE(local && other && local != other);
    Downloads downloads;
    const struct {
        const char* id;
        ui::Image* expected;
    } cases[] = {{"0", local.get()}, {"7", other.get()}, {"", other.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        core::Ref<OFUser> user = OFUser::user();
        user->setResourceId(std::string(c.id));
        auto v = view();
        v->useProfilePictureFromUser(user.get());
        EXPECT_EQ(v->defaultImage(), c.expected);
    }
    auto none = view();
    none->useProfilePictureFromUser(nullptr);
    EXPECT_EQ(none->defaultImage(), other.get());
    EXPECT_TRUE(none->imageUrl().empty());
}

}  // namespace
