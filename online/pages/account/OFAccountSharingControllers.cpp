/*
 * Drives two settings pages, each built round one switch. On the newsletter page viewDidAppear
 * loads the state through a lookup. A change goes from subscriptionChanged straight to
 * setSubscriptionState, or first through an action sheet and a pushed credentials page;
 * m_securingAccount tells the next viewDidAppear that the player is coming back from there. The
 * location page writes its setting at once, then checks the stored distance unit with a chain of
 * one-shot timers before it reports to its host. Answers and timers hold their page weakly, so one
 * that comes after the page is gone does nothing.
 */
#include "online/pages/account/OFAccountSharingControllers.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFUserSettingController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

// A labelled switch row on a sharing page: the description above, the
// switch at the right.
core::Ref<ui::Switch> addSharingSwitch(ui::View* root, const char* caption) {
    core::Ref<ui::Label> label = OFAccountFlow::addLabel(root, gfx::makeRect(24, 150, 170, 27), 16, true);
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setText(caption);
    // Subtracting the switch's own width keeps its right edge at x = 296 whatever that width is.
    // The caption ends at 24 + 170 = 194, so the two do not overlap while the switch is at most
    // 102 wide.
    core::Ref<ui::Switch> toggle =
        ui::Switch::switchWithFrame(gfx::makeRect(296 - ui::Switch::kWidth, 150, ui::Switch::kWidth, 27));
    root->addSubview(toggle.get());
    return toggle;
}

}  // namespace

// --- newsletter ---------------------------------------------------------------------------------

void OFNewsLetterController::registerClasses(ui::ClassRegistry& r) {
    // The factory is a lambda inside a member function because the constructor is protected and
    // outside code could not call it.
    r.add<OFNewsLetterController, ui::ViewController>("OFNewsLetterController", [] {
         return core::Ref<OFNewsLetterController>(new OFNewsLetterController);
     }).action("subscriptionChanged", &OFNewsLetterController::subscriptionChanged);
}

void OFNewsLetterController::loadView() {
    core::Ref<ui::View> root = OFAccountFlow::screenView();
    m_summary = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 16, 280, 30), 20, true);
    // "Subscribe to new updates!" is one line (the label is one line high),
    // shrunk to the page's width rather than being cut short.
    m_summary->setNumberOfLines(1);
    m_summary->setAdjustsFontSizeToFitWidth(true);
    m_summary->setMinimumFontSize(14);
    m_description = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 52, 280, 90), 14, false);
    m_switch = addSharingSwitch(root.get(), "Subscribe");
    m_switch->addTarget(this, core::CallSelector(CORE_SELECTOR(OFNewsLetterController, subscriptionChanged)),
                        ui::ControlEvent::ValueChanged);
    setView(root.get());
}

// An injected service wins over the running one. The running one is looked up on each call and not
// stored, so a service that starts later is still found. The result is null when there is neither,
// and callers must check for it.
OFUserSettingService* OFNewsLetterController::service() {
    if (m_service) return m_service.get();
    auto* running = OFClientServices::get<OFUserSettingService>();
    if (!running) core::log("NewsLetter: no user setting service is running");
    return running;
}

OFNewsLetterController::SubscriptionLookup OFNewsLetterController::subscriptionLookup() {
    if (m_lookup) return m_lookup;
    OFUserSettingService* settings = service();
    if (!settings) return nullptr;
    // The returned function holds its own reference to the service, so it stays usable even if
    // setSettingService replaces m_service in the meantime.
    return [settings = core::keepAlive(settings)](const std::string& game, const OFDelegate& success,
                                                  const OFDelegate& failure) {
        settings->getSubscribingToDeveloperNewsLetter(game, success, failure);
    };
}

std::string OFNewsLetterController::clientApplicationId() const {
    OFResource* game = OFPageContext::contextGame(*this);
    // A missing context game and a game without an id both end as the same empty string, so
    // callers handle one case.
    return game ? game->resourceId().value_or("") : "";
}

void OFNewsLetterController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle("Newsletter");
    // In landscape the summary is left alone; loadView gives it no text, so a page shown only that
    // way has none.
    if (!OFAccountFlow::isDashboardInLandscape()) m_summary->setText("Subscribe to new updates!");
    m_description->setText(
        core::format("Subscribe to email updates from the developer of %s.  Don't worry, your "
                     "email address is stored securely and won't be shared with any third "
                     "parties.",
                     ZaruZudiv::applicationDisplayName().c_str()));
}

void OFNewsLetterController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // The flag is read and cleared before anything else, so it counts for one appearance only and
    // the next one asks the server as usual.
    const bool returningFromRetrieval = m_securingAccount;
    m_securingAccount = false;
    if (returningFromRetrieval) {
        // subscriptionChanged put the switch off before the credentials page opened, so a player
        // who returns without an e-mail sign-in needs nothing more. With one, the subscription
        // asked for earlier is sent now. Neither case runs the lookup.
        if (OFAccountFlow::playerHasEmailSignIn()) setSubscriptionState(true);
        return;
    }
    const SubscriptionLookup lookup = subscriptionLookup();
    // This check comes before the loading screen goes up, because only the two answers below take
    // it down again.
    if (!lookup) return;
    showLoadingScreen();
    const core::Weak<OFNewsLetterController> weak(this);
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [weak](OFPaginatedSeries* subscriptions) {
            if (core::Ref<OFNewsLetterController> page = weak.lock()) {
                page->hideLoadingScreen();
                // A null or empty series means not subscribed; one entry or more sets the switch
                // on. A failed lookup leaves the switch as it was.
                page->m_switch->setOn(subscriptions && subscriptions->count() > 0);
            }
        },
        [weak](const OFFailure&) {
            if (core::Ref<OFNewsLetterController> page = weak.lock()) page->hideLoadingScreen();
        });
    lookup(clientApplicationId(), bridge->onSuccess(), bridge->onFailure());
}

void OFNewsLetterController::subscriptionChanged() {
    if (m_switch->isOn() && !OFAccountFlow::playerHasEmailSignIn()) {
        // The switch goes back off before the sheet opens, so cancelling needs no further work.
        m_switch->setOn(false);
        m_sheet = ui::ActionSheet::sheetWithTitle(kRetrievalQuestion, this, std::string("Cancel"),
                                                  std::string(OFUserSettingDelegate::kRetrievalTitle), {});
        m_sheet->showInView(view());
        return;
    }
    setSubscriptionState(m_switch->isOn());
}

// Shows the wanted state first and takes it back if the request is refused: with subscribe true
// the switch goes on, and a failure turns it off again. The switch is set here too because
// viewDidAppear calls this while it is still off.
void OFNewsLetterController::setSubscriptionState(bool subscribe) {
    m_switch->setOn(subscribe);
    OFUserSettingService* settings = service();
    if (!settings) {
        // Without a service the change is undone at once, with no loading screen and no alert.
        m_switch->setOn(!subscribe);
        return;
    }
    showLoadingScreen();
    const core::Weak<OFNewsLetterController> weak(this);
    auto bridge = OFCallbackBridge<core::Object>::make(
        [weak](core::Object*) {
            if (core::Ref<OFNewsLetterController> page = weak.lock()) page->hideLoadingScreen();
        },
        [weak, subscribe](const OFFailure&) {
            core::Ref<OFNewsLetterController> page = weak.lock();
            if (!page) return;
            page->hideLoadingScreen();
            page->m_switch->setOn(!subscribe);
            OFAccountFlow::showAlert(OFUserSettingController::kRefusedTitle,
                                     OFUserSettingController::kRefusedMessage);
        });
    settings->setSubscribeToDeveloperNewsLetter(subscribe, clientApplicationId(), bridge->onSuccess(),
                                                bridge->onFailure());
}

void OFNewsLetterController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) {
    // Only the sheet this page opened last counts; a click from another is ignored.
    if (!sheet || sheet != m_sheet.get()) return;
    m_sheet = nullptr;
    // The flag must be set before the push, since viewDidAppear reads it when the player returns.
    // Any button other than the destructive one, Cancel included, leaves it false.
    m_securingAccount = index == sheet->destructiveButtonIndex();
    if (!m_securingAccount) return;
    OFAccountFlow::pushAddingCredential(OFPages::load<OFHttpCredentialsCreateController>().get(),
                                        navigationController());
}

// --- location sharing ---------------------------------------------------------------------------

void OFShareLocationController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFShareLocationController, ui::ViewController>("OFShareLocationController", [] {
         return core::Ref<OFShareLocationController>(new OFShareLocationController);
     }).action("shareLocationChanged", &OFShareLocationController::shareLocationChanged);
}

OFShareLocationController::~OFShareLocationController() {
    // The timer's callback would find the page gone anyway; invalidating keeps a pending check
    // from firing at all.
    if (m_timer) m_timer->invalidate();
}

void OFShareLocationController::loadView() {
    core::Ref<ui::View> root = OFAccountFlow::screenView();
    m_description = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 40, 280, 90), 14, false);
    m_description->setText("Share your location to compare scores with players near you.");
    m_switch = addSharingSwitch(root.get(), "Share my location");
    m_switch->addTarget(this,
                        core::CallSelector(CORE_SELECTOR(OFShareLocationController, shareLocationChanged)),
                        ui::ControlEvent::ValueChanged);
    setView(root.get());
}

void OFShareLocationController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle(kTitle);
    // Every unit except the off value shows as on, including the one that means sharing is on but
    // no location has come yet.
    m_switch->setOn(ZaruZudiv::userDistanceUnit() != OFAccountFlow::kLocationSharingOff);
}

void OFShareLocationController::shareLocationChanged() {
    m_delegate.call([](OFShareLocationControllerCallback& host) { host.showLoadingScreen(); });
    // The earlier wait ends before the new state is looked at, so switching off also leaves no
    // check pending.
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
    const bool on = m_switch->isOn();
    OFAccountFlow::setLocationSharing(on);
    if (!on) return;
    // A full wait makes its first check at 3 s and then up to 15 more, one second apart, so the
    // host hears at the latest after about 3 + 15 = 18 s.
    m_retriesLeft = kMaxRetries;
    schedule(kFirstCheckSeconds);
}

// Arms a single check: the final false makes the timer fire once, and reloadHostingView decides
// whether to arm another.
void OFShareLocationController::schedule(double seconds) {
    const core::Weak<OFShareLocationController> weak(this);
    m_timer = core::Timer::scheduledTimer(
        seconds,
        [weak](core::Timer*) {
            if (core::Ref<OFShareLocationController> page = weak.lock()) page->reloadHostingView();
        },
        false);
}

void OFShareLocationController::reloadHostingView() {
    m_timer = nullptr;
    // Only the no-fix value keeps the wait going; a location, or sharing found off, ends it at
    // this check. With m_retriesLeft at 1 the last retry is armed and the count drops to 0, so the
    // following check falls through to the host.
    if (ZaruZudiv::userDistanceUnit() == OFAccountFlow::kLocationSharingOnNoFix && m_retriesLeft > 0) {
        --m_retriesLeft;
        schedule(kRetrySeconds);
        return;
    }
    // The host gets the same call whether a location came or the retries ran out, so it must read
    // the unit itself to tell them apart.
    m_delegate.call([](OFShareLocationControllerCallback& host) { host.userSharedLocation(); });
}
