/*
 * Draws a border as one stretched picture and tells how much room framed content must leave for
 * it. Both initialisers run setUp, which picks the corners by screen size; setRoundedCorners swaps
 * the picture through setFrameImage, so an owner can override that choice afterwards.
 */
#include "online/dashboard/frame/OFContentFrameView.h"

#include "online/dashboard/frame/OFDashboardDevice.h"

core::Ref<OFContentFrameView> OFContentFrameView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFContentFrameView,
                                 [&](OFContentFrameView& made) { return made.initWithFrame(frame); });
}

void OFContentFrameView::registerClasses(ui::ClassRegistry& r) {
    r.add<OFContentFrameView, ui::View>("OFContentFrameView", [] {
         return core::Ref<OFContentFrameView>(new OFContentFrameView);
     }).property("roundedCorners", &OFContentFrameView::setRoundedCorners);
}

OFEdgeInsets OFContentFrameView::getContentInsets() {
    return {8, 6, OFDashboardDevice::isLargeScreen() ? 0.0f : 8.0f, 6};
}

bool OFContentFrameView::initWithFrame(const gfx::Rect& frame) {
    if (!ImageView::initWithFrame(frame)) return false;
    setUp();
    return true;
}

bool OFContentFrameView::initWithCoder(ui::Coder& coder) {
    if (!ImageView::initWithCoder(coder)) return false;
    setUp();
    return true;
}

void OFContentFrameView::setUp() {
    // The border lies over the content it frames, so touches have to pass through it to reach that
    // content.
    setUserInteractionEnabled(false);
    setOpaque(false);
    setRoundedCorners(OFDashboardDevice::isLargeScreen());
}

void OFContentFrameView::setRoundedCorners(bool rounded) {
    m_roundedCorners = rounded;
    setFrameImage(ui::Image::named(rounded ? kRoundPicture : kSquarePicture).get());
}

void OFContentFrameView::setFrameImage(ui::Image* picture) {
    // The caps keep the corners at their drawn size while the middle stretches; a picture that
    // isn't found leaves the view empty.
    setImage(picture ? picture->stretchable(kFrameCap, kFrameCap).get() : nullptr);
    setContentMode(ui::ContentMode::ScaleToFill);
}
