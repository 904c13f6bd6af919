/*
 * Registers the dashboard scenes for the settings page and the account pages behind it. For most
 * scenes a maker function builds the page and, for a form, a second function types sample text
 * into it. Both go uncalled to dashboardPageStack, and menuSceneWithUi makes the scene from the
 * result, so nothing is built until a scene's lambda runs. Pages that would ask a server get their
 * answer from a lookup set in the maker, before the stack receives the page. The device removal
 * page has its own build function, because it also needs the host for clean-up.
 */
#include "app/SettingsScenes.h"

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountChangeControllers.h"
#include "online/pages/account/OFAccountRemovalControllers.h"
#include "online/pages/account/OFAccountSharingControllers.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFSettingsSamples.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace app {
namespace {

// The page gets the sections function itself, not its result. The typed reference is rewrapped as
// a plain view controller, the type a page maker returns.
core::Ref<ui::ViewController> settingsPage() {
    return core::Ref<ui::ViewController>(
        OFSettingsSamples::answeringPage(&OFSettingsSamples::sections).get());
}

// Loaded by class name, so the result is a plain view controller and typePasswords has to cast it
// back to reach the fields.
core::Ref<ui::ViewController> changePasswordPage() {
    return OFControllerLoader::load(OFChangePasswordController::kName);
}

// The current password and the new one typed, the confirmation not yet.
void typePasswords(ui::ViewController* made) {
    // The cast gives null for a missing page as well as for one of another class, so in both cases
    // nothing is typed.
    auto* form = dynamic_cast<OFChangePasswordController*>(made);
    if (!form) return;
    form->oldPasswordField()->setText("coastroad");
    form->passwordField()->setText("duskdrive77");
}

core::Ref<ui::ViewController> secureAccountPage() {
    return OFControllerLoader::load(OFHttpCredentialsCreateController::kName);
}

// The address and the password typed, the confirmation not yet.
void typeAddressAndPassword(ui::ViewController* made) {
    auto* form = dynamic_cast<OFHttpCredentialsCreateController*>(made);
    // Both fields are checked before either is filled, so the form is never left with an address
    // but no password.
    if (!form || !form->emailField() || !form->passwordField()) return;
    form->emailField()->setText("tester@varnotrek.example");
    form->passwordField()->setText("duskdrive77");
}

// The address serves as the current one in the change-email scene, the name as the local player's
// in the change-name scene.
constexpr const char* kPlayerEmail = "ann.rally@example.org";
constexpr const char* kPlayerName = "Ann Rally";

// The change-email form, its current address answered from the samples.
core::Ref<ui::ViewController> changeEmailPage() {
    // OFPages::load keeps the concrete type, so the lookup can be set without a cast. It is set
    // here, before the page is handed on, so that it is in place when the page asks for the
    // address. A page that failed to load is returned as null.
    core::Ref<OFChangeEmailController> made = OFPages::load<OFChangeEmailController>();
    if (made)
        made->setEmailLookup([](const OFDelegate& success, const OFDelegate&) {
            // The answer comes within the lookup call itself, with no wait. The failure delegate
            // is left unnamed because this lookup always succeeds.
            success.invoke(OFSettingsSamples::emailSignIn(kPlayerEmail).get());
        });
    return made;
}

// Only the new address is typed; the current one comes from the lookup set in changeEmailPage.
void typeNewEmail(ui::ViewController* made) {
    if (auto* form = dynamic_cast<OFChangeEmailController*>(made))
        form->newEmailField()->setText("ann.rally@coastroad.example");
}

// Unlike the change-email page, this one gets no lookup: its scene supplies the current name
// through the local player.
core::Ref<ui::ViewController> changeNamePage() {
    return OFControllerLoader::load(OFChangeNameController::kName);
}

void typeNewName(ui::ViewController* made) {
    if (auto* form = dynamic_cast<OFChangeNameController*>(made)) form->newNameField()->setText("Ann Apex");
}

core::Ref<ui::ViewController> resetPasswordPage() {
    return OFControllerLoader::load(OFResetPasswordController::kName);
}

// The newsletter page, the player not subscribed (as the settings show it).
core::Ref<ui::ViewController> newsletterPage() {
    core::Ref<OFNewsLetterController> made = OFPages::load<OFNewsLetterController>();
    if (made)
        made->setSubscriptionLookup([](const std::string&, const OFDelegate& success, const OFDelegate&) {
            // An empty series counts as a successful answer with no records, which is how "not
            // subscribed" is expressed. The string argument is ignored, so the answer is the same
            // whatever is asked about.
            success.invoke(OFPaginatedSeries::paginatedSeries().get());
        });
    return made;
}

core::Ref<ui::ViewController> shareLocationPage() {
    return OFControllerLoader::load(OFShareLocationController::kName);
}

core::Ref<ui::ViewController> removeFanbasePage() {
    core::Ref<OFRemoveCredentialController> made = OFPages::load<OFRemoveCredentialController>();
    // The network is chosen before the page is returned, so the stack never receives a page that
    // has not been set up.
    if (made) made->setupForFanbase();
    return made;
}

// The removal page in its stack. A player without an e-mail sign-in gets
// its warning sheet at once; the sheet goes with the scene.
UiHost::Build removeDeviceStack() {
    return [](UiHost& host, ui::Window* window) {
        // Registered before the stack is built, because the page may raise its sheet during that
        // build. Removing every modal sheet means the scene needs no reference to this one.
        host.atEnd(&ui::ModalSheet::removeAll);
        // dashboardPageStack returns a build function, which is called at once with the same host
        // and window.
        dashboardPageStack([] {
            return OFControllerLoader::load(OFRemoveDeviceFromAccountController::kName);
        })(host, window);
    };
}

}  // namespace

// The group is started first, so the scenes added after it belong to the dashboard group. Each
// name is the key of its scene, and each description should be kept in step with what its maker
// and typing function put on screen.
void registerSettingsScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-settings",
                 "the player's settings: privacy switches, the newsletter, each network's posting switch and "
                 "removal row, the account rows, and Logout in the bar",
                 [] { return menuSceneWithUi(dashboardPageStack(settingsPage)); });
    registry.add("account-change-password",
                 "the change-password form: the current and new passwords typed (hidden), the confirmation "
                 "empty, and the button",
                 [] { return menuSceneWithUi(dashboardPageStack(changePasswordPage, typePasswords)); });
    registry.add(
        "account-secure",
        "securing the account: the e-mail address and the password typed (hidden), the confirmation "
        "empty, and the button",
        [] { return menuSceneWithUi(dashboardPageStack(secureAccountPage, typeAddressAndPassword)); });
    registry.add("account-change-email",
                 "the change-email form: the current address, a new one typed, and the button",
                 [] { return menuSceneWithUi(dashboardPageStack(changeEmailPage, typeNewEmail)); });
    registry.add("account-change-name",
                 "the change-name form: the current name, a new one typed, the button and the note to secure "
                 "the account",
                 [] {
                     // withLocalPlayer wraps the whole page stack, so the sample player is the
                     // local player when the form is built and reads the current name. The typed
                     // name, "Ann Apex", differs from "Ann Rally", so the two can be told apart.
                     return menuSceneWithUi(withLocalPlayer(
                         OFDashboardSamples::bannerPlayer(4210, kPlayerName, 1250, "Varnotrek", true),
                         dashboardPageStack(changeNamePage, typeNewName)));
                 });
    registry.add("account-reset-password", "resetting the password: what happens, and the button",
                 [] { return menuSceneWithUi(dashboardPageStack(resetPasswordPage)); });
    registry.add("dashboard-newsletter",
                 "the developer's newsletter: what it is, and the subscribe switch (off)",
                 [] { return menuSceneWithUi(dashboardPageStack(newsletterPage)); });
    registry.add("dashboard-share-location", "location sharing: what it is for, and the switch (on)",
                 [] { return menuSceneWithUi(dashboardPageStack(shareLocationPage)); });
    registry.add("dashboard-remove-network",
                 "disconnecting Fanbase from the account: the two warnings and the red button",
                 [] { return menuSceneWithUi(dashboardPageStack(removeFanbasePage)); });
    // removeDeviceStack() is called here and its result passed on directly, as it is already a
    // complete build function.
    registry.add("dashboard-remove-device",
                 "removing the account from the device: the page and, the account not secured, its warning "
                 "sheet (Go Back, Continue)",
                 [] { return menuSceneWithUi(removeDeviceStack()); });
}

}  // namespace app
