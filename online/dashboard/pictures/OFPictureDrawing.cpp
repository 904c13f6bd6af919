#include "online/dashboard/pictures/OFPictureDrawing.h"

void OFDrawPicture(gfx::BitmapContext& context, const gfx::Rect& rect, const ui::Image* picture,
                   float alpha) {
    if (!picture || !picture->pixels() || alpha <= 0) return;
    // The view's context is y down; pictures are drawn y up, so flip around them.
    context.saveGState();
    context.setAlpha(alpha);
    context.translateCTM(rect.origin.x, rect.origin.y + rect.size.height);
    context.scaleCTM(1, -1);
    context.drawImage(gfx::Rect{{0, 0}, rect.size}, picture->pixels());
    context.restoreGState();
}
