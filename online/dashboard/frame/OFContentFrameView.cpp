#include "online/dashboard/frame/OFContentFrameView.h"

core::Ref<OFContentFrameView> OFContentFrameView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFContentFrameView,
                                 [&](OFContentFrameView& made) { return made.initWithFrame(frame); });
}

bool OFContentFrameView::initWithFrame(const gfx::Rect& frame) {
    if (!ImageView::initWithFrame(frame)) return false;
    if (core::Ref<ui::Image> picture = ui::Image::named("OFContentFrame.png"))
        setImage(picture->stretchable(kFrameCap, kFrameCap).get());
    setContentMode(ui::ContentMode::ScaleToFill);
    setUserInteractionEnabled(false);
    setOpaque(false);
    return true;
}
