/*
 * Lets the base class place the login dialog, then adjusts its bounds and centre: showInView()
 * narrows it after show(), and on a large screen the keyboard notices move it through moveUp().
 * The m_isSlidUp flag makes repeated notices harmless. The orientation is read at each call, so a
 * slide down undoes the slide up when both see the same orientation.
 */
#include "online/fanbase/OFFBDialog.h"

#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace {

int dashboardOrientation() {
    return static_cast<int>(ui::Application::sharedApplication().statusBarOrientation());
}

bool isLargeScreen() {
    return ui::Screen::mainScreen().isLargeScreen();
}

// The slide for the keyboard in screen space, per dashboard orientation:
// toward the top of the screen as the player holds it.
gfx::Point screenSlide(int orientation, float distance) {
    switch (orientation) {
        case 1:
            return {0, -distance};
        case 2:
            return {0, distance};
        case 3:
            return {distance, 0};
        case 4:
            return {-distance, 0};
        default:
            return {0, 0};
    }
}

}  // namespace

core::Ref<OFFBDialog> OFFBDialog::dialogWithSession(FBSession* session) {
    return core::makeInitialised(new OFFBDialog, [&](OFFBDialog& d) { return d.initWithSession(session); });
}

void OFFBDialog::showInView(ui::View* view) {
    show(view);
    const int orientation = dashboardOrientation();
    if (!isShown() || !isLargeScreen() || (orientation != 3 && orientation != 4)) return;
    // Frame arithmetic on the untransformed size: the bounce's scale is on.
    const gfx::Rect bounds = this->bounds();
    // For a 594-point dialog centred at x 512 the left edge is 215; orientation 3 makes it 265,
    // and the new centre is then 465.
    const float left = center().x - bounds.size.width / 2 + (orientation == 3 ? kLandscapeRightShift : 0);
    setBounds(gfx::Rect{bounds.origin, {kLandscapeWidth, bounds.size.height}});
    setCenter({left + kLandscapeWidth / 2, center().y});
    // Fits the web view to the narrowed bounds at once instead of waiting for a later layout.
    layoutSubviews();
}

void OFFBDialog::moveUp(bool up) {
    ui::View* host = superview();
    if (!isLargeScreen() || !host || up == m_isSlidUp) return;
    m_isSlidUp = up;
    const gfx::Point slide = screenSlide(dashboardOrientation(), up ? kKeyboardSlide : -kKeyboardSlide);
    // The screen's vector in the host's space (the host may be turned).
    const gfx::Point from = host->convertPointFromView({0, 0}, nullptr);
    // Converting a point also applies the host's offset, so subtracting the converted origin
    // leaves the turn alone: in a host turned for orientation 3, {150, 0} becomes {0, -150}.
    const gfx::Point to = host->convertPointFromView(slide, nullptr);
    ui::ViewAnimation::beginAnimations("fbDialogMoveUp", nullptr);
    setCenter({center().x + to.x - from.x, center().y + to.y - from.y});
    ui::ViewAnimation::commitAnimations();
}

void OFFBDialog::keyboardWillShow(core::Notification* notification) {
    if (isLargeScreen())
        moveUp(true);
    else
        FBDialog::keyboardWillShow(notification);
}

void OFFBDialog::keyboardWillHide(core::Notification* notification) {
    if (isLargeScreen())
        moveUp(false);
    else
        FBDialog::keyboardWillHide(notification);
}
