#include "app/AccountScenes.h"

#include <functional>
#include <memory>

#include "app/UiHost.h"
#include "online/client/resource/OFDeviceUsers.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/samples/OFSampleRecords.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFExtendedCredentialControllers.h"
#include "online/pages/account/OFGameCenterIntegrationController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/services/community/OFSocialNotificationService.h"

namespace app {
namespace {

constexpr const char* kSampleGameName = "Veltrano";

// The accounts a sample device was used with, answered at once.
class SampleDeviceUsers final : public OFDeviceUsers {
public:
    void findUsersForLocalDevice(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(accounts().get());
    }
    void removeUserFromDevice(const std::string&) override {}
    static core::Ref<OFPaginatedSeries> accounts() {
        OFResourceRecords records;
        records.push_back(OFSampleRecords::bannerPlayer(4210, "Ann Rally", 1250, kSampleGameName, false));
        records.push_back(OFSampleRecords::bannerPlayer(4211, "Bo Drift", 830, kSampleGameName, false));
        records.push_back(OFSampleRecords::bannerPlayer(4212, "Cy Apex", 95, kSampleGameName, false));
        return OFPaginatedSeries::paginatedSeriesFromArray(records);
    }
};

using IntroScreenMaker = std::function<core::Ref<ui::ViewController>()>;

// The screen `make` makes at the root of a bar-less stack in the first-run
// frame filling the window; the loader set up as the running client sets
// it, for the scene's length.
UiHost::Build introScreen(IntroScreenMaker make) {
    return [make = std::move(make)](UiHost& host, ui::Window* window) {
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        OFPages::registerClasses();
        host.atEnd(&OFControllerLoader::reset);
        core::Ref<ui::ViewController> screen = make();
        if (!screen) return;
        core::Ref<OFNavigationController> stack =
            OFNavigationController::controllerWithRootViewController(screen.get());
        stack->setNavigationBarHidden(true, false);
        core::Ref<OFIntroNavigationController> frame =
            OFIntroNavigationController::controllerWithNavigationController(stack.get());
        frame->view()->setFrame(window->bounds());
        window->addSubview(frame->view());
        stack->viewWillAppear(false);
        stack->viewDidAppear(false);
        host.keeps(frame.get());
        host.shows(frame->view());
    };
}

core::Ref<ui::ViewController> approvalScreen() {
    core::Ref<OFUserRuzezApprovalController> page =
        OFAccountFlow::load<OFUserRuzezApprovalController>("UserRuzezApproval");
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

core::Ref<ui::ViewController> newAccountScreen() {
    core::Ref<OFNewAccountController> page = OFAccountFlow::load<OFNewAccountController>("NewAccount");
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    page->setAccountUser(OFSampleRecords::bannerPlayer(4213, "Player 4213", 0, kSampleGameName, true).get());
    return page;
}

core::Ref<ui::ViewController> existingAccountsScreen() {
    core::Ref<OFExistingAccountController> page =
        OFAccountFlow::load<OFExistingAccountController>("ExistingAccountMultiple");
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    page->setDeviceUsers(std::make_shared<SampleDeviceUsers>());
    page->setUsers(SampleDeviceUsers::accounts().get());
    return page;
}

core::Ref<ui::ViewController> emailLoginScreen() {
    core::Ref<OFZaruZudivAccountLoginController> page =
        OFAccountFlow::load<OFZaruZudivAccountLoginController>("ZaruZudivAccountLogin");
    if (!page) return nullptr;
    page->view();
    page->emailField()->setText("ann.rally@example.org");
    page->passwordField()->setText("rally-2-rally");
    return page;
}

core::Ref<ui::ViewController> accountTypesScreen() {
    return OFAccountFlow::load<OFSelectAccountTypeController>("SelectAccountType");
}

core::Ref<ui::ViewController> linkNetworksScreen() {
    core::Ref<OFLinkSocialNetworksController> page =
        OFAccountFlow::load<OFLinkSocialNetworksController>("LinkSocialNetworks");
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    return page;
}

core::Ref<ui::ViewController> gameCentreScreen() {
    core::Ref<OFGameCenterIntegrationController> page =
        OFAccountFlow::load<OFGameCenterIntegrationController>("GameCenterIntegration");
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

core::Ref<ui::ViewController> twitterLoginScreen() {
    core::Ref<OFTwitterAccountLoginController> page =
        OFAccountFlow::load<OFTwitterAccountLoginController>("TwitterAccountLogin");
    if (!page) return nullptr;
    page->setupForConnectTwitter();
    page->view();
    page->usernameField()->setText("ann_rally");
    page->passwordField()->setText("rally-2-rally");
    return page;
}

core::Ref<ui::ViewController> twitterCredentialScreen() {
    core::Ref<ui::ViewController> page = OFDashboard::loadController("TwitterExtendedCredential");
    auto* screen = dynamic_cast<OFTwitterExtendedCredentialController*>(page.get());
    if (!screen) return nullptr;
    screen->setSocialNotification(
        OFSocialNotification::withText("New lap record on Harbour Loop: 1:02.4. Can you beat it?").get());
    return page;
}

core::Ref<ui::ViewController> enableOnlineScreen() {
    core::Ref<OFEnableZaruZudivInDashboardController> page =
        OFAccountFlow::load<OFEnableZaruZudivInDashboardController>("EnableZaruZudivInDashboard");
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

}  // namespace

void registerAccountScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "first-run-approval",
        "the first-run approval over the game's menu: \"Veltrano is ZaruZudiv Enabled!\", use or not",
        [] { return menuSceneWithUi(introScreen(approvalScreen)); });
    registry.add("first-run-new-account",
                 "the new account's screen in the first-run frame: its name in the field, ready to change",
                 [] { return menuSceneWithUi(introScreen(newAccountScreen)); });
    registry.add("first-run-existing-accounts", "the first-run chooser of a device used with three accounts",
                 [] { return menuSceneWithUi(introScreen(existingAccountsScreen)); });
    registry.add("account-email-login",
                 "the e-mail login in the first-run frame, an address and a (hidden) password typed",
                 [] { return menuSceneWithUi(introScreen(emailLoginScreen)); });
    registry.add("account-types",
                 "the account types in the first-run frame: sign in with Fanbase or Twitter instead",
                 [] { return menuSceneWithUi(introScreen(accountTypesScreen)); });
    registry.add("first-run-link-networks",
                 "the first run's last screen: connect Fanbase or Twitter, share location and online status",
                 [] { return menuSceneWithUi(introScreen(linkNetworksScreen)); });
    registry.add("first-run-game-centre",
                 "the first run's game-centre screen, which says the game centre is not available here",
                 [] { return menuSceneWithUi(introScreen(gameCentreScreen)); });
    registry.add(
        "account-twitter-login",
        "the Twitter form linking a network in the first-run frame, a name and a (hidden) password typed",
        [] { return menuSceneWithUi(introScreen(twitterLoginScreen)); });
    registry.add("account-twitter-credential",
                 "the Twitter password asked again for a post the server refused, the post shown on top",
                 [] { return menuSceneWithUi(introScreen(twitterCredentialScreen)); });
    registry.add(
        "dashboard-enable-online",
        "the page the game's tab shows before the player approved: enable, or the offline leaderboards",
        [] { return menuSceneWithUi(introScreen(enableOnlineScreen)); });
}

}  // namespace app
