/*
 * Lets the player accept or change the name of a new account and then carries the flow on.
 * submitName either goes directly to continueFlow or sends the form through the base class, whose
 * answer arrives in onFormSubmitted or onPresentingErrorDialog; both take down the waiting panel
 * and enable the buttons again. m_desiredName carries the sent name across that wait. continueFlow
 * then pushes the next screen or calls dismiss. The form and the layout variants find views by
 * tag, so the tags given in loadView must stay in step with them.
 */
#include "online/pages/account/OFNewAccountController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "platform/core/Format.h"
#include "platform/ui/controls/ActivityIndicator.h"

void OFNewAccountController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFNewAccountController, ui::ViewController>(
         "OFNewAccountController",
         [] { return core::Ref<OFNewAccountController>(new OFNewAccountController); })
        .action("submitName", &OFNewAccountController::submitName)
        .action("useDefaultName", &OFNewAccountController::useDefaultName)
        .action("alreadyCreatedAccount", &OFNewAccountController::alreadyCreatedAccount);
}

void OFNewAccountController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> screen = screenView();
    // The form sits in its own view inside the screen's view, so that hideIntroFlowViews can later
    // make it the whole screen and moveContentUp can shift its children together.
    m_contentView = ui::View::viewWithFrame(screen->bounds());
    m_contentView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    screen->addSubview(m_contentView.get());
    ui::View* root = m_contentView.get();
    // The frame decoration (101) behind the form, and the two intro-only
    // stripes (103 over it, 104 under it).
    const auto decoration = [root](const gfx::Rect& frame, int32_t tag, const ui::Color& color) {
        core::Ref<ui::View> view = ui::View::viewWithFrame(frame);
        view->setTag(tag);
        view->setBackgroundColor(color);
        root->addSubview(view.get());
    };
    const ui::Color stripe = ui::Color::colorWithRed(1, 0.42f, 0.07f, 1);
    // Added before the form's controls, so they draw on top of it. The stripes meet its edges
    // exactly: the top one ends at 12 + 4 = 16, where the frame starts, and the bottom one starts
    // at 16 + 282 = 298.
    decoration(gfx::makeRect(10, 16, 300, 282), kFrameDecorationTag, ui::Color::colorWithWhite(1, 0.6f));
    decoration(gfx::makeRect(10, 12, 300, 4), kIntroTopStripeTag, stripe);
    decoration(gfx::makeRect(10, 298, 300, 4), kIntroBottomStripeTag, stripe);
    m_profileImageView = OFImageView::imageViewWithFrame(gfx::makeRect(20, 24, 40, 40));
    root->addSubview(m_profileImageView.get());
    m_appName.setLabel(addLabel(root, gfx::makeRect(68, 30, 236, 30), 17, true).get());
    core::Ref<ui::Label> prompt = addLabel(root, gfx::makeRect(20, 70, 280, 44), 15, false);
    prompt->setText("Your new account is ready. Choose the name other drivers will see:");
    m_nameEntryField = addField(root, gfx::makeRect(30, 130, 260, 36), kNameFieldTag, "", false);
    m_nameEntryField->setDelegate(this);
    m_acceptNameButton =
        addButton(root, gfx::makeRect(30, 184, 260, 44), "OK", OFAccountFlow::kMainButtonFace);
    m_acceptNameButton->setTag(2);
    m_useDefaultNameButton = addButton(root, gfx::makeRect(30, 240, 260, 40), "", {0.25f, 0.55f, 0.3f, 1});
    // Stays hidden until the player begins to edit; before that, the accept button alone already
    // keeps the current name.
    m_useDefaultNameButton->setHidden(true);
    m_alreadyHaveAccountButton = addButton(root, gfx::makeRect(30, 340, 260, 40), "I already have an account",
                                           OFAccountFlow::kOtherButtonFace);
    m_alreadyHaveAccountButton->setTag(kBottomViewTag);
    m_acceptNameButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFNewAccountController, submitName)),
                                  ui::ControlEvent::TouchUpInside);
    m_useDefaultNameButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFNewAccountController, useDefaultName)),
        ui::ControlEvent::TouchUpInside);
    m_alreadyHaveAccountButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFNewAccountController, alreadyCreatedAccount)),
        ui::ControlEvent::TouchUpInside);
    setView(screen.get());
}

// The shift is relative, so it adds up: a second call would raise the content by 10 points in all,
// and nothing here moves it back.
void OFNewAccountController::hideContentFrame() {
    view();  // the views exist
    if (ui::View* frame = m_contentView->viewWithTag(kFrameDecorationTag)) frame->setHidden(true);
    moveContentUp(kContentFrameShift);
}

void OFNewAccountController::hideIntroFlowViews() {
    view();
    for (int32_t tag : {kFrameDecorationTag, kIntroTopStripeTag, kIntroBottomStripeTag})
        if (ui::View* decoration = m_contentView->viewWithTag(tag)) decoration->setHidden(true);
    // With an intro frame live the name field goes from y = 130 to 88, otherwise to 98. The bottom
    // view is raised too, so it has to be placed after this step.
    moveContentUp(OFIntroNavigationController::activeIntroNavigationController() ? kIntroFlowShiftInFrame
                                                                                 : kIntroFlowShift);
    if (ui::View* bottom = m_contentView->viewWithTag(kBottomViewTag)) {
        gfx::Rect frame = bottom->frame();
        // An absolute position that replaces the shift just applied: a view 40 points high in a
        // parent of 480 lands at y = 440.
        frame.origin.y = bottom->superview()->bounds().size.height - frame.size.height;
        bottom->setFrame(frame);
    }
    OFAccountFlow::setIntroFrameFullscreen(true);
    // The content view takes the place of the outer view from loadView. The member holds its own
    // reference, so the swap does not release it.
    setView(m_contentView.get());
}

// Hidden views move as well. The logo member is null when loadView built the screen, so no child
// matches it and all of them shift.
void OFNewAccountController::moveContentUp(float points) {
    for (const core::Ref<ui::View>& sub : m_contentView->subviews()) {
        if (sub.get() == m_ruzezLogoLargeView.get()) continue;
        gfx::Rect frame = sub->frame();
        frame.origin.y -= points;
        sub->setFrame(frame);
    }
}

// The form reads the name through the view's tag, so the field must keep this tag for its text to
// be sent.
void OFNewAccountController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("name", kNameFieldTag);
}

void OFNewAccountController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("id", "me");
}

void OFNewAccountController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("Creating New Account");
    m_appName.setText(OFAccountFlow::nowPlayingText(m_shown.applicationName()));
    m_profileImageView->useLocalPlayerProfilePictureDefault();
    hideNameLoadingView();
    const std::string name = m_shown.userName();
    m_useDefaultNameButton->setTitle(core::format("Use %s", name.c_str()), ui::ControlStateBit::Normal);
    // Text and placeholder both hold the current name. An untouched field thus counts as unchanged
    // in submitName, and a cleared one falls back to the same name. Text typed before an earlier
    // disappearance is overwritten.
    m_nameEntryField->setText(name);
    m_nameEntryField->setPlaceholder(name);
    navigationItem()->setHidesBackButton(!m_allowNavigatingBack);
    OFAccountFlow::setIntroFrameFullscreen(false);
    // Makes dismiss work again when the player returns to this screen, since its guard holds for
    // one appearance.
    m_hasBeenDismissed = false;
}

void OFNewAccountController::viewDidAppear(bool animated) {
    OFFormControllerHelper::viewDidAppear(animated);
    // viewDidDisappear tests the same flag to bring the bar back, so the flag must not change
    // while the screen is showing.
    if (m_hideNavigationBar)
        OFExistingAccountController::customAnimateNavigationController(navigationController(), false);
}

void OFNewAccountController::viewWillDisappear(bool animated) {
    OFFormControllerHelper::viewWillDisappear(animated);
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFNewAccountController::viewDidDisappear(bool animated) {
    OFFormControllerHelper::viewDidDisappear(animated);
    if (m_hideNavigationBar)
        OFExistingAccountController::customAnimateNavigationController(navigationController(), true);
}

// Nothing here undoes this when editing ends: the accept button goes on reading "Submit" and the
// "Use" button stays visible.
void OFNewAccountController::textFieldDidBeginEditing(ui::TextField* field) {
    OFFormControllerHelper::textFieldDidBeginEditing(field);
    m_acceptNameButton->setTitle("Submit", ui::ControlStateBit::Normal);
    m_useDefaultNameButton->setHidden(false);
}

// The accept button is disabled while a name is being sent, so testing it keeps Return from
// sending a second time.
bool OFNewAccountController::textFieldShouldReturn(ui::TextField* field) {
    // The form's only field: Return does not move on to the accept button
    // (tagged next) but presses it.
    if (field == m_nameEntryField.get() && m_acceptNameButton->isEnabled()) submitName();
    return true;
}

void OFNewAccountController::submitName() {
    // The placeholder is the current name, so an emptied field passes the comparison below as
    // unchanged.
    if (m_nameEntryField->text().empty()) m_nameEntryField->setText(m_nameEntryField->placeholder());
    // A copy is kept because the field can still change before the answer comes; onFormSubmitted
    // stores this copy, the name that was really sent.
    m_desiredName = m_nameEntryField->text();
    hideNameLoadingView();
    // The comparison is exact. With "Driver1" as the current name, "Driver1" goes on without a
    // request, while "driver1" is sent.
    if (m_desiredName == m_shown.userName()) {
        continueFlow();
        return;
    }
    // Buttons and panel change before the form is sent, so that an answer arriving during the call
    // would still have the last word on both.
    setButtonsEnabled(false);
    showNameLoadingView("Submitting name...");
    onSubmitForm(m_acceptNameButton.get());
}

// The name is stored and shown before m_desiredName is cleared, as both steps read it. Moving on
// comes last because it may push another screen or end this one.
void OFNewAccountController::onFormSubmitted() {
    hideNameLoadingView();
    ZaruZudiv::loggedInUserChangedNameTo(m_desiredName);
    m_nameEntryField->setText(m_desiredName);
    m_desiredName.clear();
    setButtonsEnabled(true);
    continueFlow();
}

// The field is left alone so the player can correct the name. m_desiredName needs no clearing,
// since the next submitName overwrites it.
void OFNewAccountController::onPresentingErrorDialog() {
    hideNameLoadingView();
    setButtonsEnabled(true);
}

// The login button is switched too, so that the login screen cannot be pushed on top while a name
// is being sent.
void OFNewAccountController::setButtonsEnabled(bool enabled) {
    m_acceptNameButton->setEnabled(enabled);
    m_alreadyHaveAccountButton->setEnabled(enabled);
}

void OFNewAccountController::useDefaultName() {
    continueFlow();
}

void OFNewAccountController::continueFlow() {
    // Without the flag dismiss closes nothing and just reports completion; the owner decides what
    // follows.
    if (!m_closeDashboardOnCompletion) {
        dismiss();
        return;
    }
    // Before the bootstrap has completed the page is not even loaded, and the null leads to
    // dismiss below.
    core::Ref<OFLinkSocialNetworksController> link =
        ZaruZudiv::hasBootstrapCompleted() ? OFPages::load<OFLinkSocialNetworksController>() : nullptr;
    if (!link || !navigationController()) {
        dismiss();  // nothing to go on to: the flow ends rather than holding the player here
        return;
    }
    // The delegate is handed over before the push, and dismiss is not called on this path. The
    // pushed screen invokes it when the player leaves, so completion is not reported early from
    // here.
    link->setCompleteDelegate(m_onCompletionDelegate);
    navigationController()->pushViewController(link.get(), true);
}

void OFNewAccountController::dismiss() {
    // Several paths end here, among them continueFlow and the login screen's completion, but the
    // delegate must hear of it once per appearance.
    if (m_hasBeenDismissed) return;
    m_hasBeenDismissed = true;
    // Closing the dashboard may release the last outside reference, and the delegate is invoked
    // after that.
    const core::Ref<OFNewAccountController> keep = core::keepAlive(this);
    OFDashboard::allowErrorScreens(true);
    if (m_closeDashboardOnCompletion) OFDashboard::dismissRootControllerOrItsModal();
    m_onCompletionDelegate.invoke();
}

void OFNewAccountController::cancelled() {
    m_onCancelDelegate.invoke();
}

void OFNewAccountController::popBackToMe() {
    if (navigationController()) navigationController()->popToViewController(this, true);
}

void OFNewAccountController::alreadyCreatedAccount() {
    core::Ref<OFZaruZudivAccountLoginController> login = OFPages::load<OFZaruZudivAccountLoginController>();
    if (!login || !navigationController()) return;
    // Cancelling the login pops the stack back to this screen; completing it ends this screen
    // through dismiss. The Call variants exist to take the two object arguments of a delegate
    // call. Both are set before the push, so the login screen never shows without them.
    login->setCancelDelegate(OFDelegate(this, CORE_SELECTOR(OFNewAccountController, popBackToMeCall)));
    login->setCompletionDelegate(OFDelegate(this, CORE_SELECTOR(OFNewAccountController, dismissCall)));
    navigationController()->pushViewController(login.get(), true);
}

// A dim panel over the name field with a spinner and the text, centred.
void OFNewAccountController::showNameLoadingView(const std::string& text) {
    // Removes an earlier panel first, so that at most one is up and m_loadingView refers to it.
    hideNameLoadingView();
    const gfx::Rect field = m_nameEntryField->frame();
    m_loadingView = ui::View::viewWithFrame(field);
    m_loadingView->setBackgroundColor(ui::Color::colorWithWhite(0, 0.5f));
    m_loadingView->setOpaque(false);
    core::Ref<ui::ActivityIndicator> spinner =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::White);
    spinner->startAnimating();
    core::Ref<ui::Label> label =
        ui::Label::labelWithFrame(gfx::makeRect(0, 0, field.size.width, field.size.height));
    label->setText(text);
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(ui::Color::clearColor());
    const float textWidth = label->sizeThatFits(field.size).width;
    const gfx::Size w = spinner->frame().size;
    // Centres spinner, a 4-point gap and text as one group. In a field 260 wide, a 20-point
    // spinner and 150 points of text make 174, so the spinner starts at 43 and the label at 43 +
    // 20 + 4 = 67.
    const float x = (field.size.width - (w.width + textWidth + 4)) / 2;
    spinner->setFrame(gfx::makeRect(x, (field.size.height - w.height) / 2, w.width, w.height));
    label->setFrame(gfx::makeRect(x + w.width + 4, 0, field.size.width, field.size.height));
    m_loadingView->addSubview(spinner.get());
    m_loadingView->addSubview(label.get());
    // The panel copies the field's frame, which is measured in the field's parent, so it must go
    // into that same parent to cover the field.
    if (ui::View* parent = m_nameEntryField->superview()) parent->addSubview(m_loadingView.get());
}

// Does nothing when no panel is up, so callers can use it without checking.
void OFNewAccountController::hideNameLoadingView() {
    if (!m_loadingView) return;
    m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}
