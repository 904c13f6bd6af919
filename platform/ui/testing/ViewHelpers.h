#pragma once
// Small helpers UI tests share: a plain coloured view added to a parent, and
// one channel of a pixel as the driver reads it (0xRRGGBBAA). Main thread.
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/View.h"

namespace ui::testing {

// A view of `frame` filled with `colour`, added to `parent`.
inline core::Ref<View> coloured(View* parent, const gfx::Rect& frame, Color colour) {
    core::Ref<View> v = View::viewWithFrame(frame);
    v->setBackgroundColor(colour);
    parent->addSubview(v.get());
    return v;
}

// Channel `i` (0 red, 1 green, 2 blue, 3 alpha) of a 0xRRGGBBAA pixel.
inline int channel(uint32_t rgba, int i) {
    return int(rgba >> (24 - 8 * i)) & 0xFF;
}

}  // namespace ui::testing
