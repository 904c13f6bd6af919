// The credential screens a post refused with 430 opens, one after the other,
// and the single resend once they are done; giving up on one drops the
// post; a refusal that asks for no extended credentials opens none.
#include <gtest/gtest.h>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/account/OFExtendedCredentialControllers.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "platform/core/testing/LogExpectations.h"
#include "tools/testserver/FanbaseState.h"

namespace {

using firstrun::FirstRun;
using testserver::get;
using testserver::post;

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

}  // namespace
