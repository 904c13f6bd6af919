#pragma once
// The stage every page is tested on: a client logged in to the local test
// server (clienttesting::LoggedInClient; its registerRunning() makes the
// page's service the running one of its class, so the page finds it as it
// does in the game), a dashboard state of its own (OFDashboardState), the
// page classes registered for the controller loader with the dashboard's
// prefix and suffix, the game's bundle as the build
// draws it (the suite depends on game_assets), and a dashboard stage: the
// headless driver, a shown window and a framed navigation stack
// (dashboardtesting::DashboardStage) that is the dashboard's active one, as
// the selected tab's stack is in the game (pages that open others there, and
// error screens, use it).
//
//   class Inbox : public pagestesting::PageStage {
//       void SetUp() override {
//           PageStage::SetUp();
//           registerRunning(messaging::OFSubscriptionService::make(parts()));
//       }
//   };
//   TEST_F(Inbox, …) {
//       show("Inbox");                 // made by name, as the dashboard makes it
//       ASSERT_TRUE(waitLoaded());
//       EXPECT_EQ(rowTexts()[0], "Bo | IM Conversation");
//   }
//
// Every test's log check holds (docs/testing.md): a line the page logs fails
// the test unless the test declared it, expectLog("not found").
//
// Tear-down takes the stack down, then the client and its registrations.
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFService.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/testing/DashboardStage.h"
#include "online/messaging/OFConversationService.h"
#include "online/pages/OFPages.h"
#include "online/services/community/OFAbuseReporter.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/social/OFProfileService.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace pagestesting {

class PageStage : public clienttesting::LoggedInClient {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
        core::testing::useBuildAssetsAsMainBundle();
        m_dashboardState = std::make_unique<OFDashboardState>();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        OFPages::registerClasses();
        // The frame's views (banner, comparison user), as a stack registers
        // them on first use: a page's file may name them before one exists.
        if (!ui::ClassRegistry::shared().find("OFPlayerBannerCell"))
            OFFramedNavigationController::registerClasses(ui::ClassRegistry::shared());
        m_stage = std::make_unique<dashboardtesting::DashboardStage>(stageOptions());
    }
    void TearDown() override {
        // A test that ended early (a failed assertion) may leave requests in
        // flight: they go first, and with them the pages they hold, while
        // the stack those pages stand in is still there.
        if (m_provider) m_provider->shutdown();
        OFDashboard::setActiveNavigationTarget(nullptr);
        m_activeTarget = nullptr;
        m_stage = nullptr;
        m_dashboardState = nullptr;
        core::Bundle::setMainBundle(nullptr);
        LoggedInClient::TearDown();
    }

    // Makes S the running one unless one runs already (a suite's own stays).
    template <class S>
    void keepRunning() {
        if (!OFClientServices::get<S>()) registerRunning(S::make(parts()));
    }
    // The services the player's profile page asks, for tests whose page
    // opens a profile: the game has them running.
    void runProfileServices() {
        keepRunning<OFProfileService>();
        keepRunning<OFFriendsService>();
        keepRunning<messaging::OFConversationService>();
        keepRunning<OFAbuseReportService>();
    }

    // The driver's screen (a large-screen suite answers largeScreen()).
    virtual ui::testing::DriverOptions stageOptions() const { return {}; }
    // A large screen, 768 × 1024.
    static ui::testing::DriverOptions largeScreen() {
        ui::testing::DriverOptions options;
        options.screen = {768, 1024};
        return options;
    }

    // The page the loader makes for `name`, shown (null, and a test
    // failure, when no page has that name).
    core::Ref<ui::ViewController> show(const std::string& name) {
        core::Ref<ui::ViewController> page = OFDashboard::loadController(name);
        EXPECT_NE(page, nullptr) << "no page is registered as " << name;
        if (page) show(page.get());
        return page;
    }
    // The page P (OFPages::load), shown; null, and a test failure, when none
    // loads.
    template <OFPages::NamedPage P>
    core::Ref<P> show() {
        core::Ref<P> page = OFPages::load<P>();
        EXPECT_NE(page, nullptr) << "no page is registered as " << P::kName;
        if (page) show(page.get());
        return page;
    }
    void show(ui::ViewController* page) {
        m_stage->show(page);
        makeStackActive();
    }
    bool waitLoaded(double seconds = 20) { return m_stage->waitLoaded(seconds); }
    std::vector<std::string> rowTexts(int section = 0) { return m_stage->rowTexts(section); }
    void tapRow(int row, int section = 0) { m_stage->tapRow(row, section); }
    bool tapRow(int row, int section, dashboardtesting::RowSpot spot) {
        return m_stage->tapRow(row, section, spot);
    }
    // The path of `name` in a folder of the test's own, removed with the
    // stage (two runs on one machine never share a file).
    std::string testFile(const std::string& name) const { return m_files.file(name); }
    bool screenshot(const std::string& path) {
        std::string error;
        const bool written = m_stage->screenshot(path, &error);
        EXPECT_TRUE(written) << path << ": " << error;
        return written;
    }
    dashboardtesting::DashboardStage& stage() { return *m_stage; }
    // Declares a log line (a substring of it) the test causes.
    void expectLog(std::string text) { m_stage->expectLog(std::move(text)); }

private:
    // The stage's stack (made by its first show) as the dashboard's active one.
    void makeStackActive() {
        if (m_activeTarget || !m_stage->navigation()) return;
        m_activeTarget = std::make_unique<OFNavigationControllerTarget>(m_stage->navigation());
        OFDashboard::setActiveNavigationTarget(m_activeTarget.get());
    }

    std::unique_ptr<OFDashboardState> m_dashboardState;  // the dashboard's and the loader's
    std::unique_ptr<dashboardtesting::DashboardStage> m_stage;
    core::testing::TempDir m_files;
    std::unique_ptr<OFNavigationControllerTarget> m_activeTarget;
};

}  // namespace pagestesting
