// The linking screen that ends the first run: the switches it saves, linking
// either social network from it through the fake network, and when a
// bootstrap shows it again.
#include <gtest/gtest.h>

#include <map>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using firstrun::FirstRun;
using testserver::post;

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

}  // namespace
