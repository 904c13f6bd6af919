// View::snapshot(): the compositor's GPU render of the tree, else a
// software render of it.
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContext.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"

namespace ui {

// The compositor is asked first, and the software path below runs when there is none or when it
// returns no image.
core::Ref<Image> View::snapshot() {
    if (Compositor* compositor = Compositor::current())
        if (core::Ref<Image> image = compositor->snapshot(*this)) return image;
    const gfx::Rect bounds = presentation().bounds;
    if (!beginImageContext(bounds.size, false, Screen::mainScreen().scale())) return nullptr;
    gfx::BitmapContext* c = gfx::currentContext();
    // Bounds with origin (0, 200) are drawn 200 points higher, so the first visible content lands
    // at the image's top instead of below it.
    c->translateCTM(-bounds.origin.x, -bounds.origin.y);
    layer()->renderInContext(c);
    core::Ref<Image> image = imageFromCurrentImageContext();
    endImageContext();
    return image;
}

}  // namespace ui
