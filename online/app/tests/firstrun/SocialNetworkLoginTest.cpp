// Signing in with a social network from the account types, through the fake
// network: Twitter by name and password, Fanbase through its dialog (the
// connect error when its login page does not load or a call fails, a
// cancelled login, a link tapped in the dialog), and the social network's
// session the device keeps, ended by a logout or a new account.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBSession.h"
#include "online/fanbase/FBUrls.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFFanbaseAccountLoginController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/views/Application.h"
#include "platform/web/WebView.h"
#include "tools/testserver/FanbaseState.h"

namespace {

using firstrun::FirstRun;
using testserver::get;
using testserver::post;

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

}  // namespace
