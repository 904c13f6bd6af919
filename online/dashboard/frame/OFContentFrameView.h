#pragma once
// The frame drawn round framed content, in its least form: an image view of
// the bundle picture "OFContentFrame.png" (an 8-point border, 16-point
// caps) stretched over the view, taking no touches. The intro backgrounds
// keep one over them and leave the 8-point margin under it undrawn.
// Main thread only.
#include "platform/ui/images/ImageView.h"

class OFContentFrameView : public ui::ImageView {
public:
    static constexpr int kFrameCap = 16;
    static core::Ref<OFContentFrameView> viewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;

protected:
    OFContentFrameView() = default;
};
