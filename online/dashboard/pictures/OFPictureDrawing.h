#pragma once
// Draws a UI picture into the current y-down drawing context of a view's
// drawRect: into `rect` (scaled to fill) at `alpha`, normal blending. Null
// pictures and a missing context draw nothing. Main thread (drawing).
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/images/Image.h"

void OFDrawPicture(gfx::BitmapContext& context, const gfx::Rect& rect, const ui::Image* picture,
                   float alpha = 1);
