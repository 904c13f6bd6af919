// Status banners in a headless window on a stepped clock: where they rest
// and when they come and go, the client's notices fitting whole, a banner
// waiting for the alerts to go, a refused banner, a server notification that
// waits for its two picture downloads, a received challenge's banner, taps
// on banners, and the dashboard's notification strip.
//
// Sections: the fixture · banners as they come and go · fitting and waiting
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFDashboardNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/banners/OFServerNotificationView.h"
#include "online/dashboard/banners/OFStatusBanners.h"
#include "online/dashboard/dashboard/OFInputResponse.h"
#include "online/dashboard/pictures/OFPictureSource.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/views/Window.h"

namespace {

// --- the fixture ----------------------------------------------------------------------------

// A notification delegate that refuses when told to and records the calls.
class Delegate : public OFNotificationDelegate {
public:
    virtual ~Delegate() = default;
    // Answers with a definite yes or no in each case; the empty optional, which the interface also
    // permits, is not exercised here.
    std::optional<bool> isZaruZudivNotificationAllowed(const OFNotificationData&) override { return allow; }
    void notificationWillShow(const OFNotificationData& d) override {
        // Shown and refused notices share one list and differ by prefix, so a test can check both
        // what happened and in which order.
        calls.push_back("show:" + d.notificationText());
    }
    void handleDisallowedNotification(const OFNotificationData& d) override {
        calls.push_back("refused:" + d.notificationText());
    }
    bool allow = true;
    std::vector<std::string> calls;
};

// Stands in for the running application: the dispatcher asks it for the window, position and
// delegate. Tests change the public fields between notices. The orientation stays at 1, because
// the turned placements are covered by the geometry tests.
class Host : public OFNotificationHost {
public:
    virtual ~Host() = default;
    bool isDashboardHubOpen() override { return hubOpen; }
    bool isDisabled() override { return false; }
    ui::View* topApplicationWindow() override { return window; }
    int notificationPosition() override { return position; }
    int dashboardOrientation() override { return 1; }
    OFNotificationDelegate* notificationDelegate() override { return &delegate; }
    // Not owned: the fixture's `window` reference keeps it alive, and SetUp fills it in before a
    // notice is shown.
    ui::View* window = nullptr;
    // With this window, 1 rests at the bottom (y 430) and 0 at the top, under the status bar (y
    // 20).
    int position = 1;
    bool hubOpen = false;
    Delegate delegate;
};

// Shared by all banner tests. A test shows a notice through `banners`, moves time with `ui`,
// completes picture requests by hand through `downloads`, and looks at the window with banner().
// The base class supplies expectLog for the lines a test causes on purpose.
class Banners : public core::testing::LogChecked<> {
protected:
    // The asset bundle comes first, as the pictures the tests look up by name are found through
    // it. The window must exist before the host can point at it.
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        OFNotificationView::registerClasses(ui::ClassRegistry::shared());
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        host.window = window.get();
        // Replaces the network: a request only stores its address and its completion call, so a
        // banner waiting for a picture stays waiting until the test calls `done`. The source is
        // not passed to the dispatcher; requests reach it just because it exists.
        pictures = std::make_unique<OFPictureSource>([this](const std::string& url, OFImageView::Done done) {
            downloads.push_back({url, std::move(done)});
            return core::Ref<core::Object>();
        });
    }
    void TearDown() override {
        // The source goes first, since its callback writes into this fixture. The main bundle is
        // process-wide and is reset so that the next test starts without it.
        pictures = nullptr;
        window = nullptr;
        core::Bundle::setMainBundle(nullptr);
    }
    // Finds the first banner of whichever kind among the window's direct subviews, or null. The
    // pointer is not owning, so tests ask again after moving the clock instead of keeping an old
    // one.
    OFNotificationView* banner() {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<OFNotificationView*>(v.get())) return b;
        return nullptr;
    }

    // Declared first so that it is built before the window and the dispatcher and destroyed after
    // them.
    ui::testing::Driver ui;
    // Must stand before `banners`, whose initializer uses it. The dispatcher shares ownership, and
    // `host` is a shorthand for the same object.
    std::shared_ptr<Host> hostShared = std::make_shared<Host>();
    Host& host = *hostShared;
    OFNotification banners{hostShared};  // the dispatcher under test, with the test's host
    core::Ref<ui::Window> window;
    struct Download {
        std::string url;
        OFImageView::Done done;
    };
    std::vector<Download> downloads;
    std::unique_ptr<OFPictureSource> pictures;  // answers into `downloads`
};

// --- banners as they come and go -------------------------------------------------------------

TEST_F(Banners, ATextBannerSlidesInAtItsPositionStaysTwoSecondsAndLeaves) {
    // Both positions run against one dispatcher, so the second round also shows that a finished
    // banner leaves room for the next.
    for (int position : {1, 0}) {
        SCOPED_TRACE(position);
        host.position = position;
        auto data = OFNotificationData::dataWithText("New high score! Saving locally.", 5);
        banners.showBackgroundNotice(*data, OFNotificationStatusSuccess);
        // Showing a notice only queues the work. The view appears in the window during the next
        // frame, so tests run a frame before they look for it.
        EXPECT_EQ(banner(), nullptr) << "configured on the next turn";
        ui.frame();
        OFNotificationView* b = banner();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->notice()->text(), "New high score! Saving locally.");
        EXPECT_TRUE(b->statusIndicator()->isHidden());
        const float restY = position == 1 ? 430 : 20;  // the status bar shows along the top
        EXPECT_EQ(b->frame(), gfx::makeRect(0, restY, 320, 50));
        // The frame already holds the resting place while presentation() gives what is drawn at
        // this moment. The two differ during the slide and agree once its 0.25 s are over.
        EXPECT_NE(b->presentation().center.y, b->center().y) << "still sliding in";
        ui.advance(0.3);
        EXPECT_EQ(b->presentation().center.y, b->center().y);
        // The clock is now at 2.3 s: the stay ended at 2.25 s, yet the banner is still in the
        // window while it slides out. Another 0.6 s passes the end at 2.75 s.
        ui.advance(2.0);
        EXPECT_NE(banner(), nullptr);
        ui.advance(0.6);
        EXPECT_EQ(banner(), nullptr) << "gone after 0.25 + 2 + 0.5 s";
    }
    EXPECT_EQ(host.delegate.calls.size(), 2u);
}

TEST_F(Banners, TheFrontObjectsFailureBannerShowsTheFailureIcon) {
    // The failure notice is also logged, so the line has to be declared, and before the call that
    // causes it.
    expectLog("Online client: Unable to login to ZaruZudiv. Restart to try again.");
    auto notice = OFNotificationData::dataWithText("Unable to login to ZaruZudiv. Restart to try again.", 2);
    // Goes through the OFStatusBanners adapter, which takes the status as an enum, rather than
    // calling the dispatcher with a picture name. The picture must come out the same.
    OFStatusBanners(banners).showBackgroundNotice(*notice, 3, OFNotificationStatus::Failure, "");
    ui.frame();
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->statusIndicator()->isHidden());
    ASSERT_NE(b->statusIndicator()->image(), nullptr);
    // Compares pointers, not pixels, and so relies on a name giving the same shared image each
    // time it is looked up.
    EXPECT_EQ(b->statusIndicator()->image(), ui::Image::named(OFNotificationStatusFailure).get());
}

TEST_F(Banners, AnAchievementShowsItsTitleAndScoreOrTruncatedPercentage) {
    // A full 100 percent shows the achievement's score, 25, with the points picture. Less shows
    // the percentage with its fraction dropped, 42.7 giving 42%, and the lock picture. A negative
    // percentage hides both the value and the picture.
    const struct {
        double percent;
        const char* value;  // null: hidden
        const char* status;
    } cases[] = {
        {100, "25", "OFRuzezPointsWhite.png"},
        {42.7, "42%", "ORuzezPercentLockWhite.png"},
        {0, "0%", "ORuzezPercentLockWhite.png"},
        {-1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        auto data = OFUnlockedAchievementNotificationData::dataWithAchievement(
            OFAchievementSummary{"a1", "First Kilometre", 25, ""}, c.percent);
        banners.showAchievementNotice(*data);
        ui.frame();
        auto* b = dynamic_cast<OFAchievementNotificationView*>(banner());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->notice()->text(), "'First Kilometre'");
        EXPECT_EQ(b->achievementValueText()->isHidden(), c.value == nullptr);
        if (c.value) {
            EXPECT_EQ(b->achievementValueText()->text(), c.value);
        }
        EXPECT_EQ(b->statusIndicator()->isHidden(), c.status == nullptr);
        if (c.status) {
            EXPECT_EQ(b->statusIndicator()->image(), ui::Image::named(c.status).get());
        }
        EXPECT_EQ(b->notificationImage()->image(), ui::Image::named("OFUnlockedAchievementIcon.png").get());
        // Slide in 0.25 s, stay 4 s, slide out 0.5 s: 4.75 s in all, with 0.1 s to spare. The
        // banner must be gone, or the next round would find this one.
        ui.advance(0.25 + 4 + 0.6);
        ASSERT_EQ(banner(), nullptr) << "4 s";
    }
    // The delegate receives the notice's general text, whereas the banner itself shows the
    // achievement's title in quotes.
    EXPECT_EQ(host.delegate.calls.front(), "show:Achievement Unlocked!");
}

TEST_F(Banners, AnAchievementWithAnIconUrlShowsOnceTheIconHasDownloaded) {
    auto data = OFUnlockedAchievementNotificationData::dataWithAchievement(
        OFAchievementSummary{"a2", "Ten Bridges", 10, "https://media.example/a2.png"}, 100);
    banners.showAchievementNotice(*data);
    ui.frame();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].url, "https://media.example/a2.png");
    EXPECT_EQ(banner(), nullptr);
    // Completes the request without a picture. That still ends the wait, so a missing icon delays
    // the banner but does not suppress it.
    downloads[0].done(std::nullopt);
    ui.frame();
    EXPECT_NE(banner(), nullptr);
}

// Two separate reasons to show nothing. A refusal by the delegate is reported back to it; an open
// hub stops the notice without either a show or a refused call, which is why only one entry is
// recorded for the two notices.
TEST_F(Banners, RefusedOrHubOpenBannersShowNothing) {
    host.delegate.allow = false;
    auto data = OFNotificationData::dataWithText("Achievement Unlocked!", 6);
    banners.showBackgroundNotice(*data, OFNotificationStatusFailure);
    host.delegate.allow = true;
    host.hubOpen = true;
    banners.showBackgroundNotice(*data, OFNotificationStatusFailure);
    // Half a second is enough for a queued banner to have appeared.
    ui.advance(0.5);
    EXPECT_EQ(banner(), nullptr);
    EXPECT_EQ(host.delegate.calls, std::vector<std::string>{"refused:Achievement Unlocked!"});
}

TEST_F(Banners, AServerNotificationWaitsForBothDownloadsAndReplacesTheDefaultNotice) {
    // A waiting default notice, which the server notification must clear as soon as it is shown.
    banners.setDefaultBackgroundNotice(
        OFNotificationData::dataWithTextCategoryAndType("Submitted", 6, 4).get(), "");
    core::Ref<OFServerNotification> n(
        dynamic_cast<OFServerNotification*>(OFServerNotification::create().get()));
    n->text = "Welcome back";
    n->detail = "Tester";
    n->backgroundImage = "https://media.example/back.png";
    n->iconImage = "https://media.example/icon.png";
    n->score = "";
    banners.showServerNotification(*n);
    EXPECT_EQ(banners.defaultBackgroundNotice(), nullptr);
    // The delegate hears of the notice at once, before the pictures arrive, so a show call does
    // not mean that a banner is on screen yet.
    EXPECT_EQ(host.delegate.calls, std::vector<std::string>{"show:Welcome back"});
    ui.frame();
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(banner(), nullptr);
    downloads[0].done(std::nullopt);  // a failed download still counts
    ui.frame();
    EXPECT_EQ(banner(), nullptr);
    downloads[1].done(std::nullopt);
    ui.frame();
    auto* b = dynamic_cast<OFServerNotificationView*>(banner());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->twoLineTopLabel()->text(), "Welcome back");
    EXPECT_EQ(b->twoLineBottomLabel()->text(), "Tester");
    // With a detail text the two-line labels take over and the single-line notice is hidden. The
    // text-only notification in the next test uses the single line instead.
    EXPECT_TRUE(b->notice()->isHidden());
    EXPECT_TRUE(b->numberLabel()->isHidden());
    EXPECT_TRUE(b->smallRuzezIconForNumber()->isHidden());
    EXPECT_TRUE(b->statusIndicator()->isHidden()) << "no status picture was named";
    ui.advance(0.25 + 4 + 0.6);
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(Banners, AServerNotificationWithOnlyTextShowsAtOnceAndAHungDownloadGivesUpAfterTenSeconds) {
    core::Ref<OFServerNotification> plain(
        dynamic_cast<OFServerNotification*>(OFServerNotification::create().get()));
    plain->text = "Saved";
    banners.showServerNotification(*plain);
    ui.frame();
    auto* b = dynamic_cast<OFServerNotificationView*>(banner());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->notice()->text(), "Saved");
    EXPECT_TRUE(b->backgroundImage()->isHidden());
    EXPECT_TRUE(b->icon()->isHidden());
    // Longer than the 4.75 s a server banner lasts, so the second half starts with an empty
    // window.
    ui.advance(5);
    ASSERT_EQ(banner(), nullptr);

    core::Ref<OFServerNotification> hung(
        dynamic_cast<OFServerNotification*>(OFServerNotification::create().get()));
    hung->text = "Later";
    hung->statusImage = "https://media.example/status.png";
    banners.showServerNotification(*hung);
    // The completion call is never made here. At 9.5 s the banner still waits; at 10.1 s the limit
    // has passed and it shows without the picture.
    ui.advance(9.5);
    EXPECT_EQ(banner(), nullptr);
    ui.advance(0.6);
    EXPECT_NE(banner(), nullptr) << "the 10-s time-out counts as finished";
}

// Sets a name but no picture address, so a banner for this user asks for no profile download and
// shows the default profile picture.
core::Ref<OFUser> player(const std::string& name) {
    core::Ref<OFUser> user = OFUser::user();
    user->setName(name);
    return user;
}

TEST_F(Banners, AChallengeBannerNamesTheChallengerAndWaitsOnlyForTheChallengesIcon) {
    // The three cases separate the download from the challenge: one waits for an icon, one has a
    // challenger but nothing to fetch, and one has no challenge and so no challenger line or
    // portrait.
    const struct {
        const char* name;
        bool withChallenge;
        const char* iconUrl;
    } cases[] = {
        {"icon to download", true, "https://media.example/duel.png"},
        {"no icon", true, ""},
        {"no challenge", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records outlive a round, and the counts below are meant for one round only.
        downloads.clear();
        host.delegate.calls.clear();
        std::optional<OFChallengeSummary> challenge;
        if (c.withChallenge) challenge = OFChallengeSummary{player("Ann"), c.iconUrl};
        auto data = OFReceivedChallengeNotificationData::dataWithChallenge(challenge);
        EXPECT_EQ(data->notificationCategory(), 3);
        EXPECT_EQ(data->notificationType(), 5);
        banners.showChallengeNotice(*data);
        EXPECT_EQ(host.delegate.calls, std::vector<std::string>{"show:New Challenge!"});
        ui.frame();
        // True when the address is not empty. Only then is there a request to complete; in the
        // other cases the banner must be up after the first frame.
        if (*c.iconUrl) {
            ASSERT_EQ(downloads.size(), 1u) << "only the icon: Ann has no picture";
            EXPECT_EQ(downloads[0].url, c.iconUrl);
            EXPECT_EQ(banner(), nullptr) << "waits for the icon";
            downloads[0].done(std::nullopt);
            ui.frame();
        }
        auto* b = dynamic_cast<OFChallengeNotificationView*>(banner());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->notice()->text(), "New Challenge!");
        // Holds in the downloading case too, because that request was completed without a picture
        // and the default icon stays.
        EXPECT_EQ(b->challengeIcon()->image(), ui::Image::named("OFDefaultChallengeIcon.png").get());
        EXPECT_EQ(b->challengerText()->isHidden(), !c.withChallenge);
        EXPECT_EQ(b->challengerProfileImage()->isHidden(), !c.withChallenge);
        if (c.withChallenge) {
            EXPECT_EQ(b->challengerText()->text(), "Ann has challenged you!");
            EXPECT_EQ(b->challengerProfileImage()->image(),
                      ui::Image::named("OFProfileIconDefault.png").get());
        } else {
            EXPECT_TRUE(b->statusIndicator()->isHidden());
        }
        // At 4.15 s the banner is within its 4.25 s of sliding in and staying; 0.7 s later, at
        // 4.85 s, the slide out has ended as well.
        ui.advance(0.25 + 3.9);
        EXPECT_NE(banner(), nullptr) << "4 s";
        ui.advance(0.7);
        ASSERT_EQ(banner(), nullptr);
    }
}

TEST_F(Banners, ATappedBannerRunsItsResponseOnceAndLeavesAtOnce) {
    int responses = 0;
    auto data = OFReceivedChallengeNotificationData::dataWithChallenge(OFChallengeSummary{player("Ann"), ""});
    // The call counts into a local variable, so it must not run after the test's scope ends.
    data->setInputResponse(OFInputResponsePerformSelector::withCall([&] { ++responses; }).get());
    banners.showChallengeNotice(*data);
    ui.advance(0.3);
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->frame(), gfx::makeRect(0, 430, 320, 50));
    ui.tap({25, 455});  // on the icon: the banner takes the touch
    // The second tap comes while the banner is already on its way out, and must not run the
    // response again.
    ui.tap({160, 455});
    EXPECT_EQ(responses, 1);
    // Covers the 0.5 s slide out alone. Without the tap the banner would have stayed until 4.25 s.
    ui.advance(0.6);
    EXPECT_EQ(banner(), nullptr) << "slid out at once, not after 4 s";

    // A banner without a response lets the tap by and stays its time.
    auto plain = OFNotificationData::dataWithText("Saved", 5);
    banners.showBackgroundNotice(*plain, OFNotificationStatusSuccess);
    ui.advance(0.3);
    ASSERT_NE(banner(), nullptr);
    ui.tap({160, 455});
    ui.advance(1.0);
    EXPECT_NE(banner(), nullptr);
}

// A banner without a response never takes a tap meant for what it covers:
// at the top, over a page's back button, a tap on its notice, its icon or
// its background reaches the button, while the banner stays its time.
TEST_F(Banners, ABannerWithoutAResponsePassesTapsToTheControlUnderIt) {
    // The button's target: it counts the taps that get past the banner.
    class Taps : public core::Object {
    public:
        void tapped(core::Object*) { ++count; }
        int count = 0;
    };
    host.position = 0;  // the top left
    core::Ref<ui::Button> back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setFrame(gfx::makeRect(0, 0, 320, 80));  // the status bar and a navigation bar
    // Added before the banner is shown, so the banner lies above the button and is asked first
    // about a touch.
    window->addSubview(back.get());
    core::Ref<Taps> taps(new Taps);
    back->addTarget(taps.get(), CORE_SELECTOR(Taps, tapped), ui::ControlEvent::TouchUpInside);
    // The failure status is chosen so that the icon is visible and can be one of the places
    // tapped.
    banners.showBackgroundNotice(*OFNotificationData::dataWithText("New high score! Saving locally.", 5),
                                 OFNotificationStatusFailure);
    ui.advance(0.3);
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->frame().intersects(back->frame())) << "the banner covers the button";
    // Taps are given in window coordinates, while the labels and icons are placed inside the
    // banner.
    const auto middleOf = [](const ui::View* v) {
        return v->convertPointToWindow({v->bounds().midX(), v->bounds().midY()});
    };
    // Two points in from the banner's bottom-right corner, (318, 68) for a frame from y 20 to 70:
    // background, clear of the notice and the icon.
    const gfx::Point body = {b->frame().maxX() - 2, b->frame().maxY() - 2};
    for (const gfx::Point p : {middleOf(b->notice()), middleOf(b->statusIndicator()), body}) ui.tap(p);
    EXPECT_EQ(taps->count, 3);
    EXPECT_NE(banner(), nullptr) << "it stays its time";
}

TEST_F(Banners, TheDashboardStripCentresItsTextAndArrowAndAnswersTaps) {
    core::Ref<ui::Image> arrow = ui::Image::named(OFDashboardNotificationView::kArrow);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(ui::Image::named(OFDashboardNotificationView::kBackground), nullptr);
    // Read from the picture, so that the layout expected below follows the arrow's real width.
    const float a = arrow->size().width;
    auto font = gfx::SystemFont::boldSystemFontOfSize(11);
    // Wide enough to overflow the strip, which brings in the limit on the content's width. It must
    // outlive the table, which holds only a pointer to its characters.
    const std::string longText(200, 'W');
    const struct {
        const char* text;
        bool landscape;
        float width;
    } cases[] = {
        {"3 new challenges", false, 320}, {"3 new challenges", true, 480}, {longText.c_str(), false, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 20) + (c.landscape ? " landscape" : " portrait"));
        auto strip = OFDashboardNotificationView::notificationWithText(c.text, c.landscape);
        EXPECT_EQ(strip->frame(), gfx::makeRect(0, 0, c.width, 21));
        EXPECT_EQ(strip->background()->frame(), gfx::makeRect(0, 0, c.width, 21));
        const float t = gfx::sizeWithFont(c.text, font.get(), {c.width, 21}).width;
        // Text, a gap of 2 and the arrow are centred as one block. A text 100 wide and an arrow 10
        // wide in a 320 strip give 112, so the block starts at 104 and the arrow at 206. For the
        // long text the block is cut to 320 and starts at 0.
        const float contentWidth = std::min(c.width, t + a + 2);
        const float left = std::floor((c.width - contentWidth) / 2);
        // The text's room ends before the arrow: a long text is cut with an
        // ellipsis there rather than run under the arrow and off the strip.
        EXPECT_EQ(strip->label()->frame(), gfx::makeRect(left, 2, contentWidth - a - 2, 21));
        EXPECT_EQ(strip->arrow()->frame().origin.x, left + contentWidth - a);
        // The arrow is centred on the strip's 21 points, half being 10.5, then lowered by the same
        // 2 points as the label.
        EXPECT_EQ(strip->arrow()->frame().origin.y, 10.5f - arrow->size().height / 2 + 2);
        EXPECT_GE(left, 0);
        EXPECT_LE(strip->arrow()->frame().maxX(), c.width) << "never wider than the strip";
        EXPECT_EQ(strip->label()->shadowOffset(), (gfx::Size{1, 0}));
        // A free top margin lets the strip stay at the bottom edge when the view holding it
        // changes height.
        EXPECT_TRUE(strip->autoresizingMask() & ui::Autoresizing::FlexibleTopMargin);
    }

    int taps = 0;
    auto strip = OFDashboardNotificationView::notificationWithText("Tap me", false);
    // Places the strip along the bottom of the window: 480 - 21 = 459.
    strip->setFrame(gfx::makeRect(0, 459, 320, 21));
    window->addSubview(strip.get());
    ui.tap({160, 470});
    EXPECT_EQ(taps, 0) << "no response, nothing";
    strip->setInputResponse(OFInputResponsePerformSelector::withCall([&] { ++taps; }).get());
    // Near the right end, away from the middle: the whole strip answers, not just its text. The
    // tap after it is outside the strip and must not count.
    ui.tap({310, 470});
    ui.tap({160, 100});
    EXPECT_EQ(taps, 1);
    strip->removeFromSuperview();
}

// --- fitting and waiting ---------------------------------------------------------------------

// The client's notices, the longest it shows in a text banner, fit whole in
// the banner's text beside its icons: with the failure icon and without.
TEST_F(Banners, TheClientsNoticesFitTheBannerWhole) {
    const char* notices[] = {
        "New high score! Saving locally.",        "Unable to login to ZaruZudiv. Restart to try again.",
        "Welcome back, Annabel, you are OFFLINE", "Hi Annabel! You have 12 unread messages.",
        "Downloaded Achievement Information",     "Check your date & time settings.",
    };
    // Each notice is tried with both statuses, since the icon takes width from the text and may
    // force another line.
    for (const char* status : {OFNotificationStatusFailure, ""}) {
        for (const char* text : notices) {
            SCOPED_TRACE(std::string(text) + (*status ? ", failure icon" : ""));
            auto data = OFNotificationData::dataWithText(text, 5);
            banners.showBackgroundNotice(*data, status);
            ui.frame();
            OFNotificationView* b = banner();
            ASSERT_NE(b, nullptr);
            const ui::Label& notice = *b->notice();
            const gfx::Rect room = notice.frame();
            // Measures the text wrapped to the label's width with practically unlimited height, so
            // the result is the height the whole text needs and not one already cut to the label.
            const gfx::Size needed =
                gfx::sizeWithFont(text, notice.font(), {room.size.width, 1e6f}, gfx::LineBreakMode::WordWrap);
            EXPECT_LE(needed.height, room.size.height);
            // The frame being tall enough does not suffice, because the label also stops at its
            // line limit. The extra point absorbs rounding in the measured height.
            EXPECT_LE(needed.height, float(notice.numberOfLines()) * notice.font()->lineHeight() + 1);
            if (*status) {
                EXPECT_LE(room.maxX(), b->statusIndicator()->frame().minX()) << "clear of the icon";
            }
            // Past the 2.75 s a text banner lasts, so the next notice is measured in its own
            // banner.
            ui.advance(3.0);
            ASSERT_EQ(banner(), nullptr);
        }
    }
}

// A banner that comes while an alert is up waits for it: the player answers
// the alert first and then sees the banner slide in, never behind the alert.
TEST_F(Banners, ABannerWaitsForTheAlertsToGoAndThenSlidesIn) {
    // Two alerts, so that the banner is shown to wait for the last one and not merely for the one
    // that was up when it came.
    core::Ref<ui::AlertView> first = ui::AlertView::alertWithTitle("NEW HIGHSCORE", "", nullptr, "OK", {});
    core::Ref<ui::AlertView> second = ui::AlertView::alertWithTitle("Sure?", "", nullptr, "OK", {});
    first->show();
    auto data = OFNotificationData::dataWithText("New high score! Saving locally.", 5);
    banners.showBackgroundNotice(*data, OFNotificationStatusFailure);
    ui.advance(1.0);
    EXPECT_EQ(banner(), nullptr) << "not behind the alert";
    second->show();
    // By now 4 s have passed since the notice, more than a text banner's whole 2.75 s. Its time
    // must therefore start when it appears and not when it is asked for.
    ui.advance(3.0);
    EXPECT_EQ(banner(), nullptr) << "still waiting";
    // Return answers one alert at a time, so the first press leaves the other one up and the
    // banner still held back.
    ui.key(gl::Key::Return);
    ui.advance(1.0);
    EXPECT_EQ(banner(), nullptr) << "one alert is still up";
    ui.key(gl::Key::Return);
    ui.advance(0.21);  // the fade ends
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr) << "in the game's window once the alerts are gone";
    // Caught in mid-slide, which shows that the banner starts its entrance after the alerts
    // instead of having finished it unseen behind them.
    EXPECT_NE(b->presentation().center.y, b->center().y) << "sliding in";
    ui.advance(0.3);
    EXPECT_EQ(b->presentation().center.y, b->center().y);
    // From here the timing is that of an undelayed banner: still present about 2.3 s after it
    // appeared, and gone 0.6 s later.
    ui.advance(2.0);
    EXPECT_NE(banner(), nullptr) << "it stays its whole time";
    ui.advance(0.6);
    EXPECT_EQ(banner(), nullptr);
}

}  // namespace
