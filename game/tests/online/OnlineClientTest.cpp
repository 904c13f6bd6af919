// The game's seam to the online client as the player meets it: the client
// starts without a server and sends nothing; the approval question is an
// alert whose two buttons store the answer; start-up installs the messaging
// context's answers (presence's service registration); the seam shuts the
// client down; the presence front reads the page on top of the dashboard
// and reloads the inbox's list when it is there; without a server the
// game's ONLINE SCORES opens the offline dashboard and Escape leaves it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "engine/testing/UiStage.h"
#include "game/Highscore.h"
#include "game/Online.h"
#include "game/OnlineClient.h"
#include "game/OnlinePresence.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/presence/OFPresenceService.h"
#include "online/services/scores/OFHighScoreService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace {

class GameOnline : public ::testing::Test {
protected:
    GameOnline() {
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        const std::string settings = dir_.file("settings.xml");
        std::ofstream(settings) << "<config><environment-release/></config>";  // no server
        setenv("VARNOTREK_ONLINE_SETTINGS", settings.c_str(), 1);
        core::UserDefaults::resetStandard();
        ZaruZudiv::setSecretStore(std::make_shared<OFFileSecretStore>(dir_.file("oauth-tokens")));
    }
    ~GameOnline() override {
        client_.shutdown();
        ZaruZudiv::setSecretStore(nullptr);
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        unsetenv("XDG_CONFIG_HOME");
    }
    static ui::AlertView* alert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }

    core::testing::TempDir dir_;
    enginetest::UiStage stage_;
    game::OnlineClient client_;
};

TEST_F(GameOnline, WithoutAServerTheClientStartsOfflineAndAsksNothing) {
    client_.initialize(game::productCredentials());
    ASSERT_NE(ZaruZudiv::sharedInstance(), nullptr);
    stage_.advance(0.5);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress());
    EXPECT_EQ(ZaruZudiv::applicationDisplayName(), "Veltrano");
    client_.shutdown();
    EXPECT_EQ(ZaruZudiv::sharedInstance(), nullptr);
}

TEST_F(GameOnline, StartUpMakesTheFrontTheClientContextAndShutdownRemovesIt) {
    client_.initialize(game::productCredentials());
    EXPECT_EQ(OFClientContext::current(), &ZaruZudiv::context());
    ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::string("42"));
    EXPECT_EQ(OFClientContext::currentClientApplicationId(), "42");
    EXPECT_EQ(OFClientContext::currentLocalUserId(), "") << "nobody logged in";
    EXPECT_EQ(game::OnlinePresence::shared().localUserId(), std::nullopt);
    EXPECT_EQ(OFClientServices::get<presence::OFPresenceService>(), nullptr) << "no bootstrap answer yet";
    client_.shutdown();
    EXPECT_EQ(OFClientContext::current(), nullptr);
    EXPECT_EQ(OFClientContext::currentClientApplicationId(), "");
}

// The running client's full start registers every name of the registry's
// start order: the table's services, the offline store and its services
// (open from the main loop's next pass), the front's bootstrap service and
// presence; each runs and is found by type, but for the owner-started ones
// written below.
TEST_F(GameOnline, EveryNameOfTheStartOrderIsRegisteredAfterTheFullStart) {
    const std::map<std::string_view, const char*> notRunningHere = {
        {"OFOfflineService", "the store itself, no request service: OFOfflineService::sharedInstance()"},
        {"OFPresenceService", "made by the presence link at the first bootstrap answer; no server here"},
    };
    std::filesystem::create_directories(dir_.file("Documents"));
    setenv("VARNOTREK_DOCUMENTS", dir_.file("Documents").c_str(), 1);
    client_.initialize(game::productCredentials());
    stage_.advance(0.1);
    for (const char* name : OFClientServices::startOrder()) {
        EXPECT_NE(OFClientServices::registeredService(name), nullptr) << name << " is not registered";
        if (!notRunningHere.contains(name))
            EXPECT_NE(OFClientServices::instance(name), nullptr) << name << " is not running";
    }
    EXPECT_NE(OFClientServices::get<OFCloudStorageService>(), nullptr);
    EXPECT_NE(OFClientServices::get<OFHighScoreService>(), nullptr);
    client_.shutdown();
    for (const char* name : OFClientServices::startOrder())
        EXPECT_EQ(OFClientServices::instance(name), nullptr) << name << " still runs after shutdown";
    unsetenv("VARNOTREK_DOCUMENTS");
}

// An inbox whose list requests are counted, not sent.
class CountingInbox : public OFInboxController {
public:
    static core::Ref<CountingInbox> make() {
        core::Ref<CountingInbox> page(new CountingInbox);
        page->initWithStyle(ui::TableViewStyle::Plain);
        return page;
    }
    void doIndexAction(const OFDelegate&, const OFDelegate&) override { ++requests; }
    int requests = 0;
};

TEST_F(GameOnline, ThePresenceFrontReadsTheDashboardsTopPageAndReloadsTheInbox) {
    using Top = presence::OFPresenceFront::DashboardTop;
    game::OnlinePresence& front = game::OnlinePresence::shared();
    client_.initialize(game::productCredentials());
    core::Ref<CountingInbox> inbox = CountingInbox::make();
    EXPECT_EQ(front.dashboardTop(), Top::None) << "closed";
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, 0);

    OFDashboard::presentRootControllerWithTabbedDashboard(OFTabbedDashboardController::defaultTab());
    stage_.advance(0.6);
    auto* dashboard =
        dynamic_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    ASSERT_NE(dashboard, nullptr);
    ui::NavigationController* nav = dashboard->navigationController();
    EXPECT_EQ(front.dashboardTop(), Top::Other) << "the tab's page";

    nav->pushViewController(inbox.get(), false);
    stage_.advance(0.1);
    EXPECT_EQ(front.dashboardTop(), Top::Inbox);
    const int shown = inbox->requests;  // showing it asked once already
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, shown + 1);

    // Under a conversation the inbox is left alone.
    nav->pushViewController(OFConversationController::conversationWithId("7", nullptr).get(), false);
    stage_.advance(0.1);
    EXPECT_EQ(front.dashboardTop(), Top::Conversation);
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, shown + 1);

    OFDashboard::dismissDashboard();
    stage_.advance(1.0);
    EXPECT_EQ(front.dashboardTop(), Top::None);
    client_.shutdown();
}

// A fresh install with no server: ONLINE SCORES on the high-score screen
// asks nothing and opens the dashboard in its offline mode; Escape closes it
// and the high-score screen is there again.
TEST_F(GameOnline, WithoutAServerOnlineScoresOpensTheOfflineDashboardAndEscapeLeavesIt) {
    setenv("VARNOTREK_DOCUMENTS", dir_.file("Documents").c_str(), 1);
    client_.initialize(game::productCredentials());
    core::Ref<CCScene> scores = game::Highscore::scene();
    stage_.director()->runWithScene(scores.get());
    stage_.frame();
    auto* screen = dynamic_cast<game::Highscore*>(scores->children()->objectAtIndex(0));
    ASSERT_NE(screen, nullptr);
    screen->openTheRuzez();
    stage_.advance(0.6);
    EXPECT_EQ(alert(), nullptr) << "no approval question";
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    EXPECT_EQ(dashboard->navigationController()->topViewController()->title(),
              OFTabbedDashboardController::kOfflineTitle);

    stage_.ui().key(gl::Key::Escape);
    stage_.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_EQ(stage_.director()->runningScene(), scores.get());
    client_.shutdown();
    unsetenv("VARNOTREK_DOCUMENTS");
}

TEST_F(GameOnline, TheApprovalAlertStoresThePlayersAnswer) {
    struct Case {
        const char* button;
        const char* stored;
    };
    for (const Case& c : {Case{"Yes", "YES"}, Case{"No", "NO"}}) {
        SCOPED_TRACE(c.button);
        core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);
        client_.initialize(game::productCredentials());
        ZaruZudiv::presentUserRuzezApprovalModal({}, {});
        stage_.frame();
        ui::AlertView* a = alert();
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->numberOfButtons(), 2);
        const int index = a->buttonTitleAtIndex(0) == c.button ? 0 : 1;
        ASSERT_EQ(a->buttonTitleAtIndex(index), c.button);
        stage_.ui().tap(a->buttonAtIndex(index));
        stage_.advance(0.3);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(core::UserDefaults::standard().stringForKey(ZaruZudivKeys::kUserRuzezApproval), c.stored);
        EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress()) << "no server: nothing is sent";
        client_.shutdown();
    }
}

}  // namespace
