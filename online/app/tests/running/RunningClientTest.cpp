// The running client as the game meets it: it starts without a server and
// sends nothing; the approval question is the approval screen, whose two
// buttons store the answer; start-up makes the front the client context and wires the
// presence front; stop() undoes start() (the registrations, the banners'
// host, the context) and the client starts again; the presence front reads
// the page on top of the dashboard and reloads the inbox's list when it is
// there; the offline store hands the game its database handle.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "online/app/OFOnlinePresence.h"
#include "online/app/OFRunningClient.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFFrontContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFUser.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/presence/OFPresenceService.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/store/OFOfflineStoreSession.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

class RunningClientLife : public ::testing::Test {
protected:
    RunningClientLife() {
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        const std::string settings = m_dir.file("settings.xml");
        std::ofstream(settings) << "<config><environment-release/></config>";  // no server
        setenv("VARNOTREK_ONLINE_SETTINGS", settings.c_str(), 1);
        core::UserDefaults::resetStandard();
        m_window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
    }
    ~RunningClientLife() override {
        m_client.stop();
        m_window = nullptr;
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        unsetenv("XDG_CONFIG_HOME");
    }
    // The client's start logs that it stays offline.
    void start() {
        core::testing::expectLog("the online client stays offline");
        m_client.start({OFRunningClient::productKeyFromSettings(),
                        OFRunningClient::productSecretFromSettings(), "Varnotrek",
                        std::make_shared<OFFileSecretStore>(m_dir.file("oauth-tokens"))});
    }
    static ui::AlertView* alert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }

    core::testing::TempDir m_dir;
    ui::testing::Driver m_ui;
    core::Ref<ui::Window> m_window;
    OFRunningClient m_client;
};

TEST_F(RunningClientLife, WithoutAServerTheClientStartsOfflineAndAsksNothing) {
    start();
    ASSERT_NE(ZaruZudiv::sharedInstance(), nullptr);
    EXPECT_TRUE(m_client.isRunning());
    m_ui.advance(0.5);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress());
    EXPECT_FALSE(m_client.isBusy()) << "no server: nothing to finish";
    EXPECT_EQ(ZaruZudiv::applicationDisplayName(), "Varnotrek");
    m_client.stop();
    EXPECT_EQ(ZaruZudiv::sharedInstance(), nullptr);
    EXPECT_FALSE(m_client.isRunning());
}

// One client runs at a time: a second start, of the same client or of
// another while a front runs, changes nothing and says it was ignored.
TEST_F(RunningClientLife, ASecondStartIsIgnoredAndSaysSo) {
    start();
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    OFOnlinePresence* presence = m_client.presence();
    core::LogCapture log{"Online client: already running; this start is ignored"};
    start();
    OFRunningClient other;
    other.start({OFRunningClient::productKeyFromSettings(), OFRunningClient::productSecretFromSettings(),
                 "Varnotrek", std::make_shared<OFFileSecretStore>(m_dir.file("other-tokens"))});
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "Online client: already running; this start is ignored"),
              2);
    EXPECT_FALSE(other.isRunning());
    EXPECT_EQ(ZaruZudiv::sharedInstance(), front);
    EXPECT_EQ(m_client.presence(), presence);
    m_client.stop();
}

TEST_F(RunningClientLife, StartUpMakesTheFrontTheClientContextAndWiresPresence) {
    start();
    EXPECT_EQ(OFClientContext::current(), &ZaruZudiv::context());
    ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::string("42"));
    EXPECT_EQ(OFClientContext::currentClientApplicationId(), "42");
    EXPECT_EQ(OFClientContext::currentLocalUserId(), "") << "nobody logged in";
    ASSERT_NE(m_client.presence(), nullptr);
    EXPECT_EQ(OFClientServices::registeredService("OFPresenceService"), m_client.presence());
    EXPECT_EQ(m_client.presence()->localUserId(), std::nullopt);
    EXPECT_EQ(OFClientServices::get<presence::OFPresenceService>(), nullptr) << "no bootstrap answer yet";
    m_client.stop();
    EXPECT_EQ(OFClientContext::current(), nullptr);
    EXPECT_EQ(OFClientContext::currentClientApplicationId(), "");
}

// The offline store, once open, has the front open the game's own handle
// on its file: the tables the store made are there; stopping closes it.
TEST_F(RunningClientLife, TheOfflineStoreHandsTheGameItsDatabase) {
    start();
    ASSERT_TRUE(
        core::RunLoop::main()->runUntil([] { return ZaruZudiv::getOfflineDatabaseHandle() != nullptr; }, 5))
        << "the store opens on the main loop's next pass";
    int version = 0;
    sqlite3_exec(
        ZaruZudiv::getOfflineDatabaseHandle(), "SELECT version FROM table_versions WHERE name = 'users'",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &version, nullptr);
    EXPECT_EQ(version, 1) << "the store's own tables";
    m_client.stop();
    EXPECT_EQ(ZaruZudiv::getOfflineDatabaseHandle(), nullptr);
}

// stop() takes away what start() put in place (the registrations, the
// dashboard's answer to screen requests), so nothing of the stopped client
// is reached; a second start wires everything again.
TEST_F(RunningClientLife, StopUndoesStartAndTheClientStartsAgain) {
    core::testing::expectLog("OFDeadEndErrorController has no cancel action");  // asked with no arguments
    core::testing::expectLog("no dashboard to show DeadEndError");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        for (const char* name : {"OFOfflineService", "OFPresenceService"})
            EXPECT_NE(OFClientServices::registeredService(name), nullptr) << name;
        ZaruZudiv::context().presentModal({"DeadEndError", {}, {}});
        EXPECT_NE(OFDashboard::getRootController(), nullptr) << "the dashboard answers the screen requests";
        OFDashboard::destroyDashboard();
        m_client.stop();
        OFFrontContext::shared().presentModal({"DeadEndError", {}, {}});
        EXPECT_EQ(OFDashboard::getRootController(), nullptr) << "a stopped client's requests reach nothing";
        EXPECT_EQ(ZaruZudiv::sharedInstance(), nullptr);
        EXPECT_EQ(m_client.presence(), nullptr);
        EXPECT_EQ(m_client.storeSession(), nullptr);
        for (const char* name : {"OFOfflineService", "OFPresenceService"})
            EXPECT_EQ(OFClientServices::registeredService(name), nullptr) << name;
    }
}

// The full start registers every name of the registry's start order: the
// table's services, the offline store and its services (open from the main
// loop's next pass), the front's bootstrap service and presence; each runs
// and is found by type, but for the owner-started ones written below.
TEST_F(RunningClientLife, EveryNameOfTheStartOrderIsRegisteredAfterTheFullStart) {
    const std::map<std::string_view, const char*> notRunningHere = {
        {"OFOfflineService", "the store itself, no request service: the running client's storeSession()"},
        {"OFPresenceService", "made by the presence link at the first bootstrap answer; no server here"},
    };
    std::filesystem::create_directories(m_dir.file("Documents"));
    setenv("VARNOTREK_DOCUMENTS", m_dir.file("Documents").c_str(), 1);
    start();
    m_ui.advance(0.1);
    for (const char* name : OFClientServices::startOrder()) {
        EXPECT_NE(OFClientServices::registeredService(name), nullptr) << name << " is not registered";
        if (!notRunningHere.contains(name)) {
            EXPECT_NE(OFClientServices::instance(name), nullptr) << name << " is not running";
        }
    }
    EXPECT_NE(OFClientServices::get<OFCloudStorageService>(), nullptr);
    EXPECT_NE(OFClientServices::get<OFHighScoreService>(), nullptr);
    ASSERT_NE(m_client.storeSession(), nullptr);
    ASSERT_NE(m_client.storeSession()->store(), nullptr) << "the store is the session's, opened";
    EXPECT_EQ(OFClientServices::get<OFHighScoreService>(), &m_client.storeSession()->store()->highScores());
    m_client.stop();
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

TEST_F(RunningClientLife, ThePresenceFrontReadsTheDashboardsTopPageAndReloadsTheInbox) {
    using Top = presence::OFPresenceFront::DashboardTop;
    start();
    OFOnlinePresence& front = *m_client.presence();
    core::Ref<CountingInbox> inbox = CountingInbox::make();
    EXPECT_EQ(front.dashboardTop(), Top::None) << "closed";
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, 0);

    OFDashboard::presentRootControllerWithTabbedDashboard(OFTabbedDashboardController::defaultTab());
    m_ui.advance(0.6);
    auto* dashboard =
        dynamic_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    ASSERT_NE(dashboard, nullptr);
    ui::NavigationController* nav = dashboard->navigationController();
    EXPECT_EQ(front.dashboardTop(), Top::Other) << "the tab's page";

    nav->pushViewController(inbox.get(), false);
    m_ui.advance(0.1);
    EXPECT_EQ(front.dashboardTop(), Top::Inbox);
    const int shown = inbox->requests;  // showing it asked once already
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, shown + 1);

    // Under a conversation the inbox is left alone.
    nav->pushViewController(OFConversationController::conversationWithId("7", nullptr).get(), false);
    m_ui.advance(0.1);
    EXPECT_EQ(front.dashboardTop(), Top::Conversation);
    front.reloadInbox();
    EXPECT_EQ(inbox->requests, shown + 1);

    OFDashboard::dismissDashboard();
    m_ui.advance(1.0);
    EXPECT_EQ(front.dashboardTop(), Top::None);
}

// A friend's presence the service heard of reaches the pages as
// OFNSNotificationFriendPresenceChanged: the friend's record under "user"
// and "online" or "offline" under "presence", each logged.
TEST_F(RunningClientLife, ThePresenceFrontPostsAFriendsPresenceChange) {
    start();
    OFOnlinePresence& front = *m_client.presence();
    std::vector<std::string> heard;
    const core::Ref<core::Object> observer = core::NotificationCenter::defaultCenter().addObserverForName(
        OFNSNotificationFriendPresenceChanged, nullptr, [&](core::Notification* n) {
            const core::Value* user = n->userInfo().find("user");
            const core::Value* name = user ? user->find("name") : nullptr;
            const core::Value* presence = n->userInfo().find("presence");
            heard.push_back(std::string(name ? name->asString().view() : "?") + " " +
                            std::string(presence ? presence->asString().view() : "?"));
        });
    core::Ref<OFUser> bob = OFUser::user();
    bob->setResourceId("42");
    bob->setName("Bob");
    core::testing::expectLog("User: Bob, Presence: online");
    core::testing::expectLog("User: Bob, Presence: offline");
    front.friendPresenceChanged(*bob, true);
    front.friendPresenceChanged(*bob, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"Bob online", "Bob offline"}));
}

// Without a server the approval screen stores either answer and closes:
// there is no account to look up.
TEST_F(RunningClientLife, TheApprovalScreenStoresThePlayersAnswer) {
    struct Case {
        bool use;
        const char* stored;
    };
    for (const Case& c : {Case{true, "YES"}, Case{false, "NO"}}) {
        SCOPED_TRACE(c.stored);
        core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);
        start();
        ZaruZudiv::presentUserRuzezApprovalModal({}, {});
        m_ui.advance(0.6);
        OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController();
        ASSERT_NE(frame, nullptr);
        auto* approval =
            dynamic_cast<OFUserRuzezApprovalController*>(frame->navController()->topViewController());
        ASSERT_NE(approval, nullptr);
        EXPECT_EQ(approval->appNameLabel()->text(), "Varnotrek is ZaruZudiv Enabled!");
        m_ui.tap(c.use ? approval->useButton() : approval->dontUseButton());
        m_ui.advance(1.0);
        EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr);
        EXPECT_EQ(core::UserDefaults::standard().stringForKey(ZaruZudivKeys::kUserRuzezApproval), c.stored);
        EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress()) << "no server: nothing is sent";
        m_client.stop();
    }
}

}  // namespace
