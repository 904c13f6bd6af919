/*
 * Keeps a stack of open bitmaps to draw into, and paints view trees into a bitmap in software. A
 * successful begin pushes its bitmap on both the gfx context stack and the one here, and the end
 * pops both, so each successful begin needs one end. renderInContext takes whatever context it is
 * given and walks the tree through drawTree, which recurses into the subviews.
 */
#include "platform/ui/images/ImageContext.h"

#include <cmath>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

struct Open {
    core::Ref<gfx::BitmapContext> context;
    float scale;
};

std::vector<Open>& stack() {
    static std::vector<Open> contexts;  // main thread only
    return contexts;
}

// Expects the context in the view's own coordinates and `alpha` already multiplied down from the
// root. The root's own alpha, hidden flag and placement play no part, since only the child loop
// reads them.
void drawTree(View& view, gfx::BitmapContext& c, float alpha) {
    const Presentation p = view.presentation();
    c.saveGState();
    c.setAlpha(alpha);
    if (view.clipsToBounds()) c.clipToRect(p.bounds);
    if (const View::ClipShape* shape = view.clipShape()) {  // the even-odd rule, as the compositor masks
        c.beginPath();
        c.addPath(shape->path);
        c.clip(gfx::FillRule::EvenOdd);
    }
    if (p.backgroundColor && !p.backgroundColor->patternImage()) {
        c.setFillColor(p.backgroundColor->rgba());
        c.fillRect(p.bounds);
    }
    if (auto* imageView = dynamic_cast<ImageView*>(&view); imageView && imageView->image()) {
        // The context is y down; images are drawn y up, so flip around them.
        const gfx::Rect& r = p.bounds;
        c.saveGState();
        // For bounds at y 10, 30 high, image y 0 lands on 40 and image y 30 on 10.
        c.translateCTM(r.origin.x, r.origin.y + r.size.height);
        c.scaleCTM(1, -1);
        c.drawImage(gfx::Rect{{0, 0}, r.size}, imageView->image()->pixels());
        c.restoreGState();
    }
    if (view.drawsContent()) {
        // drawRect code finds its target through gfx::currentContext(), so this context must be
        // current during the call.
        gfx::pushContext(&c);
        view.drawRect(p.bounds);
        gfx::popContext();
    }
    for (const auto& child : view.subviews()) {
        if (child->isHidden()) continue;
        const float childAlpha = alpha * child->presentation().alpha;
        if (childAlpha <= 0.004f) continue;
        c.saveGState();
        c.concatCTM(placementInSuperview(child->presentation()));
        drawTree(*child, c, childAlpha);
        c.restoreGState();
    }
    c.restoreGState();
}

}  // namespace

bool beginImageContext(gfx::Size size, bool opaque, float scale) {
    // The negated comparisons also turn away NaN, which a plain `scale <= 0` would let through.
    if (!(scale > 0) || !(size.width >= 0) || !(size.height >= 0) || size.width * scale > 16384 ||
        size.height * scale > 16384)
        return false;
    // The 0.001 absorbs float error: 10.0005 pixels give 10, while 10.2 still give 11. A zero size
    // gives 1.
    const int w = std::max(1, int(std::ceil(size.width * scale - 0.001f)));
    const int h = std::max(1, int(std::ceil(size.height * scale - 0.001f)));
    auto context =
        gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, gfx::ColorSpace::RGB,
                                   opaque ? gfx::AlphaInfo::NoneSkipLast : gfx::AlphaInfo::PremultipliedLast);
    if (!context) return false;
    // Points, y down, origin top left.
    context->translateCTM(0, float(h));
    // At scale 2 and 60 pixels high, point y 0 maps to bitmap y 60 and point y 30 to 0.
    context->scaleCTM(scale, -scale);
    gfx::pushContext(context.get());
    stack().push_back({context, scale});
    return true;
}

core::Ref<Image> imageFromCurrentImageContext() {
    if (stack().empty()) return nullptr;
    const Open& top = stack().back();
    return Image::withImage(top.context->createImage().get(), top.scale);
}

void endImageContext() {
    if (stack().empty()) return;
    // Popped from gfx first, while the stack entry still holds the bitmap.
    gfx::popContext();
    stack().pop_back();
}

void Layer::renderInContext(gfx::BitmapContext* context) const {
    if (!context) return;
    drawTree(view_, *context, 1);
}

}  // namespace ui
