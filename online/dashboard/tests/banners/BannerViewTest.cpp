// Status banners in a headless window on a stepped clock: where they rest
// and when they come and go, a refused banner, and a server notification
// that waits for its two picture downloads.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "online/dashboard/OFAchievementNotificationView.h"
#include "online/dashboard/OFNotification.h"
#include "online/dashboard/OFNotificationView.h"
#include "online/dashboard/OFServerNotificationView.h"
#include "online/dashboard/OFStatusBanners.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"

namespace {

// A notification delegate that refuses when told to and records the calls.
class Delegate : public OFNotificationDelegate {
public:
    virtual ~Delegate() = default;
    std::optional<bool> isZaruZudivNotificationAllowed(const OFNotificationData&) override { return allow; }
    void notificationWillShow(const OFNotificationData& d) override {
        calls.push_back("show:" + d.notificationText());
    }
    void handleDisallowedNotification(const OFNotificationData& d) override {
        calls.push_back("refused:" + d.notificationText());
    }
    bool allow = true;
    std::vector<std::string> calls;
};

class Host : public OFNotificationHost {
public:
    virtual ~Host() = default;
    bool isDashboardHubOpen() override { return hubOpen; }
    bool isDisabled() override { return false; }
    ui::View* topApplicationWindow() override { return window; }
    int notificationPosition() override { return position; }
    int dashboardOrientation() override { return 1; }
    OFNotificationDelegate* notificationDelegate() override { return &delegate; }
    ui::View* window = nullptr;
    int position = 1;
    bool hubOpen = false;
    Delegate delegate;
};

class Banners : public ::testing::Test {
protected:
    void SetUp() override {
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(VT_GAME_BUNDLE).get());
        OFNotificationView::registerClasses(ui::ClassRegistry::shared());
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        host.window = window.get();
        OFNotification::sharedInstance().setHost(&host);
        OFImageView::setDownloader([this](const std::string& url, OFImageView::Done done) {
            downloads.push_back({url, std::move(done)});
            return core::Ref<core::Object>();
        });
    }
    void TearDown() override {
        OFImageView::setDownloader(nullptr);
        OFNotification::sharedInstance().setHost(nullptr);
        OFNotification::sharedInstance().clearDefaultNotice();
        window = nullptr;
        core::Bundle::setMainBundle(nullptr);
    }
    OFNotificationView* banner() {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<OFNotificationView*>(v.get())) return b;
        return nullptr;
    }

    ui::testing::Driver ui;
    Host host;
    core::Ref<ui::Window> window;
    struct Download {
        std::string url;
        OFImageView::Done done;
    };
    std::vector<Download> downloads;
};

TEST_F(Banners, ATextBannerSlidesInAtItsPositionStaysTwoSecondsAndLeaves) {
    for (int position : {1, 0}) {
        SCOPED_TRACE(position);
        host.position = position;
        auto data = OFNotificationData::dataWithText("New high score! Saving locally.", 5);
        OFNotification::sharedInstance().showBackgroundNotice(*data, OFNotificationStatusSuccess);
        EXPECT_EQ(banner(), nullptr) << "configured on the next turn";
        ui.frame();
        OFNotificationView* b = banner();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->notice()->text(), "New high score! Saving locally.");
        EXPECT_TRUE(b->statusIndicator()->isHidden());
        const float restY = position == 1 ? 430 : 20;  // the status bar shows along the top
        EXPECT_EQ(b->frame(), gfx::makeRect(0, restY, 320, 50));
        EXPECT_NE(b->presentation().center.y, b->center().y) << "still sliding in";
        ui.advance(0.3);
        EXPECT_EQ(b->presentation().center.y, b->center().y);
        ui.advance(2.0);
        EXPECT_NE(banner(), nullptr);
        ui.advance(0.6);
        EXPECT_EQ(banner(), nullptr) << "gone after 0.25 + 2 + 0.5 s";
    }
    EXPECT_EQ(host.delegate.calls.size(), 2u);
}

TEST_F(Banners, TheFrontObjectsFailureBannerShowsTheFailureIcon) {
    auto notice = OFNotificationData::dataWithText("Unable to login to ZaruZudiv. Restart to try again.", 2);
    OFStatusBanners::shared().showBackgroundNotice(*notice, 3, OFNotificationStatus::Failure, "");
    ui.frame();
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->statusIndicator()->isHidden());
    ASSERT_NE(b->statusIndicator()->image(), nullptr);
    EXPECT_EQ(b->statusIndicator()->image(), ui::Image::named(OFNotificationStatusFailure).get());
}

TEST_F(Banners, AnAchievementShowsItsTitleAndScoreOrTruncatedPercentage) {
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
        OFNotification::sharedInstance().showAchievementNotice(*data);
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
        ui.advance(0.25 + 4 + 0.6);
        ASSERT_EQ(banner(), nullptr) << "4 s";
    }
    EXPECT_EQ(host.delegate.calls.front(), "show:Achievement Unlocked!");
}

TEST_F(Banners, AnAchievementWithAnIconUrlShowsOnceTheIconHasDownloaded) {
    auto data = OFUnlockedAchievementNotificationData::dataWithAchievement(
        OFAchievementSummary{"a2", "Ten Bridges", 10, "https://media.example/a2.png"}, 100);
    OFNotification::sharedInstance().showAchievementNotice(*data);
    ui.frame();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].url, "https://media.example/a2.png");
    EXPECT_EQ(banner(), nullptr);
    downloads[0].done(std::nullopt);
    ui.frame();
    EXPECT_NE(banner(), nullptr);
}

TEST_F(Banners, RefusedOrHubOpenBannersShowNothing) {
    host.delegate.allow = false;
    auto data = OFNotificationData::dataWithText("Achievement Unlocked!", 6);
    OFNotification::sharedInstance().showBackgroundNotice(*data, OFNotificationStatusFailure);
    host.delegate.allow = true;
    host.hubOpen = true;
    OFNotification::sharedInstance().showBackgroundNotice(*data, OFNotificationStatusFailure);
    ui.advance(0.5);
    EXPECT_EQ(banner(), nullptr);
    EXPECT_EQ(host.delegate.calls, std::vector<std::string>{"refused:Achievement Unlocked!"});
}

TEST_F(Banners, AServerNotificationWaitsForBothDownloadsAndReplacesTheDefaultNotice) {
    OFNotification::sharedInstance().setDefaultBackgroundNotice(
        OFNotificationData::dataWithTextCategoryAndType("Submitted", 6, 4).get(), "");
    core::Ref<OFServerNotification> n(
        dynamic_cast<OFServerNotification*>(OFServerNotification::create().get()));
    n->text = "Welcome back";
    n->detail = "Tester";
    n->backgroundImage = "https://media.example/back.png";
    n->iconImage = "https://media.example/icon.png";
    n->score = "";
    OFNotification::sharedInstance().showServerNotification(*n);
    EXPECT_EQ(OFNotification::sharedInstance().defaultBackgroundNotice(), nullptr);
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
    OFNotification::sharedInstance().showServerNotification(*plain);
    ui.frame();
    auto* b = dynamic_cast<OFServerNotificationView*>(banner());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->notice()->text(), "Saved");
    EXPECT_TRUE(b->backgroundImage()->isHidden());
    EXPECT_TRUE(b->icon()->isHidden());
    ui.advance(5);
    ASSERT_EQ(banner(), nullptr);

    core::Ref<OFServerNotification> hung(
        dynamic_cast<OFServerNotification*>(OFServerNotification::create().get()));
    hung->text = "Later";
    hung->statusImage = "https://media.example/status.png";
    OFNotification::sharedInstance().showServerNotification(*hung);
    ui.advance(9.5);
    EXPECT_EQ(banner(), nullptr);
    ui.advance(0.6);
    EXPECT_NE(banner(), nullptr) << "the 10-s time-out counts as finished";
}

}  // namespace
