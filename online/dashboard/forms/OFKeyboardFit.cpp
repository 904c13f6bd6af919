/*
 * Changes a scroll view's height in an animation block, and finds where a field lies in its
 * content so that it can be kept in view.
 */
#include "online/dashboard/forms/OFKeyboardFit.h"

#include "platform/ui/animation/ViewAnimation.h"

void OFAnimateScrollViewHeight(ui::ScrollView& scroll, float height, std::optional<gfx::Rect> keepVisible) {
    gfx::Rect frame = scroll.frame();
    frame.size.height = height;
    ui::ViewAnimation::beginAnimations("OFKeyboardFit", nullptr);
    ui::ViewAnimation::setAnimationDuration(kOFKeyboardAnimationSeconds);
    scroll.setFrame(frame);
    // Runs after setFrame, so the scrolling reckons with the new height.
    if (keepVisible) scroll.scrollRectToVisible(*keepVisible, true);
    ui::ViewAnimation::commitAnimations();
}

gfx::Rect OFRectInScrollView(const ui::View& field, const ui::ScrollView& scroll) {
    gfx::Rect rect = field.frame();
    const ui::View* parent = field.superview();
    // A field at y 10 in a row at y 200 gives 210.
    if (parent && parent != &scroll) {
        rect.origin.x += parent->frame().origin.x;
        rect.origin.y += parent->frame().origin.y;
    }
    return rect;
}
