/*
 * Keeps a button's picture and accessibility label in step with a session's state. Style changes,
 * session changes, highlighting and the session's login and logout notices all lead to
 * updateImage(), the one place where the picture is chosen. The button's fitting size comes from
 * that picture, and a tap acts on the session's state at that moment.
 */
#include "online/fanbase/FBLoginButton.h"

#include "online/fanbase/FBLoginDialog.h"
#include "online/fanbase/FBPictures.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"

core::Ref<FBLoginButton> FBLoginButton::buttonWithSession(FBSession* session, int style) {
    auto button =
        core::makeInitialised(new FBLoginButton, [](FBLoginButton& b) { return b.initWithFrame({}); });
    if (!button) return nullptr;
    // Set directly and before setSession(), whose updateImage() picks the picture by style;
    // sizeToFit() comes last because it measures that picture.
    button->m_style = style;
    button->setSession(session);
    button->sizeToFit();
    return button;
}

bool FBLoginButton::initWithFrame(const gfx::Rect& frame) {
    if (!Control::initWithFrame(frame)) return false;
    m_imageView = ui::ImageView::imageViewWithImage(nullptr);
    // A later change of picture does not resize the button, so the new one is scaled into the
    // existing frame with its proportions kept.
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Touches must reach the control itself, or touchUpInside() would not fire.
    m_imageView->setUserInteractionEnabled(false);
    addSubview(m_imageView.get());
    setBackgroundColor(ui::Color::clearColor());
    setIsAccessibilityElement(true);
    addTarget(this, CORE_SELECTOR(FBLoginButton, touchUpInside), ui::ControlEvent::TouchUpInside);
    return true;
}

FBLoginButton::~FBLoginButton() {
    if (m_session) m_session->removeDelegate(this);
}

void FBLoginButton::setStyle(int style) {
    m_style = style;
    updateImage();
}

void FBLoginButton::setSession(FBSession* session) {
    // Setting the same session again must not register the button as a delegate twice.
    if (session == m_session.get()) return;
    if (m_session) m_session->removeDelegate(this);
    m_session = core::keepAlive(session);
    if (m_session) m_session->addDelegate(this);
    updateImage();
}

void FBLoginButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateImage();
}

void FBLoginButton::layoutSubviews() {
    m_imageView->setFrame(bounds());
}

gfx::Size FBLoginButton::sizeThatFits(gfx::Size) const {
    ui::Image* image = m_imageView->image();
    return image ? image->size() : gfx::Size{};
}

void FBLoginButton::touchUpInside() {
    if (!m_session) return;
    if (m_session->isConnected()) {
        m_session->logout();
        return;
    }
    // Replaces the reference to the dialog of an earlier tap.
    m_loginDialog = FBLoginDialog::loginDialogWithSession(m_session.get());
    if (m_loginDialog) m_loginDialog->show();
}

void FBLoginButton::updateImage() {
    const bool connected = m_session && m_session->isConnected();
    core::Ref<ui::Image> picture;
    // Being connected outranks the style: with style 2 the log out picture still shows, but once
    // disconnected no branch applies and the picture is cleared.
    if (connected)
        picture = fbpictures::button(fbpictures::ButtonFace::Logout, isHighlighted());
    else if (m_style == 0 || m_style == 1)
        picture = fbpictures::button(
            m_style == 1 ? fbpictures::ButtonFace::WideLogin : fbpictures::ButtonFace::Login,
            isHighlighted());
    m_imageView->setImage(picture.get());
    setAccessibilityLabel(connected ? "Disconnect from Fanbase" : "Connect to Fanbase");
    ui::AccessibilityTraits traits = ui::AccessibilityTrait::None;
    const auto image = ui::View::accessibilityTraitNamed("image");
    const auto button = ui::View::accessibilityTraitNamed("button");
    // Both traits are looked up by name and either may be absent; unless both are found, the
    // button gets none.
    if (image && button) traits = *image | *button;
    setAccessibilityTraits(traits);
    setNeedsLayout();
}
