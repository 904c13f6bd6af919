// View::snapshot(): the compositor's GPU render of the tree, else a
// software render of it.
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {

// Tries the compositor first and falls through when it is absent or returns no image. The software
// path shifts drawing by minus the bounds origin, so that a scrolled origin of (0, 50) lands at
// the image's top left, and returns null if no image context can be opened.
core::Ref<Image> View::snapshot() {
    if (Compositor* compositor = Compositor::current())
        if (core::Ref<Image> image = compositor->snapshot(*this)) return image;
    const gfx::Rect bounds = presentation().bounds;
    if (!beginImageContext(bounds.size, false, Screen::mainScreen().scale())) return nullptr;
    gfx::BitmapContext* c = gfx::currentContext();
    c->translateCTM(-bounds.origin.x, -bounds.origin.y);
    layer()->renderInContext(c);
    core::Ref<Image> image = imageFromCurrentImageContext();
    endImageContext();
    return image;
}

}  // namespace ui
