// The first run as a new player meets it, from empty user defaults, through
// the running client against the local test server: the approval screen,
// the bootstrap screen finding or making the account, the new-account
// screen's name (a taken one refused with the server's reason), the chooser
// for a device with several accounts, and the e-mail login (its request, its
// confirmation, a password kept out of every log, and a failed sign-in that
// keeps the old token and says so); securing the new account with an e-mail
// sign-in, then bootstrapping again; the linking screen that ends the flow;
// signing in with and linking either social network through the fake
// network, and the Fanbase form's connect error when the network's login
// page does not load; the credential screens a 430 opens and the single
// resend; the web approval page; the known credentials.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "online/app/OFRunningClient.h"
#include "online/app/tests/RunningClientNet.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBSession.h"
#include "online/fanbase/FBUrls.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFDoBootstrapController.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFExtendedCredentialControllers.h"
#include "online/pages/account/OFFanbaseAccountLoginController.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFUseNewOrOldAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFUserSettingController.h"
#include "online/pages/account/OFUsersCredentialCell.h"
#include "online/pages/account/OFWebApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/social/OFKnownCredentials.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "online/services/community/OFUserSettingService.h"
#include "online/services/users/OFCredentials.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"
#include "platform/web/WebView.h"
#include "tools/testserver/FanbaseState.h"

namespace {

using testserver::get;
using testserver::post;

class FirstRun : public apptesting::RunningClientNet {
protected:
    template <class T>
    static T* top() {
        return firstRunTop<T>();
    }
    // As waitForFirstRunTop; a bootstrap page on top also says its message.
    template <class T>
    T* waitFor() {
        T* found = waitForFirstRunTop<T>();
        if (!found) {
            if (auto* b = top<OFDoBootstrapController>()) ADD_FAILURE() << b->messageLabel()->text();
        }
        return found;
    }
    static ui::AlertView* alert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // The pages shown by the dashboard's root outside the first-run frame
    // (an overlay's content), when it is a T.
    template <class T>
    static T* rootContent() {
        OFRootController* root = OFDashboard::getRootController();
        return root ? dynamic_cast<T*>(root->contentController()) : nullptr;
    }
    // The page shown over the dashboard (a non-full-screen modal), when it is a T.
    template <class T>
    static T* rootModal() {
        OFRootController* root = OFDashboard::getRootController();
        return root ? dynamic_cast<T*>(root->modalViewController()) : nullptr;
    }
    // The logged-in player with Twitter and Fanbase linked posts a lap
    // record to both, which the server refuses for want of the extended
    // credentials (430); answers the player's id.
    int postLapRecordToBothNetworks() {
        const int me = std::stoi(ZaruZudiv::lastLoggedInUserId());
        for (const char* type : {"twitter", "fbauth"}) srv().model().account().linkCredential(me, type);
        srv().model().account().setFanbaseOwner(testserver::FanbaseState::kUid, me);
        core::Ref<OFSocialNotification> lapRecord = OFSocialNotification::withText(kLapRecord);
        lapRecord->addSendToNetwork(OFSocialNotification::Twitter);
        lapRecord->addSendToNetwork(OFSocialNotification::Fanbase);
        OFClientServices::get<OFSocialNotificationService>()->sendSocialNotification(*lapRecord, {}, {});
        return me;
    }
    static constexpr const char* kLapRecord = "New lap record: 1:02.4";
    // The kernel settings with the fake social network's hosts and key.
    void useSocialNetworkSettings() {
        srv().writeSettingsFile(m_folder.string());
        setenv("VARNOTREK_ONLINE_SETTINGS", (m_folder / "zaruzudiv_internal_settings.xml").c_str(), 1);
        OFSettings::Shutdown();
        OFSettings::Initialize();
    }
    // Pushes the page `name` (a T) onto the live first-run frame's stack.
    template <class T>
    core::Ref<T> pushOnFrame(const std::string& name) {
        core::Ref<T> page = OFPages::load<T>(name);
        OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController();
        if (!page || !frame) return nullptr;
        frame->navController()->pushViewController(page.get(), false);
        m_ui.advance(0.5);
        return page;
    }
    // The e-mail login pushed on the live first-run frame, and the account
    // types it opens; null when either does not come.
    OFSelectAccountTypeController* openAccountTypes() {
        core::Ref<OFZaruZudivAccountLoginController> email =
            pushOnFrame<OFZaruZudivAccountLoginController>("ZaruZudivAccountLogin");
        if (!email) return nullptr;
        email->chooseAccountType();
        return waitFor<OFSelectAccountTypeController>();
    }
    // The device already has Cy's account, the social networks are set up,
    // and the player approves: true once the existing-account screen shows.
    bool approveOnADeviceWithAnAccount() {
        useSocialNetworkSettings();
        srv().model().deviceAccounts().add(ZaruZudiv::deviceIdentifier(), srv().model().addUser("Cy"));
        approve();
        return waitFor<OFExistingAccountController>() != nullptr;
    }
    // Runs the first run of a new device up to the linking screen; the
    // approval screen's delegate counts into `completions`.
    OFLinkSocialNetworksController* runToLinkingScreen(int& completions) {
        const size_t sentBefore = srv().log().entries().size();
        start();
        auto* approval = waitFor<OFUserRuzezApprovalController>();
        if (!approval) return nullptr;
        EXPECT_EQ(srv().log().entries().size(), sentBefore) << "nothing is sent before the approval";
        m_counter = OFCallbackBridge<core::Object>::make([&completions](core::Object*) { ++completions; });
        approval->setApprovedDelegate(m_counter->onSuccess(), {});
        m_ui.tap(approval->useButton());
        // A new account (the device's first) or the one the device used.
        until([&] { return top<OFNewAccountController>() || top<OFExistingAccountController>(); });
        EXPECT_EQ(completions, 0) << "the approval's delegate waits for the account screens";
        if (auto* created = top<OFNewAccountController>())
            m_ui.tap(created->acceptNameButton());  // the name as it came: nothing sent
        else if (auto* existing = top<OFExistingAccountController>())
            m_ui.tap(existing->okButton());
        return waitFor<OFLinkSocialNetworksController>();
    }

    // Runs the first run of a new device to its end: the linking screen
    // left with "Continue" and the first-run frame gone.
    bool finishFirstRun() {
        int completions = 0;
        OFLinkSocialNetworksController* link = runToLinkingScreen(completions);
        if (!link) return false;
        link->onSkip();
        core::testing::expectLog("Welcome back, ");  // the login's banner
        return until(
            [] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; });
    }

    // Starts from empty defaults and answers the approval screen with "Use".
    void approve() {
        const size_t sentBefore = srv().log().entries().size();
        start();
        auto* approval = waitFor<OFUserRuzezApprovalController>();
        ASSERT_NE(approval, nullptr) << "the approval screen asks first";
        EXPECT_EQ(approval->appNameLabel()->text(), "Varnotrek is ZaruZudiv Enabled!");
        EXPECT_EQ(srv().log().entries().size(), sentBefore) << "nothing is sent before the approval";
        m_ui.tap(approval->useButton());
        EXPECT_EQ(core::UserDefaults::standard().stringForKey(ZaruZudivKeys::kUserRuzezApproval), "YES");
    }

    // The Fanbase form opened from the account types, its dialog showing
    // the network's login page (left for the player); null when it does not
    // come.
    OFFanbaseAccountLoginController* openFanbaseFormShowingItsPage(OFSelectAccountTypeController* types) {
        srv().model().fanbase().setPageMode("login", testserver::FanbaseState::PageMode::Form);
        m_ui.tap(types->fanbaseButton());
        auto* form = waitFor<OFFanbaseAccountLoginController>();
        const bool shown = form && until([&] {
                               FBDialog* dialog = form->loginDialog();
                               return dialog && dialog->isShown() && !dialog->webView()->isLoading() &&
                                      dialog->webView()->url().find("login.php") != std::string::npos;
                           });
        return shown ? form : nullptr;
    }

    // What the device keeps of the social network's session: the user id
    // in the defaults, key and secret in the secret store, the network's
    // cookie.
    std::vector<std::string> savedSocialSession() {
        const std::string webUrl = FBHosts::fromSettings(*OFSettings::Instance()).webUrl;
        OFFileSecretStore secrets(m_dir.file("oauth-tokens"));
        std::vector<std::string> found;
        if (core::UserDefaults::standard().integerForKey("FBUserId") != 0) found.push_back("user id");
        for (const char* account : {"FBSessionKey", "FBSessionSecret"})
            if (secrets.find({FBSession::kSecretDomain, testserver::FanbaseState::kAppKey, account}))
                found.push_back(account);
        if (!net::CookieStore::shared().cookiesForUrl(webUrl).empty()) found.push_back("cookie");
        return found;
    }
    inline static const std::vector<std::string> kWholeSocialSession = {"user id", "FBSessionKey",
                                                                        "FBSessionSecret", "cookie"};
    // A new player links Fanbase from the first run's linking screen; true
    // once the device keeps the whole session.
    bool linkFanbaseOnTheLinkingScreen() {
        useSocialNetworkSettings();
        int completions = 0;
        auto* link = runToLinkingScreen(completions);
        if (!link) return false;
        m_ui.tap(link->connectFanbaseButton());
        return waitFor<OFShowMessageAndReturnController>() && savedSocialSession() == kWholeSocialSession;
    }

    core::Ref<OFCallbackBridge<core::Object>> m_counter;
};

// A device the server has not seen: the bootstrap makes an account, the
// new-account screen offers its name; a name another player has is refused
// with the server's reason and stays in the field; a free one, sent by
// Return in the field, is POSTed with id = me, becomes the local user's
// name, and the flow closes.
TEST_F(FirstRun, ANewDeviceMakesAnAccountAndThePlayerNamesIt) {
    srv().model().addUser("Ann");
    approve();
    auto* account = waitFor<OFNewAccountController>();
    ASSERT_NE(account, nullptr);
    const auto boot = srv().log().only(post("bootstrap.xml"));
    EXPECT_EQ(boot.request.paramValue("create_new_account"), "1");
    const std::string made = ZaruZudiv::lastLoggedInUserName();
    EXPECT_EQ(account->nameEntryField()->text(), made);
    EXPECT_EQ(account->useDefaultNameButton()->titleForState(ui::ControlStateBit::Normal),
              std::optional<std::string>("Use " + made));

    struct Case {
        const char* name;
        bool accepted;
        bool byReturn;  // Return in the field, as the accept button
    };
    for (const Case& c : {Case{"Ann", false, false}, Case{"Bob", true, true}}) {
        SCOPED_TRACE(c.name);
        account->nameEntryField()->setText(c.name);
        if (c.byReturn) {
            ASSERT_TRUE(account->nameEntryField()->becomeFirstResponder());
            m_ui.key(gl::Key::Return);
        } else {
            account->submitName();
        }
        ASSERT_TRUE(until([&] { return alert() != nullptr || ZaruZudiv::lastLoggedInUserName() == c.name; }));
        const auto sent = srv().log().all(post("users/update_name.xml")).back();
        EXPECT_EQ(sent.request.paramValue("user[name]"), c.name);
        EXPECT_EQ(sent.request.paramValue("id"), "me");
        if (!c.accepted) {
            ASSERT_NE(alert(), nullptr);
            EXPECT_NE(alert()->message().find("name: is already taken"), std::string::npos)
                << alert()->message();
            EXPECT_EQ(account->nameEntryField()->text(), "Ann");
            EXPECT_TRUE(account->acceptNameButton()->isEnabled());
            alert()->dismissWithClickedButtonIndex(0, false);
        }
    }
    EXPECT_EQ(srv().model().userName(std::stoi(ZaruZudiv::lastLoggedInUserId())), "Bob");
    auto* link = waitFor<OFLinkSocialNetworksController>();
    EXPECT_NE(link, nullptr) << "the linking screen follows the named account";
}

// The new account's name accepted as it came, typed again or left empty
// (the field's placeholder is that name) sends nothing and goes on to the
// linking screen.
TEST_F(FirstRun, TheNewAccountsOwnNameOrAnEmptyFieldSendsNothing) {
    approve();
    auto* account = waitFor<OFNewAccountController>();
    ASSERT_NE(account, nullptr);
    const std::string made = ZaruZudiv::lastLoggedInUserName();
    EXPECT_EQ(account->nameEntryField()->placeholder(), made);
    for (const std::string& typed : {made, std::string()}) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        account->nameEntryField()->setText(typed);
        account->submitName();
        auto* link = waitFor<OFLinkSocialNetworksController>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(account->nameEntryField()->text(), made);
        link->navigationController()->popToViewController(account, false);
        m_ui.advance(0.5);
    }
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(post("users/update_name.xml")), 0u);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserName(), made);
}

// Every login asks for the game's announcements since the player's
// last-seen date, so the fan club's list and badge have them before a page
// asks: never seen, every one is unread. The first run's login counts once
// its account screens are done.
TEST_F(FirstRun, TheLoginFetchesTheGamesAnnouncements) {
    core::testing::expectLog("Welcome back, Player 2");
    ASSERT_TRUE(finishFirstRun());
    ASSERT_TRUE(until([] {
        const OFAnnouncementService* service = OFClientServices::get<OFAnnouncementService>();
        return service && service->announcements();
    })) << "the announcements never came";
    const auto asked = srv().log().only(get("client_applications/1/forums/announcements.xml"));
    EXPECT_NE(asked.request.param("since"), nullptr);
    EXPECT_EQ(OFClientServices::get<OFAnnouncementService>()->unreadAnnouncements(), 4u);
}

// The bootstrap screen never holds the player: a failed bootstrap shows the
// failure under "Error" with Retry and Close; Retry looks again and goes
// on once the server answers; Close ends the flow.
TEST_F(FirstRun, AFailedBootstrapOffersRetryAndClose) {
    core::testing::expectLog("Not Logged In To ZaruZudiv");
    core::testing::expectLog("Welcome back, Player 2, you are OFFLINE");
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "close");
        core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);
        srv().on(post("bootstrap.xml")).times(1).reply(testserver::Reply::status(500));
        approve();
        auto* screen = waitFor<OFDoBootstrapController>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(until([&] { return screen->titleLabel()->text() == "Error"; }));
        EXPECT_EQ(screen->messageLabel()->text(), OFDoBootstrapController::failedMessage());
        EXPECT_FALSE(screen->retryButton()->isHidden());
        EXPECT_FALSE(screen->closeButton()->isHidden());
        if (retry) {
            m_ui.tap(screen->retryButton());
            EXPECT_NE(waitFor<OFNewAccountController>(), nullptr) << "the second bootstrap makes the account";
        } else {
            m_ui.tap(screen->closeButton());
            EXPECT_TRUE(until(
                [] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; }));
        }
        OFDashboard::destroyDashboard();
        m_client.stop();
    }
}

// A device used with two accounts shows the chooser and sends no bootstrap
// until one is chosen.
TEST_F(FirstRun, ADeviceWithTwoAccountsGetsTheChooser) {
    const int ann = srv().model().addUser("Ann");
    const int bob = srv().model().addUser("Bob");
    const std::string udid = ZaruZudiv::deviceIdentifier();
    srv().model().deviceAccounts().add(udid, ann);
    srv().model().deviceAccounts().add(udid, bob);
    approve();
    auto* chooser = waitFor<OFExistingAccountController>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(chooser->selectUserWidget(), nullptr);
    // Nobody is signed in to ask anything of the fixture's own: every request
    // handed to a connection (a bootstrap among them) has been answered, and
    // so logged by the server, once none loads.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), 0u);
}

// ---- the account chooser inside the dashboard

// The page on top of the tabbed dashboard's selected stack, when it is a T.
template <class T>
T* onDashboard() {
    OFRootController* root = OFDashboard::getRootController();
    auto* dashboard = root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    OFNavigationController* stack = dashboard ? dashboard->navigationController() : nullptr;
    return stack ? dynamic_cast<T*>(stack->topViewController()) : nullptr;
}

class AccountChooser : public FirstRun {
protected:
    // A finished first run as Ann, the device's account, and Bob added to
    // the device's accounts afterwards; then the switch-user shortcut.
    OFUseNewOrOldAccountController* openChooser() {
        const std::string udid = ZaruZudiv::deviceIdentifier();
        ann = srv().model().addUser("Ann");
        srv().model().deviceAccounts().add(udid, ann);
        if (!finishFirstRun()) return nullptr;
        EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), std::to_string(ann));
        bob = srv().model().addUser("Bob");
        srv().model().deviceAccounts().add(udid, bob);
        OFDashboardShortcuts::launch(OFDashboardShortcuts::switchUserPage());
        OFUseNewOrOldAccountController* chooser = nullptr;
        until([&] {
            chooser = onDashboard<OFUseNewOrOldAccountController>();
            return chooser && !chooser->sections().empty() && !chooser->isShowingLoadingScreen();
        });
        return chooser;
    }
    // The names of the accounts the chooser lists, in order.
    static std::vector<std::string> listed(OFUseNewOrOldAccountController& chooser) {
        std::vector<std::string> names;
        for (const auto& section : chooser.sections())
            for (size_t i = 0; section->page && i < section->page->count(); ++i)
                if (auto* user = dynamic_cast<OFUser*>(section->page->objectAtIndex(i)))
                    names.push_back(user->name());
        return names;
    }
    // Taps the chooser's row of `name`.
    void tapAccount(OFUseNewOrOldAccountController& chooser, const std::string& name) {
        const std::vector<std::string> names = listed(chooser);
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        ui::TableViewCell* cell = chooser.tableView()->cellForRowAtIndexPath({0, int(at - names.begin())});
        ASSERT_NE(cell, nullptr);
        m_ui.tap(cell);
    }

    int ann = 0, bob = 0;
};

// The switch-user shortcut opens the chooser on "My Ruzez" over the tab's own
// page: the device's accounts from users/for_device.xml under the header and
// over the e-mail button. A tapped account is bootstrapped into; "Switch
// Accounts" names it and its Continue pops to the tab's first page.
TEST_F(AccountChooser, TheShortcutListsTheDevicesAccountsAndSwitchingLogsInAsTheChosenOne) {
    OFUseNewOrOldAccountController* chooser = openChooser();
    ASSERT_NE(chooser, nullptr) << "the shortcut opens the chooser";
    OFRootController* root = OFDashboard::getRootController();
    auto* dashboard = dynamic_cast<OFTabbedDashboardController*>(root->contentController());
    EXPECT_EQ(dashboard->selectedTab(), "MyRuzez");
    EXPECT_EQ(dashboard->navigationController()->viewControllers().size(), 2u) << "over the tab's own page";
    EXPECT_EQ(chooser->title(), "Choose Account");
    EXPECT_EQ(srv().log().all(get("users/for_device.xml")).back().request.paramValue("udid"),
              ZaruZudiv::deviceIdentifier());
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"Ann", "Bob"}));
    ASSERT_NE(chooser->tableView()->tableHeaderView(), nullptr);
    ASSERT_NE(chooser->footerButton(), nullptr);
    EXPECT_EQ(chooser->tableView()->tableFooterView(), chooser->footerView());
    EXPECT_TRUE(chooser->footerButton()->isDescendantOfView(chooser->footerView()));

    const size_t bootstrapsBefore = srv().log().count(post("bootstrap.xml"));
    tapAccount(*chooser, "Bob");
    OFShowMessageAndReturnController* done = nullptr;
    ASSERT_TRUE(until([&] { return (done = onDashboard<OFShowMessageAndReturnController>()) != nullptr; }));
    EXPECT_EQ(done->messageTitle(), "Switch Accounts");
    EXPECT_EQ(done->message(), "You are now logged into ZaruZudiv as:\n Bob");
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), std::to_string(bob));
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), bootstrapsBefore + 1);
    m_ui.tap(done->continueButton());
    m_ui.advance(0.6);
    EXPECT_EQ(dashboard->navigationController()->viewControllers().size(), 1u) << "popped to the first page";
}

// With no account left on the device the chooser lists none and keeps the
// footer's e-mail login as the way on: no empty-data page over it.
TEST_F(AccountChooser, WithNoAccountOnTheDeviceTheFootersLoginStays) {
    const std::string udid = ZaruZudiv::deviceIdentifier();
    ann = srv().model().addUser("Ann");
    srv().model().deviceAccounts().add(udid, ann);
    ASSERT_TRUE(finishFirstRun());
    ASSERT_TRUE(srv().model().deviceAccounts().remove(udid, ann));
    OFDashboardShortcuts::launch(OFDashboardShortcuts::switchUserPage());
    OFUseNewOrOldAccountController* chooser = nullptr;
    ASSERT_TRUE(until([&] {
        chooser = onDashboard<OFUseNewOrOldAccountController>();
        return chooser && chooser->footerView() && !chooser->isShowingLoadingScreen();
    })) << "the answer came";
    EXPECT_TRUE(listed(*chooser).empty());
    EXPECT_EQ(chooser->tableView()->tableFooterView(), chooser->footerView());
    EXPECT_EQ(chooser->emptyDataSetController(), nullptr);
}

// A bootstrap as the chosen account that fails keeps the player's account
// and token and says so: the dead end, never "Switch Accounts".
TEST_F(AccountChooser, AFailedSwitchKeepsTheAccountAndEndsOnTheDeadEnd) {
    OFUseNewOrOldAccountController* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    const std::string token = ZaruZudiv::sharedInstance()->provider()->getAccessToken().value_or("");
    srv().on(post("bootstrap.xml")).reply(testserver::Reply::status(500));
    tapAccount(*chooser, "Bob");
    OFDeadEndErrorController* deadEnd = nullptr;
    ASSERT_TRUE(until([&] { return (deadEnd = onDashboard<OFDeadEndErrorController>()) != nullptr; }));
    EXPECT_EQ(deadEnd->message(), OFExistingAccountController::kUnableToLogIn);
    EXPECT_EQ(ZaruZudiv::sharedInstance()->provider()->getAccessToken().value_or(""), token);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), std::to_string(ann));
}

// The footer's button opens the e-mail login over the chooser; cancelling it
// pops to the tab's first page.
TEST_F(AccountChooser, TheFooterOpensTheEmailLoginWhoseCancelPopsToTheRoot) {
    OFUseNewOrOldAccountController* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    m_ui.tap(chooser->footerButton());
    OFZaruZudivAccountLoginController* login = nullptr;
    ASSERT_TRUE(until([&] { return (login = onDashboard<OFZaruZudivAccountLoginController>()) != nullptr; }));
    login->cancelSetup();
    m_ui.advance(0.6);
    OFRootController* root = OFDashboard::getRootController();
    auto* dashboard = dynamic_cast<OFTabbedDashboardController*>(root->contentController());
    EXPECT_EQ(dashboard->navigationController()->viewControllers().size(), 1u);
}

// The settings' "Switch User" row opens the chooser by its name.
TEST_F(AccountChooser, TheSettingsSwitchUserRowOpensTheChooser) {
    ann = srv().model().addUser("Ann");
    srv().model().deviceAccounts().add(ZaruZudiv::deviceIdentifier(), ann);
    ASSERT_TRUE(finishFirstRun());
    OFDashboard::launchDashboard(nullptr, "MyRuzez", {OFDashboard::Entry(std::string("UserSetting"))});
    OFUserSettingController* settings = nullptr;
    ASSERT_TRUE(until([&] {
        settings = onDashboard<OFUserSettingController>();
        return settings && !settings->sections().empty() && !settings->isShowingLoadingScreen();
    }));
    std::optional<ui::IndexPath> row;
    for (size_t s = 0; s < settings->sections().size(); ++s) {
        const auto& page = settings->sections()[s]->page;
        for (size_t i = 0; page && i < page->count(); ++i)
            if (auto* push = dynamic_cast<OFUserSettingPushController*>(page->objectAtIndex(i)))
                if (push->settingTitle == "Switch User") row = ui::IndexPath{int(s), int(i)};
    }
    ASSERT_TRUE(row.has_value()) << "the server's settings name the chooser";
    settings->tableView()->scrollToRowAtIndexPath(*row, ui::TableViewScrollPosition::Middle, false);
    m_ui.advance(0.1);
    m_ui.tap(settings->tableView()->cellForRowAtIndexPath(*row));
    EXPECT_TRUE(until([] { return onDashboard<OFUseNewOrOldAccountController>() != nullptr; }));
}

// The e-mail login from the existing-account screen: session.xml carries the
// fields; the device bootstraps as the account and the confirmation names
// it; the password is in no log line. Then a sign-in whose bootstrap fails
// ends on the dead end with the earlier token kept.
TEST_F(FirstRun, EmailLoginSignsInAndAFailedBootstrapKeepsTheOldToken) {
    const int cy = srv().model().addUser("Cy");
    srv().model().account().addEmailLogin("cy@example.org", "Tr0ub4dor&3", cy);
    const int dee = srv().model().addUser("Dee");
    srv().model().account().addEmailLogin("dee@example.org", "c0rrect-h0rse", dee);
    srv().model().deviceAccounts().add(ZaruZudiv::deviceIdentifier(), srv().model().addUser("Ann"));
    approve();
    core::testing::expectLog("Online client: Welcome back, Cy, you are OFFLINE");  // Dee's bootstrap failed
    core::LogCapture logs;  // no secret in a line from here on
    auto* existing = waitFor<OFExistingAccountController>();
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->usernameLabel()->text(), "Ann");

    struct Case {
        const char* email;
        const char* password;
        bool bootstrapFails;
    };
    for (const Case& c :
         {Case{"cy@example.org", "Tr0ub4dor&3", false}, Case{"dee@example.org", "c0rrect-h0rse", true}}) {
        SCOPED_TRACE(c.email);
        core::Ref<ui::ViewController> page = OFDashboard::loadController("ZaruZudivAccountLogin");
        auto* login = dynamic_cast<OFZaruZudivAccountLoginController*>(page.get());
        ASSERT_NE(login, nullptr);
        OFIntroNavigationController::activeIntroNavigationController()->navController()->pushViewController(
            login, false);
        m_ui.advance(0.5);
        const std::string oldToken = ZaruZudiv::sharedInstance()->provider()->getAccessToken().value_or("");
        if (c.bootstrapFails) srv().on(post("bootstrap.xml")).reply(testserver::Reply::status(500));
        login->emailField()->setText(c.email);
        login->passwordField()->setText(c.password);
        login->submit();
        EXPECT_EQ(login->passwordField()->text(), "") << "the password is not kept in the form";
        if (!c.bootstrapFails) {
            auto* done = waitFor<OFShowMessageAndReturnController>();
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->message(), "You are now logged into ZaruZudiv as:\n Cy");
            const auto sent = srv().log().only(post("session.xml"));
            EXPECT_EQ(sent.request.paramValue("credential[email]"), c.email);
            EXPECT_EQ(sent.request.paramValue("credential[password]"), c.password);
            EXPECT_EQ(sent.request.paramValue("udid"), ZaruZudiv::deviceIdentifier());
            EXPECT_EQ(sent.request.paramValue("credential_type"), "http_basic");
        } else {
            auto* deadEnd = waitFor<OFDeadEndErrorController>();
            ASSERT_NE(deadEnd, nullptr);
            EXPECT_EQ(deadEnd->message(), OFExistingAccountController::kUnableToLogIn);
            EXPECT_EQ(ZaruZudiv::sharedInstance()->provider()->getAccessToken().value_or(""), oldToken);
        }
        for (const std::string& line : logs.lines())
            EXPECT_EQ(line.find(c.password), std::string::npos) << "logged: " << line;
    }
}

// The account a new device made is secured by the form opened to sign in
// (not adding a credential): the signed POST links the e-mail sign-in, the
// device bootstraps again, and the secured confirmation follows; the
// account now signs in by that address, and the new bootstrap's answer
// keeps the client knowing it has an e-mail sign-in.
TEST_F(FirstRun, SecuringTheNewAccountBootstrapsAgainThenConfirms) {
    approve();
    ASSERT_NE(waitFor<OFNewAccountController>(), nullptr);
    const int account = std::stoi(ZaruZudiv::lastLoggedInUserId());
    const size_t bootstraps = srv().log().count(post("bootstrap.xml"));
    core::Ref<OFHttpCredentialsCreateController> form =
        pushOnFrame<OFHttpCredentialsCreateController>(OFHttpCredentialsCreateController::kName);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->addingAdditionalCredential());
    form->emailField()->setText("new.driver@example.org");
    form->passwordField()->setText("Tr0ub4dor&3");
    form->passwordConfirmationField()->setText("Tr0ub4dor&3");
    form->submit();
    auto* done = waitFor<OFShowMessageAndReturnController>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->message(), OFHttpCredentialsCreateController::kSecuredMessage);
    EXPECT_EQ(done->title(), OFHttpCredentialsCreateController::kSecuredTitle);
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), bootstraps + 1) << "bootstrapped again";
    EXPECT_TRUE(srv().log().only(post("users_credentials.xml")).oauth.ok) << "signed";
    EXPECT_EQ(srv().model().account().userForEmailLogin("new.driver@example.org", "Tr0ub4dor&3"), account);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), std::to_string(account)) << "still the same account";
    EXPECT_TRUE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential))
        << "the new bootstrap reports the e-mail sign-in";
}

// A player of a new device who opens the e-mail login ("I already have an
// account") and makes another account there instead goes on as from the
// bootstrap's own account: that account's screen (bar hidden), then the
// linking screen, whose leaving closes the frame and fires the approval's
// delegate once; never back to the approval question at the stack's root.
TEST_F(FirstRun, AnAccountMadeFromTheEmailLoginGoesOnToTheLinkingScreen) {
    core::testing::expectLog("Welcome back, Player 3");
    approve();
    auto* first = waitFor<OFNewAccountController>();
    ASSERT_NE(first, nullptr);
    const std::string firstAccount = ZaruZudiv::lastLoggedInUserId();
    int completions = 0;
    m_counter = OFCallbackBridge<core::Object>::make([&completions](core::Object*) { ++completions; });
    first->setCompleteDelegate(m_counter->onSuccess());
    m_ui.tap(first->alreadyHaveAccountButton());
    auto* login = waitFor<OFZaruZudivAccountLoginController>();
    ASSERT_NE(login, nullptr);
    login->createNewAccount();
    OFNewAccountController* second = nullptr;
    ASSERT_TRUE(
        until([&] { return (second = top<OFNewAccountController>()) != nullptr && second != first; }));
    EXPECT_NE(ZaruZudiv::lastLoggedInUserId(), firstAccount) << "another account was made";
    EXPECT_TRUE(until([&] { return second->navigationController()->isNavigationBarHidden(); }));
    m_ui.tap(second->acceptNameButton());
    auto* link = waitFor<OFLinkSocialNetworksController>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(top<OFUserRuzezApprovalController>(), nullptr);
    EXPECT_EQ(completions, 0) << "the flow ends with the linking screen";
    link->onSkip();
    EXPECT_TRUE(
        until([] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; }));
    EXPECT_EQ(completions, 1);
}

// The whole first run: after the named account the linking screen shows
// "Now Playing Varnotrek" and the switches as they stand; leaving it sends
// a setting only for a switch the player changed (turning online status
// off also stops presence), marks the screen done, closes the frame, and
// only then does the approval's delegate fire, once.
TEST_F(FirstRun, TheLinkingScreenEndsTheFlowAndSavesOnlyChangedSwitches) {
    core::testing::expectLog("Welcome back, Player 2");
    struct Case {
        const char* what;
        bool flipSwitches;
    };
    for (const Case& c : {Case{"unchanged", false}, Case{"both turned off", true}}) {
        SCOPED_TRACE(c.what);
        core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);
        int completions = 0;
        auto* link = runToLinkingScreen(completions);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->appNameLabel()->text(), "Now Playing Varnotrek");
        EXPECT_TRUE(link->connectTwitterButton()->isEnabled());
        EXPECT_TRUE(link->connectFanbaseButton()->isEnabled());
        const bool locationBefore = link->shareLocationOriginalState();
        const bool presenceBefore = link->shareOnlineStatusOriginalState();
        EXPECT_EQ(locationBefore, ZaruZudiv::userDistanceUnit() != 1);
        EXPECT_EQ(link->shareLocationSwitch()->isOn(), locationBefore);
        EXPECT_EQ(link->shareOnlineStatusSwitch()->isOn(), presenceBefore);
        if (c.flipSwitches) {
            link->shareLocationSwitch()->setOn(!locationBefore);
            link->shareOnlineStatusSwitch()->setOn(!presenceBefore);
        }
        const size_t settingsBefore = srv().log().count(post("users/@me/settings.xml"));
        link->onSkip();
        link->onSkip();  // a second tap does nothing more
        EXPECT_TRUE(
            until([] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; }));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(ZaruZudiv::doneWithGetTheMost());
        EXPECT_TRUE(OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen());
        if (!c.flipSwitches) {
            ASSERT_TRUE(laterRequestArrived());
            EXPECT_EQ(srv().log().count(post("users/@me/settings.xml")), settingsBefore);
        } else {
            ASSERT_TRUE(until(
                [&] { return srv().log().count(post("users/@me/settings.xml")) == settingsBefore + 2; }));
            std::map<std::string, std::string> sent;
            for (const auto& e : srv().log().all(post("users/@me/settings.xml")))
                sent[e.request.paramValue("user_setting[key]").value_or("")] =
                    e.request.paramValue("user_setting[value]").value_or("");
            EXPECT_EQ(sent["location"], locationBefore ? "0" : "1");
            EXPECT_EQ(sent["presence"], presenceBefore ? "0" : "1");
            EXPECT_EQ(ZaruZudiv::userDistanceUnit(), locationBefore ? 1 : 0);
        }
        OFDashboard::destroyDashboard();
        m_client.stop();
    }
}

// A fresh install logs in, ends the first run and quits; the next launch
// finds the user defaults as the first left them (the dates the login
// stored among them), so it asks nothing again: no approval question, no
// linking screen, the same player.
TEST_F(FirstRun, TheDefaultsALoginStoredAreThereAfterARestart) {
    core::testing::expectLog("Welcome back, Player 2");
    ASSERT_TRUE(finishFirstRun());
    ASSERT_TRUE(until([] {
        const OFAnnouncementService* service = OFClientServices::get<OFAnnouncementService>();
        return service && service->announcements();
    })) << "the login's announcements never came";
    const std::string player = ZaruZudiv::lastLoggedInUserId();
    OFDashboard::destroyDashboard();
    m_client.stop();  // quitting saves the defaults
    const core::Value left(core::UserDefaults::standard().storedValues());
    ASSERT_TRUE(
        left.asDictionary().contains(std::string(ZaruZudivKeys::kLastAnnouncementDatePrefix) + player));

    core::UserDefaults::resetStandard();  // the next launch reads the file
    EXPECT_EQ(core::Value(core::UserDefaults::standard().storedValues()), left);
    const size_t bootstrapsBefore = srv().log().count(post("bootstrap.xml"));
    start();
    ASSERT_TRUE(until([&] { return srv().log().count(post("bootstrap.xml")) > bootstrapsBefore; }))
        << "no approval question holds the login";
    ASSERT_TRUE(until([] { return ZaruZudiv::hasBootstrapCompleted(); }));
    m_ui.advance(0.5);
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr)
        << "no first-run screen comes back";
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), player);
}

// Signing in with a social network from the account types the e-mail
// login opens: Twitter
// by user name and password, Fanbase through the fake network's dialog
// (no field: the login submits at once). session.xml carries the
// credential; the device bootstraps as its owner and the confirmation names
// it; neither the password nor the session key is in any log line.
TEST_F(FirstRun, SignInWithEitherSocialNetworkFromTheAccountTypes) {
    useSocialNetworkSettings();
    const int ann = srv().model().addUser("Ann");
    srv().model().account().addTwitterLogin("ann_rally", "tw-Secret-9", ann);
    srv().model().account().setFanbaseOwner(testserver::FanbaseState::kUid, ann);
    srv().model().deviceAccounts().add(ZaruZudiv::deviceIdentifier(), srv().model().addUser("Cy"));
    approve();
    core::LogCapture logs;  // no secret in a line from here on
    ASSERT_NE(waitFor<OFExistingAccountController>(), nullptr);

    struct Case {
        const char* network;
        const char* type;
    };
    for (const Case& c : {Case{"Twitter", "twitter"}, Case{"Fanbase", "fbauth"}}) {
        SCOPED_TRACE(c.network);
        auto* types = openAccountTypes();
        ASSERT_NE(types, nullptr);
        m_ui.tap(c.type == std::string("twitter") ? types->twitterButton() : types->fanbaseButton());
        if (c.type == std::string("twitter")) {
            auto* form = waitFor<OFTwitterAccountLoginController>();
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(form->addingAdditionalCredential());
            EXPECT_EQ(form->integrationInfoLabel()->text(), OFTwitterAccountLoginController::kSignInInfo);
            form->usernameField()->setText("ann_rally");
            form->passwordField()->setText("tw-Secret-9");
            form->submit();
            EXPECT_EQ(form->passwordField()->text(), "") << "the password is not kept in the form";
        }
        auto* done = waitFor<OFShowMessageAndReturnController>();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->message(), "You are now logged into ZaruZudiv as:\n Ann");
        EXPECT_EQ(ZaruZudiv::lastLoggedInUserName(), "Ann");
        const auto sent = srv().log().all(post("session.xml")).back();
        EXPECT_EQ(sent.paramValue("credential_type"), c.type);
        EXPECT_EQ(sent.paramValue("udid"), ZaruZudiv::deviceIdentifier());
        std::string secret;
        if (c.type == std::string("twitter")) {
            EXPECT_EQ(sent.paramValue("credential[username]"), "ann_rally");
            secret = sent.paramValue("credential[password]").value_or("");
            EXPECT_EQ(secret, "tw-Secret-9");
        } else {
            EXPECT_EQ(sent.paramValue("credential[fbuid]"), std::to_string(testserver::FanbaseState::kUid));
            secret = sent.paramValue("credential[session_key]").value_or("");
            ASSERT_FALSE(secret.empty());
            EXPECT_TRUE(srv().model().fanbase().liveSession(secret, srv().model().now()));
        }
        for (const std::string& line : logs.lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
        OFIntroNavigationController::activeIntroNavigationController()
            ->navController()
            ->popToRootViewControllerAnimated(false);
    }
}

// The social network's login page failing to load in the Fanbase form's
// dialog: the dialog goes, the player reads "Fanbase Connect Error" with the
// reason the dialog gave, and the form gives way to the account types it
// was opened from. Nothing is sent to the server, no page is asked again,
// and the device's player stays signed in.
TEST_F(FirstRun, AFanbaseLoginPageThatFailsToLoadShowsTheConnectErrorAndReturnsToTheTypes) {
    ASSERT_TRUE(approveOnADeviceWithAnAccount());
    const std::string player = ZaruZudiv::lastLoggedInUserId();
    auto* types = openAccountTypes();
    ASSERT_NE(types, nullptr);
    const size_t sentBefore = srv().log().count(post("session.xml"));
    srv().on(get("login.php")).times(1).reply(testserver::Reply::status(500));

    m_ui.tap(types->fanbaseButton());
    ASSERT_TRUE(until([] { return alert() != nullptr; })) << "no alert";
    EXPECT_EQ(alert()->title(), OFFanbaseAccountController::kConnectErrorTitle);
    EXPECT_EQ(alert()->message(), "The server answered 500 (Internal Server Error).");
    const auto dialogLeft = [&] {
        return std::ranges::any_of(m_window->subviews(),
                                   [](const auto& view) { return dynamic_cast<FBDialog*>(view.get()); });
    };
    EXPECT_TRUE(until([&] { return !dialogLeft() && top<OFSelectAccountTypeController>() == types; }))
        << "the dialog and the form are gone";
    alert()->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(laterRequestArrived());  // after a second try
    EXPECT_EQ(srv().log().count(get("login.php")), 1u);
    EXPECT_EQ(srv().log().count(post("session.xml")), sentBefore);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(top<OFSelectAccountTypeController>(), types);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), player);
}

// Cancelling the network's login in the Fanbase form's dialog closes the
// dialog and gives the form way to the account types, sending nothing.
TEST_F(FirstRun, ACancelledFanbaseLoginReturnsToTheAccountTypes) {
    ASSERT_TRUE(approveOnADeviceWithAnAccount());
    auto* types = openAccountTypes();
    ASSERT_NE(types, nullptr);
    const size_t sentBefore = srv().log().count(post("session.xml"));
    srv().model().fanbase().setPageMode("login", testserver::FanbaseState::PageMode::Cancel);
    m_ui.tap(types->fanbaseButton());
    EXPECT_TRUE(until([&] {
        const bool dialogLeft = std::ranges::any_of(
            m_window->subviews(), [](const auto& view) { return dynamic_cast<FBDialog*>(view.get()); });
        return !dialogLeft && top<OFSelectAccountTypeController>() == types;
    })) << "the dialog and the form are gone";
    EXPECT_EQ(srv().log().count(get("login.php")), 1u);
    EXPECT_EQ(alert(), nullptr);
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(post("session.xml")), sentBefore);
}

// A web link tapped inside the Fanbase dialog never opens there: the
// player is asked, and only "Open Link" hands it to the desktop's browser
// (Cancel opens nothing); the form and its dialog stay either way. A link
// that is not a web address is not offered.
TEST_F(FirstRun, ALinkTappedInTheFanbaseDialogOpensInTheBrowserOnlyWhenThePlayerSaysSo) {
    ASSERT_TRUE(approveOnADeviceWithAnAccount());
    auto* types = openAccountTypes();
    ASSERT_NE(types, nullptr);
    auto* form = openFanbaseFormShowingItsPage(types);
    ASSERT_NE(form, nullptr);
    FBDialog* dialog = form->loginDialog();
    const auto tap = [&](const std::string& url) {
        net::UrlRequest request;
        request.url = url;
        return dialog->webViewShouldStartLoad(dialog->webView(), request, web::NavigationType::LinkClicked);
    };
    const std::string link = "https://Help.Fanbase.zz.test/privacy?from=login";
    ui::Application& app = ui::Application::sharedApplication();
    const size_t openedBefore = app.openedURLs().size();
    struct Case {
        const char* name;
        int32_t button;
        size_t opened;
    };
    for (const Case c : {Case{"Cancel", 0, 0}, Case{"Open Link", 1, 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(tap(link)) << "the dialog never follows it";
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->title(), "Open Link In Your Web Browser");
        EXPECT_EQ(alert()->message(), "Exit Varnotrek and open help.fanbase.zz.test in your web browser?");
        ASSERT_EQ(alert()->numberOfButtons(), 2);
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(alert()->buttonTitleAtIndex(1), "Open Link");
        EXPECT_EQ(app.openedURLs().size(), openedBefore) << "nothing opens before the answer";
        m_ui.tap(alert()->buttonAtIndex(c.button));
        ASSERT_TRUE(until([] { return alert() == nullptr; }));
        ASSERT_EQ(app.openedURLs().size(), openedBefore + c.opened);
        if (c.opened) {
            EXPECT_EQ(app.openedURLs().back(), link);
        }
        EXPECT_EQ(top<OFFanbaseAccountLoginController>(), form) << "the form stays";
        EXPECT_EQ(form->loginDialog(), dialog) << "and so does its dialog";
    }
    EXPECT_FALSE(tap("mailto:ann@zz.test"));
    EXPECT_EQ(alert(), nullptr) << "only web links are offered";
    EXPECT_EQ(app.openedURLs().size(), openedBefore + 1);
}

// A network call made for the Fanbase form that fails or is cancelled ends
// the form as a dialog error does: "Fanbase Connect Error" with the reason
// (a cancelled call: the name it could not get and where the player sets
// the permissions, the network's home page), the dialog gone and the form
// given way to the account types.
TEST_F(FirstRun, AFanbaseCallThatFailsOrIsCancelledShowsTheConnectErrorAndPopsTheForm) {
    ASSERT_TRUE(approveOnADeviceWithAnAccount());
    const std::string home = FBHosts::fromSettings(*OFSettings::Instance()).webUrl;
    ASSERT_FALSE(home.empty());
    struct Case {
        const char* name;
        bool cancel;
        std::string message;
    };
    for (const Case& c :
         {Case{
              "cancelled", true,
              "Unable to get your name from Fanbase. Please make sure the proper permissions are set on your "
              "profile at " +
                  home},
          Case{"failed", false, "Session key invalid or no longer valid"}}) {
        SCOPED_TRACE(c.name);
        auto* types = openAccountTypes();
        ASSERT_NE(types, nullptr);
        auto* form = openFanbaseFormShowingItsPage(types);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->fbSession(), nullptr);
        if (!c.cancel) srv().model().fanbase().scriptError("users.getInfo", 102, c.message);
        core::Ref<FBRequest> call = FBRequest::requestWithSession(form->fbSession(), form);
        call->call("users.getInfo");
        if (c.cancel) {
            ASSERT_TRUE(call->loading());
            call->cancel();
        }
        ASSERT_TRUE(until([] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->title(), OFFanbaseAccountController::kConnectErrorTitle);
        EXPECT_EQ(alert()->message(), c.message);
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), "Ok");
        EXPECT_TRUE(until([&] { return top<OFSelectAccountTypeController>() == types; }))
            << "the form is popped";
        const auto dialogLeft = [&] {
            return std::ranges::any_of(m_window->subviews(),
                                       [](const auto& view) { return dynamic_cast<FBDialog*>(view.get()); });
        };
        EXPECT_TRUE(until([&] { return !dialogLeft(); })) << "the dialog is gone";
        alert()->dismissWithClickedButtonIndex(0, false);
        OFIntroNavigationController::activeIntroNavigationController()
            ->navController()
            ->popToRootViewControllerAnimated(false);
        m_ui.advance(0.5);
    }
}

// Linking from the linking screen: the friend importer finds the network
// not linked and opens its form in linking mode; the form POSTs
// users_credentials.xml signed, with enable_stream_integration, the server
// links the identity, and "Connected to ..." follows under "Finding
// Friends". The network's button is disabled the next time the screen
// shows, titled as connected.
TEST_F(FirstRun, LinkingEitherNetworkFromTheLinkingScreen) {
    useSocialNetworkSettings();
    int completions = 0;
    auto* link = runToLinkingScreen(completions);
    ASSERT_NE(link, nullptr);
    const int me = std::stoi(ZaruZudiv::lastLoggedInUserId());
    struct Case {
        const char* network;
        const char* type;
    };
    for (const Case& c : {Case{"Twitter", "twitter"}, Case{"Fanbase", "fbauth"}}) {
        SCOPED_TRACE(c.network);
        const bool twitter = c.type == std::string("twitter");
        m_ui.tap(twitter ? link->connectTwitterButton() : link->connectFanbaseButton());
        if (twitter) {
            auto* form = waitFor<OFTwitterAccountLoginController>();
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->addingAdditionalCredential());
            EXPECT_EQ(form->integrationInfoLabel()->text(), OFTwitterAccountLoginController::kLinkingInfo);
            form->usernameField()->setText("player_tw");
            form->passwordField()->setText("link-Pass-1");
            form->submit();
        }
        auto* done = waitFor<OFShowMessageAndReturnController>();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->messageTitle(), std::string("Connected to ") + c.network);
        EXPECT_EQ(done->title(), "Finding Friends");
        const auto sent = srv().log().all(post("users_credentials.xml")).back();
        EXPECT_EQ(sent.paramValue("credential_type"), c.type);
        EXPECT_EQ(sent.paramValue("enable_stream_integration"), "true");
        EXPECT_FALSE(sent.oauth.token.empty()) << "linking is signed with the player's token";
        EXPECT_TRUE(srv().model().account().isCredentialLinked(me, c.type));
        OFIntroNavigationController::activeIntroNavigationController()->navController()->popToViewController(
            link, false);
        link->viewWillAppear(false);
        ui::Button* connect = twitter ? link->connectTwitterButton() : link->connectFanbaseButton();
        EXPECT_FALSE(connect->isEnabled());
        EXPECT_EQ(connect->currentTitle(),
                  std::optional<std::string>(std::string("\u2713 ") + c.network + " Connected"))
            << "the screen says the network is connected";
    }
}

// Fanbase linked on this device leaves its session saved (the user id in
// the defaults, key and secret in the secret store, the network's cookie);
// the player's logout ends it, so the next player of the device finds none.
TEST_F(FirstRun, ALogoutLeavesNothingOfTheSocialNetworkSession) {
    ASSERT_TRUE(linkFanbaseOnTheLinkingScreen());

    ZaruZudiv::logoutUser();
    EXPECT_EQ(savedSocialSession(), std::vector<std::string>{});
    EXPECT_FALSE(core::UserDefaults::standard().objectForKey("FBSessionExpires").has_value());
}

// A new account made from the e-mail login starts without the social
// network session the device saved for the player before, as after a
// logout: its player would otherwise post as that player.
TEST_F(FirstRun, ANewAccountFromTheEmailLoginEndsTheSavedSocialNetworkSession) {
    ASSERT_TRUE(linkFanbaseOnTheLinkingScreen());
    const std::string before = ZaruZudiv::lastLoggedInUserId();

    core::Ref<OFZaruZudivAccountLoginController> login =
        pushOnFrame<OFZaruZudivAccountLoginController>(OFZaruZudivAccountLoginController::kName);
    ASSERT_NE(login, nullptr);
    login->createNewAccount();
    ASSERT_NE(waitFor<OFNewAccountController>(), nullptr);
    EXPECT_NE(ZaruZudiv::lastLoggedInUserId(), before) << "another account was made";
    EXPECT_EQ(savedSocialSession(), std::vector<std::string>{});
}

// A post refused with 430 for both networks' extended credentials: the
// Twitter screen comes first (showing the post, holding no request), its
// password goes to extended_credentials.xml; then the Fanbase screen logs
// in with the posting permission and reports it; only then is the refused
// post sent once more, and accepted. It is sent exactly once more.
TEST_F(FirstRun, ARefusedPostRunsTheCredentialScreensThenGoesOnceMore) {
    useSocialNetworkSettings();
    ASSERT_TRUE(finishFirstRun());
    const int me = postLapRecordToBothNetworks();

    OFTwitterExtendedCredentialController* twitter = nullptr;
    ASSERT_TRUE(
        until([&] { return (twitter = rootContent<OFTwitterExtendedCredentialController>()) != nullptr; }));
    EXPECT_EQ(twitter->chain().notificationText(), kLapRecord);
    EXPECT_EQ(twitter->chain().request(), nullptr) << "the request waits with the last screen";
    ASSERT_NE(twitter->chain().nextController(), nullptr);
    twitter->passwordField()->setText("tw-Again-2");
    twitter->submit();
    EXPECT_EQ(twitter->passwordField()->text(), "");

    OFFanbaseExtendedCredentialController* fanbase = nullptr;
    ASSERT_TRUE(
        until([&] { return (fanbase = rootContent<OFFanbaseExtendedCredentialController>()) != nullptr; }));
    const auto twitterGrant = srv().log().only(post("extended_credentials.xml"));
    EXPECT_EQ(twitterGrant.paramValue("credential_type"), "twitter");
    EXPECT_EQ(twitterGrant.paramValue("credential[password]"), "tw-Again-2");
    EXPECT_TRUE(srv().model().account().hasExtendedCredential(me, "twitter"));
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(post("notifications.xml")), 1u) << "not yet: the Fanbase screen holds it";
    EXPECT_NE(fanbase->chain().request(), nullptr);
    EXPECT_EQ(fanbase->loginDialog(), nullptr) << "the screen does not log in by itself";

    fanbase->login();
    ASSERT_TRUE(until([&] { return srv().log().count(post("notifications.xml")) == 2; }));
    const auto fanbaseGrant = srv().log().all(post("extended_credentials.xml")).back();
    EXPECT_EQ(fanbaseGrant.paramValue("credential_type"), "fbauth");
    EXPECT_EQ(fanbaseGrant.paramValue("credential[has_extended_credentials]"), "true");
    EXPECT_TRUE(srv().model().account().hasExtendedCredential(me, "fbauth"));
    ASSERT_TRUE(until([&] { return srv().model().account().socialNotifications().size() == 1; }));
    EXPECT_EQ(srv().model().account().socialNotifications()[0].second, kLapRecord);
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(post("notifications.xml")), 2u) << "no third post";
}

// A post the server refuses for want of credentials is failed at once on
// its posting page ("Post Failed", "Send" enabled again, the text kept),
// while the credential screens hold the request. Giving up on either screen
// closes it and drops the request (freed, with whatever it held): nothing
// is posted again, and the posting page stays for the player to try again
// or leave.
TEST_F(FirstRun, GivingUpOnACredentialScreenDropsThePostAndLeavesThePostingPage) {
    useSocialNetworkSettings();
    ASSERT_TRUE(finishFirstRun());
    const int me = std::stoi(ZaruZudiv::lastLoggedInUserId());
    for (const char* type : {"twitter", "fbauth"}) srv().model().account().linkCredential(me, type);
    srv().model().account().setFanbaseOwner(testserver::FanbaseState::kUid, me);
    OFDashboardShortcuts::launchSocialNotification("I drove 20 km in Varnotrek", "Beat that", "",
                                                   "https://varnotrek.example/run");
    OFSendSocialNotificationController* page = nullptr;
    ASSERT_TRUE(until([&] {
        OFNavigationTarget* stack = OFDashboard::activeNavigationTarget();
        page =
            stack ? dynamic_cast<OFSendSocialNotificationController*>(stack->lastViewController()) : nullptr;
        return page && page->sendButton() && page->sendButton()->isEnabled();
    }));
    struct Case {
        const char* name;
        bool onTheFanbaseScreen;
    };
    for (const Case c :
         {Case{"Not Now on the Twitter screen", false}, Case{"Skip on the Fanbase screen", true}}) {
        SCOPED_TRACE(c.name);
        const size_t posts = srv().log().count(post("notifications.xml"));
        page->send();
        OFTwitterExtendedCredentialController* twitter = nullptr;
        ASSERT_TRUE(
            until([&] { return (twitter = rootModal<OFTwitterExtendedCredentialController>()) != nullptr; }));
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->message(), OFSendSocialNotificationController::kFailedMessage);
        EXPECT_TRUE(page->sendButton()->isEnabled());
        alert()->dismissWithClickedButtonIndex(0, false);
        // The request waits with the last screen, Fanbase's.
        auto* held = dynamic_cast<OFFanbaseExtendedCredentialController*>(twitter->chain().nextController());
        ASSERT_NE(held, nullptr);
        const core::Weak<OFActionRequest> dropped(held->chain().request());
        ASSERT_NE(dropped.lock(), nullptr);
        if (c.onTheFanbaseScreen) {
            twitter->passwordField()->setText("tw-Again-2");
            twitter->submit();
            OFFanbaseExtendedCredentialController* fanbase = nullptr;
            ASSERT_TRUE(until(
                [&] { return (fanbase = rootModal<OFFanbaseExtendedCredentialController>()) != nullptr; }));
            fanbase->skip();
        } else {
            twitter->notNow();
        }
        EXPECT_TRUE(until([&] { return dropped.lock() == nullptr; })) << "the dropped request is freed";
        EXPECT_TRUE(until([&] {
            OFRootController* root = OFDashboard::getRootController();
            return root && !root->modalViewController();
        })) << "the screen closed";
        ASSERT_TRUE(laterRequestArrived());
        EXPECT_EQ(srv().log().count(post("notifications.xml")), posts + 1) << "the refused post only";
        EXPECT_TRUE(OFDashboard::isVisible());
        EXPECT_EQ(OFDashboard::activeNavigationTarget()->lastViewController(), page) << "the page stays";
        EXPECT_EQ(page->submitTextCell()->message()->text(), "Beat that");
    }
    EXPECT_TRUE(srv().model().account().socialNotifications().empty());
    OFDashboard::dismissDashboard();
    EXPECT_TRUE(until([] { return !OFDashboard::isVisible(); }));
    m_ui.advance(1.0);
}

// On the game's tab a launch pushes the achievements page only for a game
// that has achievements, and nothing after a page the game does not offer.
TEST_F(FirstRun, TheGameTabPushesTheAchievementsPageOnlyForAGameWithAchievements) {
    ASSERT_TRUE(finishFirstRun());
    for (const bool achievements : {true, false}) {
        SCOPED_TRACE(achievements ? "with achievements" : "without");
        core::Ref<OFGameProfilePageInfo> game = ZaruZudiv::localGameProfileInfo();
        game->setText("has_achievements", achievements ? "1" : "0");
        ZaruZudiv::setLocalGameProfileInfo(*game);
        OFDashboard::launchDashboard(nullptr, "GameProfile",
                                     {std::string("AchievementList"), std::string("WhosPlaying")});
        m_ui.advance(1);
        auto* dashboard = rootContent<OFTabbedDashboardController>();
        ASSERT_NE(dashboard, nullptr);
        const auto& pages = dashboard->navigationController()->viewControllers();
        ASSERT_EQ(pages.size(), achievements ? 3u : 1u);
        if (achievements) {
            EXPECT_NE(dynamic_cast<OFAchievementListController*>(pages[1].get()), nullptr);
        }
        OFDashboard::dismissDashboard();
        m_ui.advance(1);
    }
}

// A 430 whose reply names a network's credential without asking for its
// extended credentials ("extended_credentials") opens no credential screen:
// the post ends there, refused, and is not sent again.
TEST_F(FirstRun, ARefusalThatAsksForNoExtendedCredentialsOpensNoScreen) {
    core::testing::expectLog("a request needs extended credentials no screen asks for");
    useSocialNetworkSettings();
    ASSERT_TRUE(finishFirstRun());
    srv()
        .on(post("notifications.xml"))
        .times(1)
        .reply(testserver::Reply::xml("<errors><TwitterCredential>linked</TwitterCredential></errors>", 430));
    postLapRecordToBothNetworks();
    ASSERT_TRUE(until([&] { return srv().log().count(post("notifications.xml")) == 1; }));
    ASSERT_TRUE(laterRequestArrived());
    m_ui.advance(0.5);
    EXPECT_EQ(rootContent<OFTwitterExtendedCredentialController>(), nullptr);
    EXPECT_EQ(rootContent<OFFanbaseExtendedCredentialController>(), nullptr);
    EXPECT_EQ(srv().log().count(post("notifications.xml")), 1u);
}

// The same refusal while the dashboard shows (here the first-run frame's
// linking screen): the Twitter screen comes over it, and once its password
// is in, the Fanbase screen follows over it too rather than waiting for the
// dashboard to close; its permission sends the post once more.
TEST_F(FirstRun, OverTheDashboardTheSecondCredentialScreenFollowsTheFirst) {
    useSocialNetworkSettings();
    int completions = 0;
    ASSERT_NE(runToLinkingScreen(completions), nullptr);
    postLapRecordToBothNetworks();

    OFTwitterExtendedCredentialController* twitter = nullptr;
    ASSERT_TRUE(
        until([&] { return (twitter = rootModal<OFTwitterExtendedCredentialController>()) != nullptr; }));
    twitter->passwordField()->setText("tw-Again-2");
    twitter->submit();
    OFFanbaseExtendedCredentialController* fanbase = nullptr;
    ASSERT_TRUE(
        until([&] { return (fanbase = rootModal<OFFanbaseExtendedCredentialController>()) != nullptr; }));
    EXPECT_NE(OFIntroNavigationController::activeIntroNavigationController(), nullptr) << "the frame stays";
    fanbase->login();
    ASSERT_TRUE(until([&] { return srv().log().count(post("notifications.xml")) == 2; }));
    EXPECT_EQ(completions, 0) << "the linking screen is still there";
}

// A successful bootstrap shows the linking screen in a first-run frame while
// the player is not done with it, once per run; logging out makes it due
// again, and a player done with it never sees it.
TEST_F(FirstRun, TheLinkingScreenFollowsABootstrapOncePerRunUntilThePlayerIsDone) {
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
    start();
    ASSERT_NE(waitFor<OFLinkSocialNetworksController>(), nullptr) << "the bootstrap shows it";
    EXPECT_TRUE(ZaruZudiv::hasSessionSeenLinkSocialNetworksScreen());
    const auto bootstrapAgain = [&] {
        OFDashboard::destroyDashboard();
        bool done = false;
        ZaruZudiv::whenBootstrapped([&](bool) { done = true; });
        ZaruZudiv::doBootstrap(false, std::nullopt, {}, {});
        EXPECT_TRUE(until([&] { return done; }));
        m_ui.advance(0.5);
        return top<OFLinkSocialNetworksController>() != nullptr;
    };
    EXPECT_FALSE(bootstrapAgain()) << "seen in this run";
    ZaruZudiv::logoutUser();
    EXPECT_FALSE(ZaruZudiv::hasSessionSeenLinkSocialNetworksScreen());
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
    EXPECT_TRUE(bootstrapAgain()) << "due again after logging out";
    ZaruZudiv::setDoneWithGetTheMost(true);
    ZaruZudiv::setSessionSeenLinkSocialNetworksScreen(false);
    EXPECT_FALSE(bootstrapAgain()) << "the player is done with it";
}

// The approval as the service's page: the game's name goes UTF-8
// percent-encoded into the path; a page whose body class is "portrait" is
// shown a second after it loads; any other class puts the native approval
// screen in its place in the same frame.
TEST_F(FirstRun, TheWebApprovalShowsTheServicesPageOrTheNativeScreen) {
    core::testing::expectLog("Welcome back, Player 2");
    core::testing::expectLog("the page's body class is \"desktop\"");
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
    ZaruZudiv::setDoneWithGetTheMost(true);  // no linking screen after the bootstrap
    start();
    ASSERT_TRUE(until([] { return ZaruZudiv::hasBootstrapCompleted(); }));
    struct Case {
        const char* name;
        const char* target;  // the path as sent
        const char* bodyClass;
        bool staysWeb;
    };
    for (const Case& c : {Case{"Varnotrek", "/web_views/simple_intro/Varnotrek", nullptr, true},
                          Case{"Zürich Rally", "/web_views/simple_intro/Z%C3%BCrich%20Rally", nullptr, true},
                          Case{"Varnotrek", "/web_views/simple_intro/Varnotrek", "desktop", false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.bodyClass ? c.bodyClass : "portrait"));
        if (c.bodyClass)
            srv()
                .on(testserver::get("web_views/simple_intro/:name"))
                .times(1)
                .reply(testserver::Reply::raw(
                    std::string("<html><body class=\"") + c.bodyClass + "\">Hi</body></html>",
                    "text/html; charset=utf-8"));
        core::Ref<OFWebApprovalController> page = OFPages::load<OFWebApprovalController>();
        ASSERT_NE(page, nullptr);
        page->setApplicationName(c.name);
        core::Ref<OFNavigationController> stack =
            OFNavigationController::controllerWithRootViewController(page.get());
        core::Ref<OFIntroNavigationController> frame =
            OFIntroNavigationController::controllerWithNavigationController(stack.get());
        page->setIntroFrame(frame.get());
        const size_t pagesBefore = srv().log().count(testserver::get("web_views/simple_intro/:name"));
        page->startLoading();
        ASSERT_TRUE(until([&] { return page->isShown(); }, 8));
        const auto sent = srv().log().all(testserver::get("web_views/simple_intro/:name"));
        ASSERT_EQ(sent.size(), pagesBefore + 1);
        EXPECT_EQ(sent.back().request.target.substr(0, sent.back().request.target.find('?')), c.target);
        ASSERT_NE(OFDashboard::getRootController(), nullptr);
        EXPECT_EQ(OFDashboard::getRootController()->contentController(), frame.get());
        EXPECT_EQ(stack->topViewController() == page.get(), c.staysWeb);
        EXPECT_EQ(dynamic_cast<OFUserRuzezApprovalController*>(stack->topViewController()) != nullptr,
                  !c.staysWeb);
        OFDashboard::destroyDashboard();
    }
}

// Passwords go only to an https server or a loopback one.
TEST(AccountForms, PasswordsGoOnlyOverHttpsOrToTheLoopbackHost) {
    struct Case {
        const char* url;
        bool safe;
    };
    for (const Case& c : {Case{"https://api.zz.test/", true}, Case{"http://127.0.0.1:8080/", true},
                          Case{"http://localhost/", true}, Case{"http://[::1]:99/", true},
                          Case{"http://api.zz.test/", false}, Case{"http://127.0.0.1.example.org/", false},
                          Case{"http://localhost.example.org/", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OFAccountSetupBaseController::isSafeForPasswords(c.url), c.safe);
    }
}

// The new-account screen's layout variants: on a large screen the frame
// decoration goes and the content moves up 5 points; inside the full-screen
// dashboard the decoration and the intro's stripes go, the content moves up
// 32 points (no first-run frame here), the bottom view rests on the bottom
// and the content view becomes the screen's view. The local player's
// default picture shows.
TEST(AccountScreens, TheNewAccountScreensVariantsMoveAndHideTheirViews) {
    ui::ClassRegistry registry;
    OFNewAccountController::registerClasses(registry);
    using C = OFNewAccountController;
    struct Case {
        const char* what;
        void (C::*variant)();
        float shift;
        std::vector<int32_t> hidden;
        bool contentIsTheView;
    };
    const Case cases[] = {
        {"large screen", &C::hideContentFrame, C::kContentFrameShift, {C::kFrameDecorationTag}, false},
        {"inside the dashboard",
         &C::hideIntroFlowViews,
         C::kIntroFlowShift,
         {C::kFrameDecorationTag, C::kIntroTopStripeTag, C::kIntroBottomStripeTag},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<core::Object> made = registry.find("OFNewAccountController")->make();
        auto* screen = dynamic_cast<C*>(made.get());
        ASSERT_NE(screen, nullptr);
        screen->view();
        ui::View* content = screen->contentView();
        const float nameFieldY = screen->nameEntryField()->frame().origin.y;
        (screen->*c.variant)();
        EXPECT_FLOAT_EQ(screen->nameEntryField()->frame().origin.y, nameFieldY - c.shift);
        for (int32_t tag : {C::kFrameDecorationTag, C::kIntroTopStripeTag, C::kIntroBottomStripeTag}) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), tag) != c.hidden.end();
            EXPECT_EQ(content->viewWithTag(tag)->isHidden(), hidden) << tag;
        }
        EXPECT_EQ(screen->view() == content, c.contentIsTheView);
        if (c.contentIsTheView) {
            const ui::View* bottom = content->viewWithTag(C::kBottomViewTag);
            EXPECT_FLOAT_EQ(bottom->frame().maxY(), content->bounds().size.height);
        }
        screen->viewWillAppear(false);
        EXPECT_NE(screen->profileImageView()->image(), nullptr) << "the local player's default picture";
    }
}

// The existing-account screen: one account shows its gamer score as a
// plain number and its picture; several accounts get "Edit" / "Done", which
// turns the chooser's editing on and off.
TEST(AccountScreens, TheExistingAccountScreenShowsTheScoreAndEditsTheChooser) {
    ui::ClassRegistry registry;
    OFExistingAccountController::registerClasses(registry);
    core::Ref<core::Object> one = registry.find("OFExistingAccountController")->make();
    auto* single = dynamic_cast<OFExistingAccountController*>(one.get());
    ASSERT_NE(single, nullptr);
    core::Ref<OFUser> ann = OFUser::user();
    ann->setName("Ann");
    ann->setText("gamer_score", "1250");
    single->setAccountUser(ann.get());
    single->view();
    single->viewWillAppear(false);
    EXPECT_EQ(single->scoreLabel()->text(), "1250");
    ASSERT_NE(single->profileImageView(), nullptr);
    EXPECT_NE(single->profileImageView()->image(), nullptr);
    EXPECT_EQ(single->editButton(), nullptr);

    core::Ref<core::Object> several = registry.find("OFExistingAccountMultipleController")->make();
    auto* multiple = dynamic_cast<OFExistingAccountController*>(several.get());
    ASSERT_NE(multiple, nullptr);
    multiple->view();
    ASSERT_NE(multiple->editButton(), nullptr);
    ui::TableView* table = multiple->selectUserWidget()->widgetController()->tableView();
    for (const auto& [title, editing] : {std::pair{"Done", true}, std::pair{"Edit", false}}) {
        multiple->editButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(multiple->editButton()->titleForState(ui::ControlStateBit::Normal), title);
        EXPECT_EQ(multiple->editButton()->titleForState(ui::ControlStateBit::Highlighted), title);
        EXPECT_EQ(table->isEditing(), editing) << title;
    }
}

// The account screens that hide their stack's bar slide it up out of sight
// over half a second when they appear and back down to y = 4 when they go
// (another page pushed over them): hidden at once on the way out, shown at
// once on the way in. A new-account screen not asked to hide the bar leaves
// it where it stands.
TEST(AccountScreens, TheAccountScreensSlideTheBarOutAndBackInHalfASecond) {
    ui::testing::Driver ui;
    ui::ClassRegistry registry;
    OFExistingAccountController::registerClasses(registry);
    OFNewAccountController::registerClasses(registry);
    OFLinkSocialNetworksController::registerClasses(registry);
    struct Case {
        const char* className;
        bool hideNavigationBar;  // for the new-account screen
        bool slides;
    };
    const Case cases[] = {
        {"OFExistingAccountController", false, true},    {"OFExistingAccountMultipleController", false, true},
        {"OFNewAccountController", true, true},          {"OFNewAccountController", false, false},
        {"OFLinkSocialNetworksController", false, true},
    };
    constexpr float kTop = OFExistingAccountController::kBarTop;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + (c.hideNavigationBar ? " hiding the bar" : ""));
        core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        core::Ref<ui::NavigationController> stack =
            ui::NavigationController::navigationControllerWithRootViewController(
                ui::ViewController::viewController().get());
        window->addSubview(stack->view());
        stack->viewWillAppear(false);
        stack->viewDidAppear(false);
        ui::NavigationBar* bar = stack->navigationBar();
        const float height = bar->frame().size.height;
        const auto shownTop = [bar] { return bar->presentation().center.y - bar->bounds().size.height / 2; };

        core::Ref<core::Object> made = registry.find(c.className)->make();
        auto* screen = dynamic_cast<ui::ViewController*>(made.get());
        ASSERT_NE(screen, nullptr);
        if (auto* created = dynamic_cast<OFNewAccountController*>(screen))
            created->setHideNavigationBar(c.hideNavigationBar);
        stack->pushViewController(screen, false);
        if (!c.slides) {
            ui.advance(0.6);
            EXPECT_FALSE(bar->isHidden());
            EXPECT_FLOAT_EQ(bar->frame().origin.y, 0);
            continue;
        }
        // Out: hidden at once, from y = 4 up to 4 - h.
        EXPECT_TRUE(bar->isHidden());
        EXPECT_FLOAT_EQ(bar->frame().origin.y, kTop - height);
        EXPECT_FLOAT_EQ(shownTop(), kTop);
        ui.advance(0.45);
        EXPECT_GT(shownTop(), kTop - height) << "still sliding after 0.45 s";
        ui.advance(0.05);
        EXPECT_FLOAT_EQ(shownTop(), kTop - height);

        // In: shown at once, from 4 - h down to 4.
        stack->pushViewController(ui::ViewController::viewController().get(), false);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_FLOAT_EQ(bar->frame().origin.y, kTop);
        EXPECT_FLOAT_EQ(shownTop(), kTop - height);
        ui.advance(0.25);
        EXPECT_GT(shownTop(), kTop - height);
        EXPECT_LT(shownTop(), kTop);
        ui.advance(0.25);
        EXPECT_FLOAT_EQ(shownTop(), kTop);
    }
}

// The known credentials answer by their exact type; an unknown type
// answers nothing from every getter. The credential cell shows the cell text
// (hidden when the type has none).
// The enable page offers the game's leaderboards beside the enable button;
// a game without leaderboards shows the enable button alone, centred
// between where the two stood, at their height.
TEST(AccountForms, TheEnablePageWithoutLeaderboardsShowsTheEnableButtonAloneCentred) {
    ui::ClassRegistry registry;
    OFEnableZaruZudivInDashboardController::registerClasses(registry);
    for (const bool boards : {true, false}) {
        SCOPED_TRACE(boards ? "leaderboards" : "none");
        core::Ref<core::Object> made = registry.find("OFEnableZaruZudivInDashboardController")->make();
        auto* page = dynamic_cast<OFEnableZaruZudivInDashboardController*>(made.get());
        ASSERT_NE(page, nullptr);
        core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Varnotrek");
        game->setText("has_leaderboards", boards ? "true" : "false");
        page->setGameProfileInfo(game.get());
        page->view();
        const gfx::Point enable = page->enableZaruZudivButton()->center();
        const gfx::Point leaderboards = page->leaderboardsButton()->center();
        page->viewWillAppear(false);
        EXPECT_EQ(page->leaderboardsButton()->isHidden(), !boards);
        EXPECT_FALSE(page->enableZaruZudivButton()->isHidden());
        const gfx::Point expected =
            boards ? enable : gfx::Point{(enable.x + leaderboards.x) / 2, leaderboards.y};
        EXPECT_FLOAT_EQ(page->enableZaruZudivButton()->center().x, expected.x);
        EXPECT_FLOAT_EQ(page->enableZaruZudivButton()->center().y, expected.y);
    }
}

TEST(AccountForms, KnownCredentialsAnswerByTypeAndFillTheirCell) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* type;
        Text image, form, text;
    };
    const Case cases[] = {
        {"twitter", "ZaruZudivAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", {}},
        {"fbauth", "ZaruZudivAccountSetupFBAuthButton.png", "FanbaseAccountLogin", {}},
        {"http_basic", {}, {}, "Create New Password"},
        {"Twitter", {}, {}, {}},
        {"", {}, {}, {}},
    };
    ui::ClassRegistry registry;
    OFUsersCredentialCell::registerClasses(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const OFKnownCredential* known = OFKnownCredentials::find(c.type);
        EXPECT_EQ(known != nullptr, c.image || c.text);
        EXPECT_EQ(OFKnownCredentials::image(c.type), c.image);
        EXPECT_EQ(OFKnownCredentials::formName(c.type), c.form);
        EXPECT_EQ(OFKnownCredentials::cellText(c.type), c.text);

        core::Ref<core::Object> made = registry.find("OFUsersCredentialCell")->make();
        auto* cell = dynamic_cast<OFUsersCredentialCell*>(made.get());
        ASSERT_NE(cell, nullptr);
        core::Ref<ui::Label> label = ui::Label::labelWithFrame(gfx::makeRect(0, 0, 200, 20));
        label->setTag(OFUsersCredentialCell::kTextTag);
        label->setText("stale");
        cell->addSubview(label.get());
        core::Ref<OFUsersCredential> record = OFUsersCredential::credential();
        record->setText("credential_type", c.type);
        cell->onResourceChanged(record.get());
        EXPECT_EQ(label->text(), c.text.value_or(""));
        EXPECT_EQ(label->isHidden(), !c.text);
    }
}

}  // namespace
