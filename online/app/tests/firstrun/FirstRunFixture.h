#pragma once
// The fixture of the first run's suites (the running client's fixture, from
// empty user defaults, against the local test server) and the steps the
// flows share: the approval answered, the e-mail login and the account
// types it opens, the run to the linking screen and past it, the social
// network's settings and the session the device keeps of it, and a post
// refused for want of both networks' extended credentials.
//
// Main thread only.
#include <cstdlib>
#include <string>
#include <vector>

#include "online/app/tests/RunningClientNet.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBSession.h"
#include "online/fanbase/FBUrls.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFDoBootstrapController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFFanbaseAccountLoginController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "tools/testserver/FanbaseState.h"

namespace firstrun {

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

}  // namespace firstrun
