#pragma once
// Offscreen drawing into an image: begin an image context, draw (drawRect
// code, or a layer tree through Layer::renderInContext), take the image,
// end. Contexts nest; each is the current gfx context while it is the
// innermost, in points, y down, origin top left, at `scale` pixels per point.
//
// Layer::renderInContext draws in software what the compositor shows:
// backgrounds (plain colours), drawRect content, and image views' images
// (stretched over the bounds), with alpha, transforms and clipsToBounds;
// hidden subtrees are skipped. Pattern backgrounds and external content are
// not drawn.
// Main thread.
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace ui {

class Image;

// Starts a context of `size` points (at least one pixel each way); a
// transparent one unless `opaque` (then black). False when it cannot be made.
bool beginImageContext(gfx::Size size, bool opaque = false, float scale = 1);
// The current image context's pixels as an image; null outside one.
core::Ref<Image> imageFromCurrentImageContext();
// Ends the innermost image context; nothing outside one.
void endImageContext();

}  // namespace ui
