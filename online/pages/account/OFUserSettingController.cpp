/*
 * Shows the account's settings as switches and page-opening rows, and keeps three things in step:
 * the server's value, the record behind the row and the effect in the running client. A toggled
 * cell calls settingSwitched on its page, which sends the value, applies the local effect at once
 * through OFUserSettingDelegate, and writes the record only when the server agrees. A refusal
 * undoes the local effect and redraws the rows from the unchanged records. The page also owns the
 * logout question, which is tied to one sheet at a time.
 */
#include "online/pages/account/OFUserSettingController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountRemovalControllers.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/account/OFFanbaseAccountLoginController.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/tables/TableView.h"

namespace {

// Set on the title in initWithStyle and looked up in onResourceChanged, so the action cell needs
// no member for its label.
constexpr int32_t kActionTitleTag = 1;
// The rows' text, light on the dashboard's dark row pictures.
constexpr gfx::Color kRowTextColour{1, 1, 1, 1};

template <class Cell>
core::Ref<Cell> makeSettingRow() {
    // A derived local type can call a constructor that Cell keeps protected, which a plain new
    // Cell could not do here.
    struct Made : Cell {};
    return core::Ref<Cell>(static_cast<Cell*>(new Made));
}

// A page the dashboard's loader made, for the settings' push-controller records.
class DashboardSettingPageLoader final : public OFSettingPageLoader {
public:
    core::Ref<core::Object> loadController(const std::string& name) override {
        // Takes a new reference from the loaded page's pointer, which turns the controller
        // reference into the plain object reference the interface asks for.
        return core::Ref<core::Object>(OFDashboard::loadController(name).get());
    }
};

// The rows the page never shows: (section title, row name).
constexpr std::pair<const char*, const char*> kHiddenRows[] = {
    {"Twitter Permissions", "Stream Integration"},
    {"Fanbase Permissions", "News Feed Integration"},
};

}  // namespace

// --- registration -------------------------------------------------------------------------------

void OFUserSettingController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFUserSettingController, ui::TableViewController>("OFUserSettingController", [] {
         return core::Ref<OFUserSettingController>(new OFUserSettingController);
     }).action("logout", &OFUserSettingController::logout);
    r.add<OFUserSettingCell, ui::TableViewCell>("OFUserSettingCell",
                                                [] { return makeSettingRow<OFUserSettingCell>(); });
    r.add<OFUserSettingActionCell, ui::TableViewCell>(
        "OFUserSettingActionCell", [] { return makeSettingRow<OFUserSettingActionCell>(); });
    // Registered together with the classes, so the actions exist before an action row can be
    // tapped.
    OFRemoveCredentialController::registerSettingActions();
}

// --- the page -----------------------------------------------------------------------------------

void OFUserSettingController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Logout", ui::BarButtonItemStyle::Plain, this,
                                         core::CallSelector(CORE_SELECTOR(OFUserSettingController, logout)))
            .get());
}

void OFUserSettingController::viewWillAppear(bool animated) {
    setTitle("Settings");
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // The notification centre holds the block for as long as the observer is registered. A strong
    // reference in it would keep the page alive, so the block takes a weak one and does nothing
    // once the page is gone.
    core::Weak<OFUserSettingController> weak(this);
    m_orientationObserver = core::NotificationCenter::defaultCenter().addObserverForName(
        OFNSNotificationDashboardOrientationChanged, nullptr, [weak](core::Notification*) {
            if (core::Ref<OFUserSettingController> page = weak.lock()) page->orientationDidChange();
        });
}

void OFUserSettingController::viewWillDisappear(bool animated) {
    // Paired with the registration in viewWillAppear, so a page that is off screen does not react
    // to the dashboard turning.
    if (m_orientationObserver)
        core::NotificationCenter::defaultCenter().removeObserver(m_orientationObserver.get());
    m_orientationObserver = nullptr;
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

OFUserSettingService* OFUserSettingController::service() const {
    // A service held by the page comes before the running one. The result can be null, so callers
    // have to check it.
    if (m_service) return m_service.get();
    auto* running = OFClientServices::get<OFUserSettingService>();
    if (!running) core::log("UserSetting: no user setting service is running");
    return running;
}

void OFUserSettingController::populateResourceMap(OFResourceControllerMap& map) {
    // The record's type picks the cell: a setting gets a row with a switch, a push-controller
    // record a row that opens a page.
    map.addResource<OFUserSetting>(OFUserSettingCell::kCellName);
    map.addResource<OFUserSettingPushController>(OFUserSettingActionCell::kCellName);
}

void OFUserSettingController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    if (OFUserSettingService* settings = service())
        settings->getIndex(success, failure);
    else
        failure.invoke(nullptr);
}

void OFUserSettingController::removeSettingNamed(const std::string& name,
                                                 OFTableSectionDescription& section) {
    // A section without a page has no records to remove.
    if (!section.page) return;
    // Counts down because a removal shifts the later records. With three records i runs 2, 1, 0,
    // so taking out record 1 leaves record 0, still to be checked, where it was.
    for (size_t i = section.page->count(); i-- > 0;) {
        // Other record types give null here and stay in the section.
        auto* setting = dynamic_cast<OFUserSetting*>(section.page->objectAtIndex(i));
        if (setting && setting->name == name) section.removeRecordAt(i);
    }
}

void OFUserSettingController::onSectionsCreated(Sections& sections) {
    for (const core::Ref<OFTableSectionDescription>& section : sections) {
        if (!section->title) continue;
        // Title and row name must both match, so a row called "Stream Integration" under another
        // title stays visible. It runs on the created sections, before their rows are drawn.
        for (const auto& [title, row] : kHiddenRows)
            if (*section->title == title) removeSettingNamed(row, *section);
    }
}

// --- switching ----------------------------------------------------------------------------------

void OFUserSettingController::settingSwitched(OFUserSetting& setting, bool on) {
    OFUserSettingService* settings = service();
    // The record is held until the answer comes, because a reload may drop it from the table in
    // the meantime.
    const core::Ref<OFUserSetting> changed = core::keepAlive(&setting);
    const core::Weak<OFUserSettingController> weak(this);
    // While the page lives, a refusal goes through its own handler, which also updates the screen.
    // Once it is gone, only the effect in the client is undone, with no alert and no table to
    // redraw.
    const auto refused = [weak, changed, on] {
        if (core::Ref<OFUserSettingController> page = weak.lock()) {
            page->settingChangeRefused(*changed, on);
        } else {
            OFUserSettingDelegate::settingChangeRefused(*changed, on);
        }
    };
    // Shown until one of the outcomes hides it: the success block directly, a refusal through
    // settingChangeRefused.
    showLoadingScreen();
    if (settings) {
        auto bridge = OFCallbackBridge<core::Object>::make(
            [weak, changed, on](core::Object*) {
                // Written only once the server has agreed. Until then the record keeps its old
                // value, which is what lets a refusal put the switch back by reloading the table.
                changed->value = on ? "1" : "0";
                if (core::Ref<OFUserSettingController> page = weak.lock()) page->hideLoadingScreen();
            },
            [refused](const OFFailure&) { refused(); });
        settings->setUserSettingWithId(setting.resourceId().value_or(""), on, bridge->onSuccess(),
                                       bridge->onFailure());
    }
    // Applied without waiting for the answer. Switching location on, for example, calls
    // setLocationSharing(true) now, and a refusal later calls it with false.
    OFUserSettingDelegate::settingValueToggled(setting, on);
    // With no service the change counts as refused. This comes after the toggle, so that the undo
    // follows the effect it has to undo.
    if (!settings) refused();
}

void OFUserSettingController::settingChangeRefused(OFUserSetting& setting, bool attempted) {
    // The loading screen goes first, so it does not cover the redrawn table or the alert.
    hideLoadingScreen();
    OFUserSettingDelegate::settingChangeRefused(setting, attempted);
    if (ui::TableView* table = tableView()) table->reloadData();  // the switch follows the record again
    OFAccountFlow::showAlert(kRefusedTitle, kRefusedMessage);
}

// --- action rows --------------------------------------------------------------------------------

void OFUserSettingController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* row = dynamic_cast<OFUserSettingPushController*>(record);
    // Setting rows end here, as they react through their switch and not through a tap on the row.
    if (!row) return;
    DashboardSettingPageLoader loader;
    // Holds the made page until the push. The pointers below are only views of this object and own
    // nothing.
    core::Ref<core::Object> made = row->getController(loader);
    auto* page = dynamic_cast<ui::ViewController*>(made.get());
    if (!page || !navigationController()) return;
    // Account forms opened from the settings normally add a credential to the current account. The
    // e-mail login is the exception: it signs in, so it keeps its mode and only drops the intro
    // spacer. The mode is set before the push because a form reads it when it appears.
    if (auto* form = dynamic_cast<OFAccountSetupBaseController*>(page)) {
        if (auto* login = dynamic_cast<OFZaruZudivAccountLoginController*>(form))
            login->setHideIntroFlowSpacer(true);
        else
            form->setAddingAdditionalCredential(true);
    }
    navigationController()->pushViewController(page, true);
}

// --- logging out --------------------------------------------------------------------------------

void OFUserSettingController::logout() {
    // A sheet left from an earlier press loses its delegate before it is replaced, so its late
    // dismissal cannot reach this page.
    if (m_logoutSheet) m_logoutSheet->setDelegate<OFUserSettingController>(nullptr);
    m_logoutSheet = ui::ActionSheet::sheetWithTitle(kLogoutQuestion, this, std::string("Cancel"),
                                                    std::string("Logout"), {});
    OFAccountFlow::showInTopLevelView(*m_logoutSheet, view());
}

void OFUserSettingController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, int32_t index) {
    // Sheets other than the logout question are left to the base class, which may have put up its
    // own.
    if (!sheet || sheet != m_logoutSheet.get()) {
        OFTableSequenceControllerHelper::actionSheetDidDismissWithButtonIndex(sheet, index);
        return;
    }
    // Closing the dashboard can release this page while the method is still running.
    const core::Ref<OFUserSettingController> keep = core::keepAlive(this);
    sheet->setDelegate<OFUserSettingController>(nullptr);
    // Cleared whichever button was chosen, so a later turn of the device finds no sheet to dismiss
    // and the next press starts afresh.
    m_logoutSheet = nullptr;
    if (index == sheet->destructiveButtonIndex()) {
        // The logout comes before the dashboard closes. Any other index, Cancel included, only
        // ends the question.
        ZaruZudiv::logoutUser();
        OFDashboard::dismissDashboard();
    }
}

void OFUserSettingController::orientationDidChange() {
    // The open question is answered with its cancel index, so turning the device can never log the
    // player out.
    if (m_logoutSheet)
        m_logoutSheet->dismissWithClickedButtonIndex(m_logoutSheet->cancelButtonIndex(), false);
}

// --- the rows -----------------------------------------------------------------------------------

bool OFUserSettingCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    // The base has to succeed first, as the rows below are added to the content view it sets up.
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 44));
    m_name = OFAccountFlow::addLabel(contentView(), gfx::makeRect(12, 11, 200, 22), 15, true);
    m_name->setTextColor(kRowTextColour);
    m_name->setTextAlignment(gfx::TextAlignment::Left);
    m_name->setNumberOfLines(1);
    // The switch ends at x = 310, 10 points inside the 320-point row. The flexible left margin
    // then keeps that gap of 10 at other widths.
    m_switch =
        ui::Switch::switchWithFrame(gfx::makeRect(310 - ui::Switch::kWidth, 8, ui::Switch::kWidth, 27));
    // Kept at the row's right edge whatever width the list gives the row.
    m_switch->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_switch->addTarget(this, core::CallSelector(CORE_SELECTOR(OFUserSettingCell, switchToggled)),
                        ui::ControlEvent::ValueChanged);
    contentView()->addSubview(m_switch.get());
    // The switch is the row's only control, so a tap elsewhere shows no highlight.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return true;
}

void OFUserSettingCell::onResourceChanged(core::Object* record) {
    // Cells are reused, so name, state and enabling are all set again for each new record.
    auto* setting = dynamic_cast<OFUserSetting*>(record);
    if (!setting) return;
    m_name->setText(setting->name);
    // The newsletter needs an e-mail sign-in, so without one it shows as off whatever the server
    // said. The record itself is changed, not only the switch, so later reloads agree with it.
    if (setting->key == OFUserSettingDelegate::kNewsletterKey && setting->value == "1" &&
        !OFAccountFlow::playerHasEmailSignIn())
        setting->value = "0";
    // Only settings of type "bool" can be switched. Any other type shows as off and disabled, even
    // when its value is "1".
    const bool isBool = setting->valueType == "bool";
    m_switch->setOn(isBool && setting->value == "1");
    m_switch->setEnabled(isBool);
}

void OFUserSettingCell::switchToggled() {
    auto* setting = dynamic_cast<OFUserSetting*>(resource());
    // The cell reaches its page through the owning table at the time of the toggle. In a table of
    // another kind the cast gives null and the toggle does nothing.
    auto* page = dynamic_cast<OFUserSettingController*>(owningTable());
    if (setting && page) page->settingSwitched(*setting, m_switch->isOn());
}

bool OFUserSettingActionCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 44));
    core::Ref<ui::Label> title =
        OFAccountFlow::addLabel(contentView(), gfx::makeRect(14, 11, 260, 22), 16, true);
    title->setTextColor(kRowTextColour);
    title->setTextAlignment(gfx::TextAlignment::Left);
    title->setNumberOfLines(1);
    // Without the tag onResourceChanged would not find the label, and the row would stay blank.
    title->setTag(kActionTitleTag);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return true;
}

void OFUserSettingActionCell::onResourceChanged(core::Object* record) {
    auto* row = dynamic_cast<OFUserSettingPushController*>(record);
    if (!row) return;
    // Looked up inside the content view and cast, so a missing or different view with that tag is
    // skipped.
    if (auto* title = dynamic_cast<ui::Label*>(contentView()->viewWithTag(kActionTitleTag)))
        title->setText(row->settingTitle);
}

// --- the effects in the client ------------------------------------------------------------------

void OFUserSettingDelegate::settingValueToggled(const OFUserSetting& setting, bool value) {
    // Handles only what the client must do itself. A key that matches none of the branches has no
    // local effect and is left to the request settingSwitched sends.
    const std::string& key = setting.key;
    if (key == kLocationKey) {
        OFAccountFlow::setLocationSharing(value);
    } else if (key == kPresenceKey) {
        OFAccountFlow::setPresenceConnected(value);
    } else if (key == kFanbaseStreamKey || key == kTwitterStreamKey) {
        const bool fanbase = key == kFanbaseStreamKey;
        // The flag tells whether the current user is known to have that network's credential. The
        // Twitter one is set by the Twitter form when it completes.
        const bool linked = ZaruZudiv::userFlag(fanbase ? ZaruZudivKeys::kLastLoggedInUserFbauthCredential
                                                        : ZaruZudivKeys::kLastLoggedInUserTwitterCredential);
        // A stream needs a linked account, so the form opens only when switching on without one.
        // Switching off, or switching on when already linked, opens nothing.
        if (value && !linked)
            OFAccountFlow::pushAddingCredential(fanbase
                                                    ? core::Ref<OFAccountSetupBaseController>(
                                                          OFPages::load<OFFanbaseAccountLoginController>())
                                                    : core::Ref<OFAccountSetupBaseController>(
                                                          OFPages::load<OFTwitterAccountLoginController>()),
                                                nullptr);
    } else if (key == kNewsletterKey) {
        // Switching off needs nothing more, nor does switching on for a player who already signs
        // in by e-mail.
        if (!value || OFAccountFlow::playerHasEmailSignIn()) return;
        // The form for adding an e-mail sign-in is pushed first and the alert then explains it
        // over that form.
        OFAccountFlow::pushAddingCredential(OFPages::load<OFHttpCredentialsCreateController>().get(),
                                            nullptr);
        OFAccountFlow::showAlert(kRetrievalTitle, kRetrievalMessage);
    }
}

void OFUserSettingDelegate::settingChangeRefused(const OFUserSetting& setting, bool attempted) {
    // Only a refused switch-on is undone: the location or presence that settingValueToggled had
    // just started is stopped again. The stream and newsletter keys only opened a form, so there
    // is nothing to take back for them.
    if (!attempted) return;
    if (setting.key == kLocationKey)
        OFAccountFlow::setLocationSharing(false);
    else if (setting.key == kPresenceKey)
        OFAccountFlow::setPresenceConnected(false);
}
