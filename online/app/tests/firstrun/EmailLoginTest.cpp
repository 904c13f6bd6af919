// The e-mail login of the first run: its request, its confirmation, a
// password kept out of every log, a failed sign-in that keeps the old token
// and says so, and a new account made from it going on to the linking
// screen.
#include <gtest/gtest.h>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/navigation/NavigationBar.h"

namespace {

using firstrun::FirstRun;
using testserver::post;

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

}  // namespace
