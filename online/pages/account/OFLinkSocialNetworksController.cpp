/*
 * Builds the screen that links social networks and sets what the player shares, then moves the
 * flow on. The views are made in loadView and filled in viewWillAppear, which also records how
 * both switches stood. onSkip compares the switches with that record to decide what to save, so it
 * relies on both earlier steps having run. The connect buttons hand straight over to the friend
 * importer, which is made with the controller and told when the controller goes.
 */
#include "online/pages/account/OFLinkSocialNetworksController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFGameCenter.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFGameCenterIntegrationController.h"
#include "online/pages/social/OFFriendImporter.h"
#include "online/presence/OFPresenceService.h"
#include "online/services/community/OFUserSettingService.h"
#include "platform/ui/navigation/NavigationController.h"

namespace {

// The stored distance unit doubles as the location switch, with its sense reversed against a bool:
// off is 1, on is 0. Reading tests only against the off value, so a stored 0 or 2 both show the
// switch on.
constexpr int64_t kLocationSharingOff = 1;
constexpr int64_t kLocationSharingOn = 0;

}  // namespace

void OFLinkSocialNetworksController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFLinkSocialNetworksController, ui::ViewController>(
         "OFLinkSocialNetworksController",
         [] { return core::Ref<OFLinkSocialNetworksController>(new OFLinkSocialNetworksController); })
        .action("onImportFromFanbase", &OFLinkSocialNetworksController::onImportFromFanbase)
        .action("onImportFromTwitter", &OFLinkSocialNetworksController::onImportFromTwitter)
        .action("onSkip", &OFLinkSocialNetworksController::onSkip);
}

bool OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen() {
    return ZaruZudiv::hasSessionSeenLinkSocialNetworksScreen();
}

void OFLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen() {
    ZaruZudiv::setSessionSeenLinkSocialNetworksScreen(false);
}

// The importer receives this controller while it is still being constructed. The members declared
// after m_importer, the outlets among them, do not exist yet, so nothing reached from this call
// may use them.
OFLinkSocialNetworksController::OFLinkSocialNetworksController()
    : m_importer(OFFriendImporter::friendImporterWithController(this)) {}

// Another reference could keep the importer alive longer than this screen, so it is told before
// the members are released.
OFLinkSocialNetworksController::~OFLinkSocialNetworksController() {
    m_importer->controllerDealloced();
}

// Keeps a reference, so the service is still there when onSkip comes to save through it.
void OFLinkSocialNetworksController::setSettingService(OFUserSettingService* service) {
    m_settingService = core::keepAlive(service);
}

void OFLinkSocialNetworksController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    // The label has no text yet; viewWillAppear writes it, because the game's name can be set
    // after the views are built.
    m_appName.setLabel(addLabel(root.get(), gfx::makeRect(20, 14, 280, 28), 20, true).get());
    core::Ref<ui::Label> invite = addLabel(root.get(), gfx::makeRect(20, 46, 280, 40), 14, false);
    invite->setText("Connect your social networks to find friends who play.");
    m_btnConnectFanbase = addButton(root.get(), gfx::makeRect(30, 94, 260, 40), "Connect Fanbase",
                                    OFAccountFlow::kFanbaseButtonFace);
    m_btnConnectTwitter = addButton(root.get(), gfx::makeRect(30, 142, 260, 40), "Connect Twitter",
                                    OFAccountFlow::kTwitterButtonFace);
    // A network already linked leaves its button disabled, saying so.
    m_btnConnectFanbase->setTitle(kFanbaseConnectedTitle, ui::ControlStateBit::Disabled);
    m_btnConnectTwitter->setTitle(kTwitterConnectedTitle, ui::ControlStateBit::Disabled);
    for (ui::Button* connect : {m_btnConnectFanbase.get(), m_btnConnectTwitter.get()})
        connect->setTitleColor(gfx::Color{1, 1, 1, 0.8f}, ui::ControlStateBit::Disabled);
    m_btnConnectFanbase->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFLinkSocialNetworksController, onImportFromFanbase)),
        ui::ControlEvent::TouchUpInside);
    m_btnConnectTwitter->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFLinkSocialNetworksController, onImportFromTwitter)),
        ui::ControlEvent::TouchUpInside);
    // Lays out one row and returns its switch for the caller to keep. The switch is aligned by its
    // right edge at x = 296, whatever its width. The label ends at 24 + 170 = 194, so a switch up
    // to 102 points wide does not overlap it.
    const auto addSwitchRow = [&](float y, const char* text) {
        core::Ref<ui::Label> label = addLabel(root.get(), gfx::makeRect(24, y, 170, 27), 15, false);
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setText(text);
        core::Ref<ui::Switch> toggle =
            ui::Switch::switchWithFrame(gfx::makeRect(296 - ui::Switch::kWidth, y, ui::Switch::kWidth, 27));
        root->addSubview(toggle.get());
        return toggle;
    };
    m_shareLocationSwitch = addSwitchRow(210, "Share my location");
    m_shareOnlineStatusSwitch = addSwitchRow(252, "Share online status");
    core::Ref<ui::Button> skip =
        addButton(root.get(), gfx::makeRect(30, 330, 260, 44), "Continue", OFAccountFlow::kMainButtonFace);
    skip->addTarget(this, core::CallSelector(CORE_SELECTOR(OFLinkSocialNetworksController, onSkip)),
                    ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFLinkSocialNetworksController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // Both originals are read again on each appearance and the switches are set from them below.
    // An untouched switch therefore compares equal in onSkip. A stored unit of 1 gives false here,
    // so the location switch starts off.
    m_shareLocationOriginalState = ZaruZudiv::userDistanceUnit() != kLocationSharingOff;
    m_shareOnlineStatusOriginalState = ZaruZudiv::userFlag(ZaruZudivKeys::kLoggedInUserSharesOnlineStatus);
    m_appName.setText(OFAccountFlow::nowPlayingText(m_shown.applicationName()));
    // The flag is negated: a stored credential disables the button, which brings up the title
    // loadView set for the disabled state.
    m_btnConnectTwitter->setEnabled(!ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential));
    m_btnConnectFanbase->setEnabled(!ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserFbauthCredential));
    m_shareLocationSwitch->setOn(m_shareLocationOriginalState);
    m_shareOnlineStatusSwitch->setOn(m_shareOnlineStatusOriginalState);
    navigationItem()->setHidesBackButton(true);
}

void OFLinkSocialNetworksController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Set here and not in viewWillAppear, so the screen counts as seen only once it is really up.
    ZaruZudiv::setSessionSeenLinkSocialNetworksScreen(true);
    OFExistingAccountController::customAnimateNavigationController(navigationController(), false);
}

void OFLinkSocialNetworksController::viewDidDisappear(bool animated) {
    OFViewController::viewDidDisappear(animated);
    OFExistingAccountController::customAnimateNavigationController(navigationController(), true);
}

void OFLinkSocialNetworksController::onImportFromFanbase() {
    m_importer->importFromFanbase();
}

void OFLinkSocialNetworksController::onImportFromTwitter() {
    m_importer->importFromTwitter();
}

// A service set by hand wins over the running one. With neither, the choice is logged and dropped,
// and onSkip still carries on, so leaving never depends on the service.
void OFLinkSocialNetworksController::saveChangedSetting(const char* key, bool value) {
    OFUserSettingService* service =
        m_settingService ? m_settingService.get() : OFClientServices::get<OFUserSettingService>();
    if (!service) {
        core::log("LinkSocialNetworks: no settings service; the setting %s stays unsaved", key);
        return;
    }
    service->setUserSettingWithKey(key, value, {}, {});
}

void OFLinkSocialNetworksController::onSkip() {
    // A second tap, for instance while the next page slides in, must not save, push and invoke the
    // delegate again. The flag is not cleared when the screen reappears.
    if (m_hasLeft) return;
    m_hasLeft = true;
    // Closing the account screens can drop the last outside reference to this controller, yet the
    // delegate member is still needed at the end.
    const core::Ref<OFLinkSocialNetworksController> keep = core::keepAlive(this);
    const bool shareLocation = m_shareLocationSwitch->isOn();
    // Only the final position counts: a switch turned on and back off matches its original and
    // sends nothing. Going from off to on saves true and stores unit 0.
    if (shareLocation != m_shareLocationOriginalState) {
        saveChangedSetting("location", shareLocation);
        ZaruZudiv::setUserDistanceUnit(shareLocation ? kLocationSharingOn : kLocationSharingOff);
    }
    const bool shareOnlineStatus = m_shareOnlineStatusSwitch->isOn();
    if (shareOnlineStatus != m_shareOnlineStatusOriginalState) {
        saveChangedSetting("presence", shareOnlineStatus);
        if (!shareOnlineStatus)
            if (auto* presence = OFClientServices::get<presence::OFPresenceService>()) presence->disconnect();
    }
    ZaruZudiv::setDoneWithGetTheMost(true);
    // The page is loaded only when the adapter is in use. A null result, like a missing navigation
    // controller, leads to the closing branch below.
    core::Ref<OFGameCenterIntegrationController> gameCenter =
        OFGameCenter::isUsingGameCenter() ? OFPages::load<OFGameCenterIntegrationController>() : nullptr;
    if (gameCenter && navigationController()) {
        navigationController()->pushViewController(gameCenter.get(), true);
    } else {
        ZaruZudiv::startLocationManagerIfAllowed();
        OFDashboard::allowErrorScreens(true);
        OFDashboard::dismissRootControllerOrItsModal();
    }
    m_onCompletionDelegate.invoke();
}
