/*
 * Builds the account and first-run screens as named scenes, filled with fixed sample data in place
 * of a server. Registration stores one lambda per scene; running it wraps a page maker in a frame
 * builder, introScreen for most and the dashboard stacks for the account chooser and the login
 * pushed over it, and hands the result to menuSceneWithUi. The maker runs inside the builder, not
 * at registration, so in the first-run frame the loader is set up before a page is loaded. A maker
 * returns null when its page does not load, and introScreen then adds nothing to the window.
 */
#include "app/AccountScenes.h"

#include <functional>
#include <memory>

#include "app/ClientScenes.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFDeviceUsers.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFDoBootstrapController.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFExtendedCredentialControllers.h"
#include "online/pages/account/OFGameCenterIntegrationController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFUseNewOrOldAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFWebApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/services/community/OFSocialNotificationService.h"

namespace app {
namespace {

// The web approval page below spells the same name out in its own text, as do the posts and scene
// descriptions, so a change here has to be made there too.
constexpr const char* kSampleGameName = "Varnotrek";

// The accounts a sample device was used with, answered at once.
class SampleDeviceUsers final : public OFDeviceUsers {
public:
    // Success is invoked before this returns, so a caller must be ready for the answer when it
    // asks. The failure delegate is unnamed because this source never fails. The series is a
    // temporary that lives until the call ends; a receiver that wants it longer needs its own
    // reference.
    void findUsersForLocalDevice(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(accounts().get());
    }
    // Removing does nothing: the next find answers with the same three accounts.
    void removeUserFromDevice(const std::string&) override {}
    // Static so that existingAccountsScreen can take the records without a source object. Each
    // call builds a new series with equal contents, so callers share no object.
    static core::Ref<OFPaginatedSeries> accounts() {
        OFResourceRecords records;
        // The ids run from 4210 to 4212; newAccountScreen uses 4213, so its player is none of
        // these.
        records.push_back(OFDashboardSamples::bannerPlayer(4210, "Ann Rally", 1250, kSampleGameName, false));
        records.push_back(OFDashboardSamples::bannerPlayer(4211, "Bo Drift", 830, kSampleGameName, false));
        records.push_back(OFDashboardSamples::bannerPlayer(4212, "Cy Apex", 95, kSampleGameName, false));
        return OFPaginatedSeries::paginatedSeriesFromArray(records);
    }
};

// The service's approval page as it serves it for the game: portrait, the
// two answers as the page's own links.
constexpr const char* kWebApprovalPage = R"html(<!DOCTYPE html>
<html><head><title>Varnotrek</title>
<style>
html { height: 100% }
body { margin: 0; min-height: 100%; font-size: 14px; color: #1d2733; background: #e9eef3; text-align: center }
.top { padding: 12px 16px 10px; color: white; background: #1f4e79 }
.top b { display: block; font-size: 22px } .top span { font-size: 13px; color: #c4d8ec }
p { margin: 10px 18px }
ul { margin: 4px 18px; padding: 0; list-style: none; text-align: left }
li { margin: 4px 0; padding: 5px 10px; background: white; border: 1px solid #c9d3dd; border-radius: 6px }
a.yes { display: block; margin: 12px 34px 4px; padding: 9px; color: white; background: #2e8b3d;
        border-radius: 8px; font-weight: bold; text-decoration: none }
a.no { display: block; margin: 0 34px; padding: 7px; color: #44505c; text-decoration: none }
</style></head>
<body class="portrait">
<div class="top"><b>Varnotrek</b><span>is ZaruZudiv enabled</span></div>
<p>Keep your best coast runs online and see how far your friends drive.</p>
<ul><li>Leaderboards for the longest drives</li><li>Five achievements to unlock</li>
<li>Challenges from friends</li></ul>
<a class="yes" href="zaruzudiv:approve">Enable ZaruZudiv</a>
<a class="no" href="zaruzudiv:decline">Not now</a>
</body></html>
)html";

// The loader set up as the running client sets it, in a dashboard state of
// the scene's own.
void useClientLoader(UiHost& host) {
    // Comes before the loader settings and the class registration. Those are static calls, not
    // tied to a host, so both introScreen and showWebApproval run this whole function before they
    // load their page.
    useDashboardState(host);
    OFControllerLoader::setClassNamePrefix("OF");
    OFControllerLoader::setAssetFileSuffix("Of");
    OFPages::registerClasses();
}

using IntroScreenMaker = std::function<core::Ref<ui::ViewController>()>;

// The screen `make` makes at the root of a bar-less stack in the first-run
// frame filling the window, with the client's loader.
UiHost::Build introScreen(IntroScreenMaker make) {
    // The maker is moved into the closure because the builder runs after introScreen has returned.
    return [make = std::move(make)](UiHost& host, ui::Window* window) {
        // Has to precede make(), which loads the page through the loader set up here.
        useClientLoader(host);
        core::Ref<ui::ViewController> screen = make();
        // A page that did not load ends the build before a stack or frame exists, so the window is
        // left as it was.
        if (!screen) return;
        core::Ref<OFNavigationController> stack =
            OFNavigationController::controllerWithRootViewController(screen.get());
        // Done before the frame's view enters the window, so the bar is already gone when the
        // screen is first seen.
        stack->setNavigationBarHidden(true, false);
        core::Ref<OFIntroNavigationController> frame =
            OFIntroNavigationController::controllerWithNavigationController(stack.get());
        frame->view()->setFrame(window->bounds());
        window->addSubview(frame->view());
        // The frame's view is added to the window directly instead of being presented, so the
        // appearance calls are made by hand: will before did, and both after the view is in the
        // window at its final size.
        stack->viewWillAppear(false);
        stack->viewDidAppear(false);
        // The local references end with this lambda. Handing the frame to the host is what lets
        // the screen outlive the build.
        host.keeps(frame.get());
        host.shows(frame->view());
    };
}

// A failed load comes back as null through the same return; the guard only protects the setter.
core::Ref<ui::ViewController> approvalScreen() {
    core::Ref<OFUserRuzezApprovalController> page = OFPages::load<OFUserRuzezApprovalController>();
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

// The dashboard's account chooser over the device's three accounts.
core::Ref<ui::ViewController> chooseAccountPage() {
    core::Ref<OFUseNewOrOldAccountController> page = OFPages::load<OFUseNewOrOldAccountController>();
    // Only the source is given here, while existingAccountsScreen hands over the records as well.
    // Shared ownership lets the source outlive this function.
    if (page) page->setDeviceUsers(std::make_shared<SampleDeviceUsers>());
    return page;
}

core::Ref<ui::ViewController> newAccountScreen() {
    core::Ref<OFNewAccountController> page = OFPages::load<OFNewAccountController>();
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    // The sample player's name, "Player 4213", is what the scene shows in the name field. The
    // player is a temporary that lasts only for this call.
    page->setAccountUser(
        OFDashboardSamples::bannerPlayer(4213, "Player 4213", 0, kSampleGameName, true).get());
    return page;
}

core::Ref<ui::ViewController> existingAccountsScreen() {
    // The one load in these makers that passes a name: it picks the variant for several accounts,
    // which fits the three set below.
    core::Ref<OFExistingAccountController> page =
        OFPages::load<OFExistingAccountController>(OFExistingAccountController::kMultipleName);
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    page->setDeviceUsers(std::make_shared<SampleDeviceUsers>());
    // The page gets the records directly besides their source. Both come from accounts(), so what
    // is shown and what the source answers later agree, although they are separate series.
    page->setUsers(SampleDeviceUsers::accounts().get());
    return page;
}

core::Ref<ui::ViewController> emailLoginScreen() {
    core::Ref<OFZaruZudivAccountLoginController> page = OFPages::load<OFZaruZudivAccountLoginController>();
    if (!page) return nullptr;
    // Called for its effect, the result being dropped: it has the view built, so the two fields
    // exist before text is put into them.
    page->view();
    // Nothing here submits the form, so the values only have to look typed.
    page->emailField()->setText("ann.rally@example.org");
    page->passwordField()->setText("rally-2-rally");
    return page;
}

// The e-mail login as the account chooser pushes it in a dashboard tab.
core::Ref<ui::ViewController> emailLoginInATab() {
    core::Ref<OFZaruZudivAccountLoginController> page = OFPages::load<OFZaruZudivAccountLoginController>();
    // This login sits in a tab and not in the first-run frame, so it goes without the spacer meant
    // for that flow. Unlike emailLoginScreen it leaves the fields empty, and so has no need to
    // build the view early.
    if (page) page->setHideIntroFlowSpacer(true);
    return page;
}

// There is nothing to fill in, so the load's result, null included, goes straight to introScreen.
core::Ref<ui::ViewController> accountTypesScreen() {
    return OFPages::load<OFSelectAccountTypeController>();
}

// Sets no linked state itself. The linked scene reuses this maker and differs only in the flag it
// stores first.
core::Ref<ui::ViewController> linkNetworksScreen() {
    core::Ref<OFLinkSocialNetworksController> page = OFPages::load<OFLinkSocialNetworksController>();
    if (!page) return nullptr;
    page->setApplicationName(kSampleGameName);
    return page;
}

// The same once Fanbase is linked (as the front stores it at the login):
// its button disabled, saying so.
core::Ref<ui::ViewController> linkNetworksScreenFanbaseLinked() {
    // Stored before the page is loaded, so the page finds Fanbase linked from the start. As this
    // is part of the maker, it happens when the scene is built, after useDashboardState, and not
    // at registration.
    ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserFbauthCredential, true);
    return linkNetworksScreen();
}

core::Ref<ui::ViewController> gameCentreScreen() {
    core::Ref<OFGameCenterIntegrationController> page = OFPages::load<OFGameCenterIntegrationController>();
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

core::Ref<ui::ViewController> twitterLoginScreen() {
    core::Ref<OFTwitterAccountLoginController> page = OFPages::load<OFTwitterAccountLoginController>();
    if (!page) return nullptr;
    // The order matters: the form is set up for linking a network first, then its view is built,
    // and only then are there fields to fill.
    page->setupForConnectTwitter();
    page->view();
    page->usernameField()->setText("ann_rally");
    page->passwordField()->setText("rally-2-rally");
    return page;
}

core::Ref<ui::ViewController> twitterCredentialScreen() {
    core::Ref<OFTwitterExtendedCredentialController> screen =
        OFPages::load<OFTwitterExtendedCredentialController>();
    if (!screen) return nullptr;
    // The screen asks for a credential on behalf of a post, so it is given one to show. The
    // notification is a temporary that lasts only for this call.
    screen->setSocialNotification(
        OFSocialNotification::withText("I drove 38 km down the endless road in Varnotrek. Can you beat it?")
            .get());
    return screen;
}

core::Ref<ui::ViewController> fanbaseCredentialScreen() {
    core::Ref<OFFanbaseExtendedCredentialController> screen =
        OFPages::load<OFFanbaseExtendedCredentialController>();
    if (!screen) return nullptr;
    screen->setSocialNotification(
        OFSocialNotification::withText("I drove 42 km on the coast road in Varnotrek. Beat that!").get());
    return screen;
}

// The bootstrap screen in the first-run frame. It holds the dashboard's
// error screens back while it shows (in the scene's own dashboard state).
UiHost::Build bootstrapScreen() {
    // The load sits in a lambda so that it waits until introScreen has set up the loader; calling
    // it here would run it too early.
    return introScreen([] { return OFPages::load<OFDoBootstrapController>(); });
}

// The approval page as its maker shows it: at the root of a first-run frame
// the dashboard presents, its page given as text (no network). The frame
// shows at once, as when the page's wait for it ends, so the scene's second
// shows the page loaded in it.
void showWebApproval(UiHost& host, ui::Window*) {
    // This builder does not go through introScreen, because the page must know its frame and puts
    // it on screen itself. It therefore repeats the loader set-up, again before the load.
    useClientLoader(host);
    core::Ref<OFWebApprovalController> page = OFPages::load<OFWebApprovalController>();
    if (!page) return;
    page->setApplicationName(kSampleGameName);
    core::Ref<OFNavigationController> stack =
        OFNavigationController::controllerWithRootViewController(page.get());
    core::Ref<OFIntroNavigationController> frame =
        OFIntroNavigationController::controllerWithNavigationController(stack.get());
    // The page is the root of the stack inside this frame, so the frame can be passed to it only
    // once page, stack and frame have been made in that order. It must be set before show().
    page->setIntroFrame(frame.get());
    // The text is given before show(), so the page has its content when the frame appears.
    page->showPageText(kWebApprovalPage, "");
    page->show();
    // Only keeps is called, with no addSubview or host.shows as in introScreen, since show() above
    // has already presented the frame. The window parameter stays unused for the same reason.
    host.keeps(frame.get());
}

core::Ref<ui::ViewController> enableOnlineScreen() {
    core::Ref<OFEnableZaruZudivInDashboardController> page =
        OFPages::load<OFEnableZaruZudivInDashboardController>();
    if (page) page->setApplicationName(kSampleGameName);
    return page;
}

}  // namespace

void registerAccountScenes(SceneRegistry& registry) {
    // Must come before the first add, as it sets the heading that the scenes below are listed
    // under. Adding a scene only stores its name, description and lambda; no page is loaded until
    // the lambda's builder runs.
    registry.startGroup(kDashboardGroup);
    registry.add(
        "first-run-approval",
        "the first-run approval over the game's menu: \"Varnotrek is ZaruZudiv Enabled!\", use or not",
        [] { return menuSceneWithUi(introScreen(approvalScreen)); });
    registry.add("first-run-new-account",
                 "the new account's screen in the first-run frame: its name in the field, ready to change",
                 [] { return menuSceneWithUi(introScreen(newAccountScreen)); });
    // Uses the dashboard's page stack instead of introScreen, so the chooser appears under the
    // dashboard's header.
    registry.add("dashboard-choose-account",
                 "the dashboard's account chooser: the device's three accounts under the header, the e-mail "
                 "login's button below them",
                 [] { return menuSceneWithUi(dashboardPageStack(chooseAccountPage)); });
    registry.add("first-run-existing-accounts", "the first-run chooser of a device used with three accounts",
                 [] { return menuSceneWithUi(introScreen(existingAccountsScreen)); });
    registry.add("account-email-login",
                 "the e-mail login in the first-run frame, an address and a (hidden) password typed",
                 [] { return menuSceneWithUi(introScreen(emailLoginScreen)); });
    registry.add("dashboard-email-login",
                 "the e-mail login pushed in a dashboard tab by the account chooser: the whole form between "
                 "the bar and the tab bar, the chooser behind \"Choose Account\"",
                 [] {
                     // The makers are listed from the bottom of the stack up: the chooser first,
                     // then the login pushed over it, which is the page seen.
                     return menuSceneWithUi(tabbedDashboardWith({chooseAccountPage, emailLoginInATab}));
                 });
    registry.add("account-types",
                 "the account types in the first-run frame: sign in with Fanbase or Twitter instead",
                 [] { return menuSceneWithUi(introScreen(accountTypesScreen)); });
    registry.add("first-run-link-networks",
                 "the first run's last screen: connect Fanbase or Twitter, share location and online status",
                 [] { return menuSceneWithUi(introScreen(linkNetworksScreen)); });
    registry.add(
        "first-run-link-networks-linked",
        "the first run's last screen after Connect Fanbase: Fanbase Connected, Connect Twitter, the switches",
        [] { return menuSceneWithUi(introScreen(linkNetworksScreenFanbaseLinked)); });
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
    registry.add("account-fanbase-credential",
                 "Fanbase's posting permission asked for a post the server refused: the post on top, log in "
                 "or skip",
                 [] { return menuSceneWithUi(introScreen(fanbaseCredentialScreen)); });
    registry.add(
        "first-run-bootstrap",
        "the first run's account lookup offline (the scenes' client has no server): why it needs the "
        "internet once, Retry and Close",
        [] { return menuSceneWithUi(bootstrapScreen()); });
    // showWebApproval is passed without being called because it is itself a builder taking host
    // and window, whereas introScreen(...) and bootstrapScreen() return one.
    registry.add("first-run-web-approval",
                 "the first-run approval as the service's page in the first-run frame: enable ZaruZudiv or "
                 "not now",
                 [] { return menuSceneWithUi(showWebApproval); });
    // Despite its name this scene uses the first-run frame, so the page stands without a
    // navigation bar.
    registry.add(
        "dashboard-enable-online",
        "the page the game's tab shows before the player approved: enable, or the offline leaderboards",
        [] { return menuSceneWithUi(introScreen(enableOnlineScreen)); });
}

}  // namespace app
