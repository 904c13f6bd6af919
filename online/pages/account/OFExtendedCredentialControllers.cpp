/*
 * Builds the two screens that obtain a missing Twitter or Fanbase credential, then lets each one's
 * chain close it and resume what was interrupted. The Twitter screen is a one-field form: submit
 * raises a loading panel and starts the form helper, whose callbacks clear the password, lower the
 * panel and, on success, continue the chain. The Fanbase screen leaves the login to its base class
 * and adds the layout, the post and the error alert. On both, declining abandons the chain.
 */
#include "online/pages/account/OFExtendedCredentialControllers.h"

#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/ActivityIndicator.h"

namespace {

// The post's picture and text at the top of a credential screen.
void addPostViews(ui::View* root, OFExtendedCredentialChain& chain) {
    core::Ref<OFImageView> image = OFImageView::imageViewWithFrame(gfx::makeRect(20, 20, 48, 48));
    root->addSubview(image.get());
    core::Ref<ui::Label> text = OFAccountFlow::addLabel(root, gfx::makeRect(76, 16, 228, 56), 14, false);
    text->setTextAlignment(gfx::TextAlignment::Left);
    // Handing over the views also fills them from a post the chain already has; without one the
    // image is hidden and the text takes its room.
    chain.setNotificationViews(image.get(), text.get());
}

}  // namespace

// --- Twitter -----------------------------------------------------------------------------

void OFTwitterExtendedCredentialController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFTwitterExtendedCredentialController, ui::ViewController>(
         "OFTwitterExtendedCredentialController",
         [] {
             return core::Ref<OFTwitterExtendedCredentialController>(
                 new OFTwitterExtendedCredentialController);
         })
        .action("submit", &OFTwitterExtendedCredentialController::submit)
        .action("notNow", &OFTwitterExtendedCredentialController::notNow);
}

void OFTwitterExtendedCredentialController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    addPostViews(root.get(), m_chain);
    core::Ref<ui::Label> prompt = addLabel(root.get(), gfx::makeRect(20, 84, 280, 44), 14, false);
    prompt->setText("To post to Twitter, enter your Twitter password once more.");
    m_password =
        addField(root.get(), gfx::makeRect(30, 136, 260, 36), kPasswordTag, "Twitter password", true);
    m_password->setDelegate(this);
    m_submit =
        addButton(root.get(), gfx::makeRect(30, 186, 260, 44), "Post", OFAccountFlow::kTwitterButtonFace);
    m_submit->addTarget(this,
                        core::CallSelector(CORE_SELECTOR(OFTwitterExtendedCredentialController, submit)),
                        ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Button> later =
        addButton(root.get(), gfx::makeRect(30, 244, 260, 40), "Not Now", OFAccountFlow::kOtherButtonFace);
    later->addTarget(this, core::CallSelector(CORE_SELECTOR(OFTwitterExtendedCredentialController, notNow)),
                     ui::ControlEvent::TouchUpInside);
    // The panel covers the whole root and is added last, so while visible it lies over the form
    // and takes the touches meant for its buttons. Its background is half-transparent black, hence
    // not opaque.
    m_loadingView = ui::View::viewWithFrame(root->bounds());
    m_loadingView->setBackgroundColor(ui::Color::colorWithWhite(0, 0.5f));
    m_loadingView->setOpaque(false);
    core::Ref<ui::ActivityIndicator> spinner =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::White);
    spinner->setCenter(gfx::Point{160, 200});
    spinner->startAnimating();
    m_loadingView->addSubview(spinner.get());
    m_loadingView->setHidden(true);
    root->addSubview(m_loadingView.get());
    setView(root.get());
}

void OFTwitterExtendedCredentialController::setSocialNotification(core::Object* notification) {
    m_chain.setSocialNotification(notification);
}

// The panel goes up before the form starts. In the other order, an error raised within
// onSubmitForm would lower the panel first and then leave it covering the form.
void OFTwitterExtendedCredentialController::submit() {
    if (m_loadingView) m_loadingView->setHidden(false);
    onSubmitForm(m_submit.get());
}

void OFTwitterExtendedCredentialController::populateViewDataMap(OFViewDataMap* map) {
    // The field is referred to by its tag, so this must be the tag loadView gives the password
    // field.
    map->addFieldReference("password", kPasswordTag);
}

void OFTwitterExtendedCredentialController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    // The base class's own parameters are kept; credential_type is added to them.
    OFFormControllerHelper::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "twitter");
}

// Uses the account setup page's check, so both hold a password to the same transport rule.
std::string OFTwitterExtendedCredentialController::refusalBeforeSending() {
    return OFAccountSetupBaseController::passwordTransportRefusal();
}

// The field is emptied on submission, not on success, so after an error the player types the
// password again.
void OFTwitterExtendedCredentialController::onAfterFormSubmitted() {
    if (m_password) m_password->setText("");
}

void OFTwitterExtendedCredentialController::onPresentingErrorDialog() {
    if (m_loadingView) m_loadingView->setHidden(true);
}

void OFTwitterExtendedCredentialController::onFormSubmitted() {
    if (m_loadingView) m_loadingView->setHidden(true);
    // This closes the screen, so work on its views belongs before it.
    m_chain.continueAfter(this);
}

// --- Fanbase -----------------------------------------------------------------------------

void OFFanbaseExtendedCredentialController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFFanbaseExtendedCredentialController, ui::ViewController>(
         "OFFanbaseExtendedCredentialController",
         [] {
             return core::Ref<OFFanbaseExtendedCredentialController>(
                 new OFFanbaseExtendedCredentialController);
         })
        .action("login", &OFFanbaseExtendedCredentialController::login)
        .action("skip", &OFFanbaseExtendedCredentialController::skip);
}

// Set at construction so that both hold before the page can appear: the login waits for the
// button, and the posting permission is part of what is asked for.
OFFanbaseExtendedCredentialController::OFFanbaseExtendedCredentialController() {
    setSkipLoginOnAppear(true);
    setGetPostingPermission(true);
}

void OFFanbaseExtendedCredentialController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    addPostViews(root.get(), m_chain);
    core::Ref<ui::Label> prompt = addLabel(root.get(), gfx::makeRect(20, 84, 280, 44), 14, false);
    prompt->setText("To post to Fanbase, log in and allow ZaruZudiv to publish to your stream.");
    core::Ref<ui::Button> login = addButton(root.get(), gfx::makeRect(30, 146, 260, 44),
                                            "Log in with Fanbase", OFAccountFlow::kFanbaseButtonFace);
    login->addTarget(this, core::CallSelector(CORE_SELECTOR(OFFanbaseExtendedCredentialController, login)),
                     ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Button> skipButton =
        addButton(root.get(), gfx::makeRect(30, 204, 260, 40), "Skip", OFAccountFlow::kOtherButtonFace);
    skipButton->addTarget(this,
                          core::CallSelector(CORE_SELECTOR(OFFanbaseExtendedCredentialController, skip)),
                          ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFFanbaseExtendedCredentialController::setSocialNotification(core::Object* notification) {
    m_chain.setSocialNotification(notification);
}

// The login dialog is closed first so that it does not stay up with the alert. The chain is not
// ended here, so the player can log in again or skip.
void OFFanbaseExtendedCredentialController::displayError(const std::string& message) {
    closeLoginDialog();
    core::Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle(kConnectErrorTitle, message, nullptr, std::string("Ok"), {});
    if (alert) alert->show();
}
