// The account chooser: the first run's chooser for a device with several
// accounts, and the dashboard's (the switch-user shortcut, the settings'
// row): its list, a switch, a failed switch and its e-mail footer.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFUseNewOrOldAccountController.h"
#include "online/pages/account/OFUserSettingController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"

namespace {

using firstrun::FirstRun;
using testserver::get;
using testserver::post;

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

}  // namespace
