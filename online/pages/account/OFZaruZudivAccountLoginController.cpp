/*
 * Builds the e-mail login form in code and connects its three buttons to the ways on from it.
 * Logging in goes through submit() to the base controller's form submission, for which the
 * overrides here supply the field tags and the extra parameter. Creating an account bypasses the
 * form: it puts up the loading screen, starts a bootstrap and continues in the success or failure
 * callback, each of which takes the loading screen down first. The other screens get this form's
 * delegates, so the end of the flow still reaches whoever opened the form.
 */
#include "online/pages/account/OFZaruZudivAccountLoginController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFFanbaseAccountController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/tables/ScrollView.h"

namespace {
// Room under the form's last button.
constexpr float kFormFootMargin = 16;
}  // namespace

// The constructor is protected, so the factory lambda has to stand inside a member function, which
// may call it.
void OFZaruZudivAccountLoginController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFZaruZudivAccountLoginController, ui::ViewController>(
         "OFZaruZudivAccountLoginController",
         [] { return core::Ref<OFZaruZudivAccountLoginController>(new OFZaruZudivAccountLoginController); })
        .action("submit", &OFZaruZudivAccountLoginController::submit)
        .action("createNewAccount", &OFZaruZudivAccountLoginController::createNewAccount)
        .action("chooseAccountType", &OFZaruZudivAccountLoginController::chooseAccountType);
}

// Builds the whole view tree and hands it over with setView() at the end. m_hideIntroFlowSpacer is
// read just once, here, so setHideIntroFlowSpacer() must be called before the view loads;
// afterwards it changes the flag but not the spacer.
void OFZaruZudivAccountLoginController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    // The form scrolls: in a dashboard tab (under its bar, over its tab bar)
    // or above a screen keyboard the page is shorter than the form, and the
    // form helper sizes the scroll view's content to what it holds.
    m_scrollView = ui::ScrollView::scrollViewWithFrame(root->bounds());
    m_scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(m_scrollView.get());
    m_contentView = ui::View::viewWithFrame(root->bounds());
    // Only the width follows the scroll view. The height is set from the last button below and
    // must not stretch with the page.
    m_contentView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_scrollView->addSubview(m_contentView.get());
    ui::View* content = m_contentView.get();
    m_introFlowSpacer = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 20));
    m_introFlowSpacer->setHidden(m_hideIntroFlowSpacer);
    content->addSubview(m_introFlowSpacer.get());
    core::Ref<ui::Label> title = addLabel(content, gfx::makeRect(20, 16, 280, 30), 20, true);
    title->setText("Log in to ZaruZudiv");
    core::Ref<ui::Label> prompt = addLabel(content, gfx::makeRect(20, 48, 280, 40), 14, false);
    prompt->setText("Use the e-mail address and password of your account.");
    m_email = addField(content, gfx::makeRect(30, 96, 260, 36), kEmailTag, "E-mail", false);
    m_email->setKeyboardType(ui::KeyboardType::EmailAddress);
    m_password = addField(content, gfx::makeRect(30, 140, 260, 36), kPasswordTag, "Password", true);
    for (ui::TextField* field : {m_email.get(), m_password.get()}) field->setDelegate(this);
    m_login = addButton(content, gfx::makeRect(30, 190, 260, 44), "Log In", OFAccountFlow::kMainButtonFace);
    m_login->addTarget(this, core::CallSelector(CORE_SELECTOR(OFZaruZudivAccountLoginController, submit)),
                       ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Button> other = addButton(content, gfx::makeRect(30, 246, 260, 40),
                                            "Use Fanbase or Twitter", OFAccountFlow::kFanbaseButtonFace);
    other->addTarget(this,
                     core::CallSelector(CORE_SELECTOR(OFZaruZudivAccountLoginController, chooseAccountType)),
                     ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Button> fresh = addButton(content, gfx::makeRect(30, 298, 260, 40), "Create a new account",
                                            OFAccountFlow::kOtherButtonFace);
    fresh->addTarget(this,
                     core::CallSelector(CORE_SELECTOR(OFZaruZudivAccountLoginController, createNewAccount)),
                     ui::ControlEvent::TouchUpInside);
    // Has to come after the last button is placed. With the rectangles above, the button ends at
    // 298 + 40 = 338, and the margin makes the form 338 + 16 = 354 high. A control added further
    // down must take the place of "fresh" in this sum, or it falls outside the content.
    gfx::Rect form = m_contentView->frame();
    form.size.height = fresh->frame().maxY() + kFormFootMargin;
    m_contentView->setFrame(form);
    setView(root.get());
}

void OFZaruZudivAccountLoginController::populateViewDataMap(OFViewDataMap* map) {
    // These tags must be the ones loadView() gives the fields, since the map finds each field by
    // its tag.
    map->addFieldReference("email", kEmailTag);
    map->addFieldReference("password", kPasswordTag);
}

void OFZaruZudivAccountLoginController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    OFAccountSetupBaseController::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "http_basic");
}

// The full-screen frame is switched on here and off in viewWillDisappear(), so the two overrides
// must stay a pair.
void OFZaruZudivAccountLoginController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    OFAccountFlow::setIntroFrameFullscreen(true);
}

void OFZaruZudivAccountLoginController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFZaruZudivAccountLoginController::cancelSetup() {
    // A bootstrap begun by createNewAccount() may still have the loading screen up when the setup
    // is cancelled.
    hideLoadingScreen();
    OFAccountSetupBaseController::cancelSetup();
}

void OFZaruZudivAccountLoginController::chooseAccountType() {
    core::Ref<OFSelectAccountTypeController> types = OFPages::load<OFSelectAccountTypeController>();
    // Without the page or a navigation stack there is nowhere to go, and the form simply stays as
    // it is.
    if (!types || !navigationController()) return;
    types->setCancelDelegate(cancelDelegate());
    types->setCompletionDelegate(completionDelegate());
    navigationController()->pushViewController(types.get(), true);
}

// Returns before the account exists; the outcome arrives in newAccountSucceeded() or
// newAccountFailed().
void OFZaruZudivAccountLoginController::createNewAccount() {
    showLoadingScreen();
    ZaruZudiv::doBootstrap(
        true, std::nullopt,
        OFDelegate(this, CORE_SELECTOR(OFZaruZudivAccountLoginController, newAccountSucceeded)),
        OFDelegate(this, CORE_SELECTOR(OFZaruZudivAccountLoginController, newAccountFailed)));
    // Keeps the player from going back while the bootstrap runs. newAccountFailed() shows the
    // button again.
    navigationItem()->setHidesBackButton(true);
}

// Chooses how the new account's screen ends by where the form is shown, and sets that up before
// the push, so the screen is configured by the time it appears.
void OFZaruZudivAccountLoginController::newAccountSucceeded(core::Object*, core::Object*) {
    hideLoadingScreen();
    // The new account's player must not post as whoever the device's saved
    // network session belongs to.
    OFFanbaseAccountController::logoutSavedSession();
    core::Ref<OFNewAccountController> account = OFPages::load<OFNewAccountController>();
    // The saved session has already been ended at this point, even if the screen can't be shown.
    if (!account || !navigationController()) return;
    if (OFAccountFlow::isFirstRunStack(navigationController())) {
        // The first run goes on from the new account as from the one the
        // bootstrap made: on to the linking screen, and the flow ends with
        // this form's completion (popping to the stack's root would show
        // the approval question again).
        account->setHideNavigationBar(true);
        account->setCloseDashboardOnCompletion(true);
        account->setCompleteDelegate(completionDelegate());
    } else {
        // Inside the dashboard: the screen without the first run's frame.
        account->setCompleteDelegate(
            OFDelegate(this, CORE_SELECTOR(OFZaruZudivAccountLoginController, popOutCall)));
        account->hideIntroFlowViews();
    }
    navigationController()->pushViewController(account.get(), true);
}

// Leaves the player on the form, with the loading screen gone and the back button restored, so
// that another try is possible.
void OFZaruZudivAccountLoginController::newAccountFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
        "Error", "There was an error creating a new account. Please verify you are online and try again.",
        nullptr, std::string("Ok"), {});
    if (alert) alert->show();
    navigationItem()->setHidesBackButton(false);
}
