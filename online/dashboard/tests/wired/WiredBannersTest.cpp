// The front object wired to the dashboard and the banners, against the local
// HTTPS test server in a headless window: a request's banner shows the
// failure icon when the request fails and none when it succeeds, a server
// notification in a reply becomes its own banner, and without a session the
// login flow answers in the open dashboard or with a banner.
#include <gtest/gtest.h>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFService.h"
#include "online/dashboard/banners/OFNotificationView.h"
#include "online/dashboard/banners/OFServerNotificationView.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFErrorScreen.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/pages/shell/OFShellPages.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

using kernelnet::Recorder;
using testserver::get;
using testserver::Reply;

class Scores : public OFService {
public:
    static core::Ref<Scores> make() { return core::Ref<Scores>(new Scores); }

protected:
    void populateKnownResources(OFResourceNameMap&) override {}
};

class WiredBanners : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        // The client's start and its login: its version and server, and the
        // welcome banner's text.
        expectLog("Using ZaruZudiv version");
        expectLog("Online client: Welcome back, ");
        core::testing::useBuildAssetsAsMainBundle();
        OFNotificationView::registerClasses(ui::ClassRegistry::shared());
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        core::UserDefaults::resetStandard();
        // A returning player: approved, and done with the first run's
        // linking screen (no offer to link a network after the login), whose
        // client then looks for the player's position: the device gives one.
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        core::UserDefaults::standard().setBool(ZaruZudivKeys::kDoneWithGetTheMost, true);
        setenv("VARNOTREK_LOCATION", "45.46,9.19", 1);
        driver = std::make_unique<ui::testing::Driver>();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        installed = std::make_unique<OFDashboardInstallation>();
        OFShellPages::registerClasses(ui::ClassRegistry::shared());  // the error screens
        OFFrontSeams seams = installed->seams();
        seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek",
                              {{"ZaruZudivSettingNotificationPosition", int64_t(1)}}, nullptr,
                              std::move(seams));
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
        scores = Scores::make();
        scores->init(*ZaruZudiv::sharedInstance()->provider(), *ZaruZudiv::sharedInstance());
        clearBanners();
    }
    void TearDown() override {
        scores = nullptr;
        ZaruZudiv::shutdown();
        installed = nullptr;
        window = nullptr;
        driver.reset();
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("VARNOTREK_LOCATION");
        core::Bundle::setMainBundle(nullptr);
        KernelNet::TearDown();
    }
    OFNotificationView* banner() {
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<OFNotificationView*>(v.get())) return b;
        return nullptr;
    }
    void clearBanners() {
        driver->advance(3);  // the login banner comes and goes
        while (OFNotificationView* b = banner()) b->removeFromSuperview();
    }
    void callWithBanner(Recorder& r) {
        scores->performAction("scores.xml", nullptr, "GET", r.onSuccess(), r.onFailure(), 1,
                              OFNotificationData::dataWithText("Submitting", 1).get(), false);
        ASSERT_TRUE(waitUntil([&] {
            driver->frame();
            return r.done();
        }));
        driver->frame();
    }

    std::unique_ptr<ui::testing::Driver> driver;
    core::Ref<ui::Window> window;
    std::unique_ptr<OFDashboardInstallation> installed;
    core::Ref<Scores> scores;
};

TEST_F(WiredBanners, ARequestsBannerShowsTheFailureIconOnlyWhenItFails) {
    srv().on(get("scores.xml")).times(1).reply(Reply::status(500, ""));
    auto failed = Recorder::make();
    callWithBanner(*failed);
    EXPECT_EQ(failed->failures, 1);
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->notice()->text(), "Submitting");
    EXPECT_FALSE(b->statusIndicator()->isHidden());
    EXPECT_EQ(b->statusIndicator()->image(), ui::Image::named(OFNotificationStatusFailure).get());
    clearBanners();

    srv().on(get("scores.xml")).times(1).reply(Reply::xml("<resources/>"));
    auto ok = Recorder::make();
    callWithBanner(*ok);
    EXPECT_EQ(ok->successes, 1);
    b = banner();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->statusIndicator()->isHidden());
}

TEST_F(WiredBanners, AServerNotificationInAReplyBecomesItsOwnBanner) {
    srv()
        .on(get("scores.xml"))
        .times(1)
        .reply(Reply::xml("<resources></resources>"))  // the decoration needs an open root
        .decorate(testserver::Decor::serverNotification({"Double points today", ""}));
    auto r = Recorder::make();
    scores->performAction("scores.xml", nullptr, "GET", r->onSuccess(), r->onFailure(), 0, nullptr, false);
    ASSERT_TRUE(waitFor(*r));
    driver->frame();
    auto* b = dynamic_cast<OFServerNotificationView*>(banner());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->notice()->text(), "Double points today");
}

TEST_F(WiredBanners, ASignedInLaunchOpensTheTabAndPushesWhatLoads) {
    ASSERT_TRUE(ZaruZudiv::isOnline());
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    page->setTitle("Scores");
    page->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416)).get());
    expectLog("ZaruZudiv: no screen named NoSuchScreen");
    OFDashboard::launchDashboard(nullptr, "MyRuzez", {page, std::string("NoSuchScreen")});
    driver->advance(1);
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    EXPECT_EQ(dashboard->selectedTab(), "MyRuzez");
    ASSERT_EQ(dashboard->navigationController()->viewControllers().size(), 2u)
        << "the unknown name is skipped";
    EXPECT_EQ(dashboard->navigationController()->topViewController(), page.get());
    OFDashboard::dismissDashboard();
    driver->advance(1);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
}

// Opened without a tab, the dashboard shows the tab the login named
// ("initial_dashboard_screen"), and its default tab once the player has
// withdrawn the approval.
TEST_F(WiredBanners, ALaunchWithoutATabOpensTheTabTheLoginNamed) {
    ASSERT_TRUE(ZaruZudiv::isOnline());
    ZaruZudiv::setUserText(ZaruZudivKeys::kInitialDashboardScreen, std::string("MyRuzez"));
    for (const bool approved : {true, false}) {
        SCOPED_TRACE(approved ? "approved" : "not approved");
        if (!approved) core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "NO");
        OFDashboard::presentRootControllerWithTabbedDashboard({});
        driver->advance(1);
        ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
        auto* dashboard =
            static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
        EXPECT_EQ(dashboard->selectedTab(), approved ? "MyRuzez" : "GameProfile");
        OFDashboard::dismissDashboard();
        driver->advance(1);
    }
}

// A name that the screen before it gives a meaning (the state's launch
// entries: after the leaderboard list, a board's id) pushes the screen that
// answers it, or nothing when it names nothing; first in the list, or after
// a screen that gives it none, it is a screen's name.
TEST_F(WiredBanners, ANameTheScreenBeforeItGivesAMeaningPushesItsScreen) {
    const auto page = [](const std::string& title) {
        core::Ref<ui::ViewController> made = ui::ViewController::viewController();
        made->setTitle(title);
        made->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416)).get());
        return made;
    };
    installed->state().setLaunchEntryAfter(
        [&page](ui::ViewController& previous,
                const std::string& name) -> std::optional<core::Ref<ui::ViewController>> {
            if (previous.title() != "Boards") return std::nullopt;
            if (name == "lb7") return page("Scores of lb7");
            return core::Ref<ui::ViewController>();
        });
    expectLog("ZaruZudiv: no screen named lb7");
    const struct {
        const char* what;
        std::vector<OFDashboard::Entry> entries;
        size_t pages;     // on the tab's stack, its root included
        const char* top;  // the title on top
    } cases[] = {
        {"a board after the list", {page("Boards"), std::string("lb7")}, 3, "Scores of lb7"},
        {"an unknown board", {page("Boards"), std::string("lb9")}, 2, "Boards"},
        {"after another screen", {page("Other"), std::string("lb7")}, 2, "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OFDashboard::launchDashboard(nullptr, "GameProfile", c.entries);
        driver->advance(1);
        ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
        auto* dashboard =
            static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
        EXPECT_EQ(dashboard->navigationController()->viewControllers().size(), c.pages);
        EXPECT_EQ(dashboard->navigationController()->topViewController()->title(), c.top);
        OFDashboard::dismissDashboard();
        driver->advance(1);
    }
}

TEST_F(WiredBanners, WithoutASessionTheLoginFlowAnswersInTheDashboardOrWithABanner) {
    const std::string kCannotLogIn = "Unable to login to ZaruZudiv. Restart to try again.";
    expectLog("Online client: " + kCannotLogIn);
    ZaruZudiv::sharedInstance()->provider()->destroyLocalCredentials();
    ASSERT_TRUE(ZaruZudiv::sharedInstance()->isGameServerReachable());

    // Launching the dashboard: the failure banner, no dashboard.
    OFDashboard::launchDashboard();
    driver->advance(0.3);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    OFNotificationView* b = banner();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->notice()->text(), kCannotLogIn);
    EXPECT_EQ(b->statusIndicator()->image(), ui::Image::named(OFNotificationStatusFailure).get());
    clearBanners();

    // A request that needs a session while the hub is open: the error screen
    // in the dashboard's stack, nothing sent, no banner.
    OFDashboard::presentRootControllerWithTabbedDashboard("GameProfile");
    driver->advance(0.6);
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto r = Recorder::make();
    scores->performAction("scores.xml", nullptr, "GET", r->onSuccess(), r->onFailure(), 0, nullptr, true);
    driver->advance(0.3);
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    auto* error = dynamic_cast<OFErrorScreen*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), kCannotLogIn);
    EXPECT_EQ(banner(), nullptr);
    // The provider holds the request for the login; anything it handed to a
    // connection has been answered, and so logged by the server, by now.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().count(get("scores.xml")), 0u);
}

}  // namespace
