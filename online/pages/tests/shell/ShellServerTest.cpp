// The shell's error screens against the test server, through the client's
// real failure path (provider -> front -> dashboard -> screen made by name):
// a reply refused for maintenance (450) shows the server's notice; failing
// page requests push one dead end, never two on a stack; the must-be-online
// screen leaves by itself once the server's connection faults end and its
// route is reported up again. The inbox (the page against the server)
// makes the requests; a plain screen shown full screen stands for the
// dashboard, with the stage's stack as the error screens' target.
#include <gtest/gtest.h>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/messaging/OFSubscriptionService.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/testing/PageStage.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/views/Device.h"

namespace {

using testserver::ConnectionFault;
using testserver::get;
using testserver::Reply;

// The route to the game server, as the test says it is.
class ScriptedRoute final : public net::NetworkReachability {
public:
    explicit ScriptedRoute(bool* up) : m_up(up) {}
    bool getFlags(uint32_t& flags) override {
        flags = *m_up ? uint32_t{net::kReachabilityReachable} : 0u;
        return true;
    }
    bool schedule(Callback callback) override {
        changed = std::move(callback);
        return true;
    }
    void unschedule() override { changed = nullptr; }
    Callback changed;

private:
    bool* m_up;
};

class ShellServer : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(messaging::OFSubscriptionService::make(parts()));
        installed = std::make_unique<OFDashboardInstallation>();
        OFPages::registerClasses();
        screens = installed->seams().screens;
        m_front.screens = screens;
    }
    void TearDown() override {
        m_front.screens = nullptr;
        OFDashboard::setActiveNavigationTarget(nullptr);
        target = nullptr;
        installed = nullptr;
        OFReachability::Shutdown();
        net::NetworkReachability::setFactory(nullptr);
        PageStage::TearDown();
    }
    // The inbox at the root of the stage's stack, its first load answered.
    OFInboxController* showInbox() {
        show("Inbox");
        EXPECT_TRUE(waitLoaded());
        return dynamic_cast<OFInboxController*>(stage().page());
    }
    // A plain screen full screen as the dashboard; errors go to the stage's stack.
    void openDashboardOverTheStack() {
        target = std::make_unique<OFNavigationControllerTarget>(stage().navigation());
        OFDashboard::setActiveNavigationTarget(target.get());
        OFDashboard::presentRootControllerWithModal(ui::ViewController::viewController().get());
        stage().driver().advance(0.6);
        ASSERT_TRUE(OFDashboard::isShowingFullScreen());
    }
    size_t errorScreensOnTheStack() {
        size_t n = 0;
        for (const auto& page : stage().navigation()->viewControllers())
            if (dynamic_cast<OFErrorScreen*>(page.get())) ++n;
        return n;
    }
    template <class Screen>
    Screen* waitForTop() {
        Screen* top = nullptr;
        dashboardtesting::DashboardStage::waitUntil([&] {
            stage().driver().advance(0.05);
            top = dynamic_cast<Screen*>(stage().navigation()->topViewController());
            return top != nullptr;
        });
        return top;
    }

    std::unique_ptr<OFDashboardInstallation> installed;
    std::unique_ptr<OFNavigationControllerTarget> target;
    OFScreensPresenter* screens = nullptr;
};

TEST_F(ShellServer, AMaintenanceReplyShowsTheServersNotice) {
    OFInboxController* inbox = showInbox();
    ASSERT_NE(inbox, nullptr);
    openDashboardOverTheStack();
    srv()
        .on(get("subscriptions.xml"))
        .reply(Reply::maintenance(
            "<server_interruption_notice>ZaruZudiv is down for scheduled maintenance until 06:00 UTC."
            "</server_interruption_notice>"));
    inbox->reloadDataFromServer();
    auto* notice = waitForTop<OFServerMaintenanceNoticeController>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), "Maintenance");
    EXPECT_EQ(notice->messageView()->text(), "ZaruZudiv is down for scheduled maintenance until 06:00 UTC.");
}

TEST_F(ShellServer, FailingPageRequestsPushOneDeadEndNeverTwo) {
    OFInboxController* inbox = showInbox();
    ASSERT_NE(inbox, nullptr);
    openDashboardOverTheStack();
    srv().on(get("subscriptions.xml")).reply(Reply::status(500));
    inbox->reloadDataFromServer();
    inbox->reloadDataFromServer();
    auto* error = waitForTop<OFDeadEndErrorController>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "Please try your request again in a few moments.");

    // The page below fails again while another page lies over the dead end:
    // the stack already has one.
    show(ui::ViewController::viewController().get());
    inbox->reloadDataFromServer();
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return srv().log().count(get("subscriptions.xml")) >= 4u; }));
    stage().driver().advance(0.5);
    EXPECT_EQ(errorScreensOnTheStack(), 1u);
}

// A dead end is the screen's width and 0.4 of its height where nothing
// places it; the dashboard's stack gives it its page area, as it gives every
// page, and no "Done". Pushed on a stack that presents a modal screen (a
// flow of its own, as the friend picker's), it closes the dashboard with its
// "Done": its view, its file's, loads in that stack.
TEST_F(ShellServer, TheDeadEndOfAStackPresentingAModalScreenClosesTheDashboardWithDone) {
    core::Ref<OFDeadEndErrorController> alone = OFDeadEndErrorController::deadEndErrorWithMessage("Alone.");
    ASSERT_NE(alone, nullptr);
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();
    EXPECT_EQ(alone->view()->frame(), gfx::makeRect(0, 0, screen.width(), 0.4f * screen.height()));

    OFInboxController* inbox = showInbox();
    ASSERT_NE(inbox, nullptr);
    openDashboardOverTheStack();
    srv().on(get("subscriptions.xml")).reply(Reply::status(500));
    inbox->reloadDataFromServer();
    auto* plain = waitForTop<OFDeadEndErrorController>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->navigationItem()->rightBarButtonItem(), nullptr) << "no modal screen: no Done";
    EXPECT_EQ(plain->view()->frame(), stage().navigation()->pageFrame()) << "the stack places its page";

    core::Ref<OFNavigationController> flow =
        OFNavigationController::controllerWithRootViewController(ui::ViewController::viewController().get());
    stage().window()->addSubview(flow->view());
    flow->presentModalViewController(ui::ViewController::viewController().get(), false);
    core::Ref<OFDeadEndErrorController> closing =
        OFDeadEndErrorController::deadEndErrorWithMessage("Unable to download your friends list.");
    ASSERT_NE(closing, nullptr);
    flow->pushViewController(closing.get(), false);
    ui::BarButtonItem* done = closing->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->systemItem(), ui::BarButtonSystemItem::Done);
    ASSERT_TRUE(OFDashboard::isShowingFullScreen());
    done->sendAction();
    stage().driver().advance(1);
    EXPECT_FALSE(OFDashboard::isShowingFullScreen()) << "Done closed the dashboard";
    flow->view()->removeFromSuperview();
}

TEST_F(ShellServer, MustBeOnlineLeavesOnceTheConnectionFaultsEnd) {
    bool routeUp = false;
    ScriptedRoute* route = nullptr;
    net::NetworkReachability::setFactory([&](const std::string&) {
        auto made = std::make_unique<ScriptedRoute>(&routeUp);
        if (!route) route = made.get();  // the client's watch; a failed load asks for one of its own
        return made;
    });
    OFReachability::Initialize();
    ASSERT_NE(route, nullptr);

    // The server resets the page's connection: the page cannot load (the
    // transport's text in the log).
    expectLog("Request failed: ");
    srv().api().nextConnections(1).fault(ConnectionFault::Reset);
    OFInboxController* inbox = showInbox();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->emptyDataSetMessage(), std::nullopt) << "nothing came";
    core::Ref<OFDeadEndErrorController> offline =
        OFDeadEndErrorController::mustBeOnlineErrorWithMessage("Connect to the internet to see your inbox.");
    ASSERT_NE(offline, nullptr);
    show(offline.get());
    route->changed(0);  // still down: the screen stays
    stage().driver().advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), offline.get());

    // The faults have ended (one connection) and the route comes back.
    routeUp = true;
    route->changed(net::kReachabilityReachable);
    stage().driver().advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), inbox) << "popped itself";
    inbox->reloadDataFromServer();
    EXPECT_TRUE(waitLoaded());
    EXPECT_EQ(inbox->emptyDataSetMessage(), std::optional<std::string>("Your inbox is empty."));
}

}  // namespace
