/*
 * Runs one form in two modes, signing in with a Twitter identity or adding it to the current
 * account, and keeps the form clear of the on-screen keyboard. The addingAdditionalCredential flag
 * decides the mode, and the info text, loading text, address, hidden parameters and final page
 * each read it when needed, so it has to be set before the form appears and stay unchanged until
 * the submission ends. All controls sit in one content view, which the keyboard handlers shift as
 * a whole between viewWillAppear and viewWillDisappear.
 */
#include "online/pages/account/OFTwitterAccountLoginController.h"

#include <algorithm>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Ref.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Notifications.h"

namespace {

// The gap kept between the form's last control and the keyboard.
constexpr float kTwitterFormKeyboardGap = 8;

}  // namespace

void OFTwitterAccountLoginController::registerClasses(ui::ClassRegistry& r) {
    // The constructor is protected, so the factory is a lambda inside this member function, where
    // it has access.
    r.add<OFTwitterAccountLoginController, ui::ViewController>(
         "OFTwitterAccountLoginController",
         [] { return core::Ref<OFTwitterAccountLoginController>(new OFTwitterAccountLoginController); })
        .action("submit", &OFTwitterAccountLoginController::submit)
        .property("addingAdditionalCredential",
                  static_cast<void (OFTwitterAccountLoginController::*)(bool)>(
                      &OFTwitterAccountLoginController::setAddingAdditionalCredential));
}

void OFTwitterAccountLoginController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    root->setClipsToBounds(true);  // the moved content stays below the bar
    m_contentView = ui::View::viewWithFrame(root->bounds());
    m_contentView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(m_contentView.get());
    setView(root.get());
    // From here on root means the content view, so the controls added below move together. setView
    // has to come before this, while root still names the fixed outer view.
    root = m_contentView;
    core::Ref<ui::Label> title = addLabel(root.get(), gfx::makeRect(20, 24, 280, 30), 20, true);
    title->setText("Twitter");
    core::Ref<ui::Label> info = addLabel(root.get(), gfx::makeRect(20, 56, 280, 60), 14, false);
    info->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // Only the label is bound here. Its text depends on the mode and is filled in by
    // viewWillAppear.
    m_integrationInfo.setLabel(info.get());
    m_username =
        addField(root.get(), gfx::makeRect(30, 124, 260, 36), kUsernameTag, "Twitter user name", false);
    m_password = addField(root.get(), gfx::makeRect(30, 170, 260, 36), kPasswordTag, "Password", true);
    for (ui::TextField* field : {m_username.get(), m_password.get()}) field->setDelegate(this);
    m_submitButton =
        addButton(root.get(), gfx::makeRect(30, 224, 260, 44), "Connect", OFAccountFlow::kTwitterButtonFace);
    m_submitButton->addTarget(this,
                              core::CallSelector(CORE_SELECTOR(OFTwitterAccountLoginController, submit)),
                              ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Label> privacy = addLabel(root.get(), gfx::makeRect(20, 282, 280, 40), 12, false);
    privacy->setText("Your password is sent over a secure connection and never stored on this device.");
}

std::string OFTwitterAccountLoginController::getLoadingScreenText() const {
    return addingAdditionalCredential() ? "Connecting To Twitter" : "Logging In To ZaruZudiv";
}

std::string OFTwitterAccountLoginController::getFormSubmissionUrl() {
    // The choice has to agree with shouldUseOAuth, which reads the same flag: linking is signed,
    // signing in is not.
    return addingAdditionalCredential() ? "users_credentials.xml" : "session.xml";
}

void OFTwitterAccountLoginController::populateViewDataMap(OFViewDataMap* map) {
    // The tags tie each parameter name to a field made in loadView, so a tag changed in one place
    // only would lose the value.
    map->addFieldReference("username", kUsernameTag);
    map->addFieldReference("password", kPasswordTag);
}

void OFTwitterAccountLoginController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    OFAccountSetupBaseController::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "twitter");
    if (addingAdditionalCredential()) parameters->addAsciiParameter("enable_stream_integration", "true");
}

void OFTwitterAccountLoginController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    setTitle(kTitle);
    // Chosen at each appearance, so the text follows a mode set after the view was built.
    m_integrationInfo.setText(addingAdditionalCredential() ? kLinkingInfo : kSignInInfo);
    OFAccountFlow::setIntroFrameFullscreen(true);
    m_keyboard.start(this, &OFTwitterAccountLoginController::keyboardWillShow,
                     &OFTwitterAccountLoginController::keyboardWillHide);
}

void OFTwitterAccountLoginController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    // Once the observers are stopped no hide notice arrives, so the content is put back by hand.
    // Otherwise the form could come back still shifted.
    m_keyboard.stop();
    keyboardWillHide();
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFTwitterAccountLoginController::keyboardWillShow(const core::Value& userInfo) {
    if (!isViewLoaded() || !m_contentView || !m_username || !m_submitButton) return;
    const gfx::Rect keyboard = ui::keyboardRectFromUserInfo(userInfo, ui::kKeyboardFrameEndUserInfoKey);
    if (keyboard.size.height <= 0) return;  // no frame told: nothing to clear
    // Converted into the outer view, which never moves, so a second notice while the content is
    // already shifted gives the same result instead of adding to the first.
    const float keyboardTop = view()->convertPointFromWindow({keyboard.minX(), keyboard.minY()}).y;
    // With the frames from loadView the button ends at 268. A keyboard top at 200 needs 268 + 8 -
    // 200 = 76, so the content goes to y = -76. A top at 300 gives -24, which the clamp turns into
    // no move.
    const float needed = m_submitButton->frame().maxY() + kTwitterFormKeyboardGap - keyboardTop;
    // The user-name field starts at 124, so the shift stops at 116 and leaves that field 8 points
    // below the top, even if the button then stays covered.
    const float most = m_username->frame().minY() - kTwitterFormKeyboardGap;
    gfx::Rect frame = m_contentView->frame();
    // The inner max keeps the upper bound from falling below zero, since std::clamp is undefined
    // when its bounds are reversed.
    frame.origin.y = -std::clamp(needed, 0.f, std::max(0.f, most));
    m_contentView->setFrame(frame);
}

void OFTwitterAccountLoginController::keyboardWillHide() {
    if (!m_contentView) return;
    gfx::Rect frame = m_contentView->frame();
    frame.origin.y = 0;
    m_contentView->setFrame(frame);
}

core::Ref<ui::ViewController> OFTwitterAccountLoginController::controllerToPushOnCompletion() {
    // Recorded in both modes, before they part. The settings page reads this flag to decide
    // whether switching on the Twitter stream must first open this form.
    ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential, true);
    if (!addingAdditionalCredential()) return getStandardLoggedInController();
    return connectedController(
        "Connected to Twitter",
        "Your ZaruZudiv and Twitter accounts are now connected! Everyone you're "
        "following who has an ZaruZudiv account will be added to your My Friends list.");
}
