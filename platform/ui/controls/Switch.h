#pragma once
// An on/off switch, always kWidth × kHeight: a tap (touch up inside) flips
// it and sends ValueChanged; setOn from code sends nothing. Drawn as a
// rounded track, blue with "ON" when on, grey with "OFF" when off, and a
// knob at the far end. Threads: main thread only.
#include "platform/core/Ref.h"
#include "platform/ui/controls/Control.h"

namespace ui {

class Switch : public Control {
public:
    static constexpr float kWidth = 94;
    static constexpr float kHeight = 27;

    // At the frame's origin, always kWidth × kHeight.
    static core::Ref<Switch> switchWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;

    bool isOn() const { return on_; }
    // `animated` is accepted; the knob moves at once.
    void setOn(bool on, bool animated = false);
    // The size is fixed: only the origin is taken.
    void setSwitchFrame(const gfx::Rect& frame);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void drawRect(const gfx::Rect& rect) override;
    void describeForDump(DumpInfo& info) const override;

protected:
    Switch() = default;

private:
    bool on_ = false;
};

}  // namespace ui
