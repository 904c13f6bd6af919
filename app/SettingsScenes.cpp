#include "app/SettingsScenes.h"

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/account/OFAccountChangeControllers.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFSettingsSamples.h"

namespace app {
namespace {

core::Ref<ui::ViewController> settingsPage() {
    return core::Ref<ui::ViewController>(
        OFSettingsSamples::answeringPage(&OFSettingsSamples::sections).get());
}

core::Ref<ui::ViewController> changePasswordPage() {
    return OFControllerLoader::load(OFChangePasswordController::kName);
}

// The current password and the new one typed, the confirmation not yet.
void typePasswords(ui::ViewController* made) {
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
    if (!form || !form->emailField() || !form->passwordField()) return;
    form->emailField()->setText("tester@varnotrek.example");
    form->passwordField()->setText("duskdrive77");
}

}  // namespace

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
}

}  // namespace app
