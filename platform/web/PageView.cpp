/*
 * Draws a page's document scaled by a zoom factor and turns taps back into page coordinates. show
 * stores the document and zoom that drawRect and touchesEnded work with, and asks for a redraw.
 * The touch methods share one flag, which a cancelled touch clears so that no tap is reported.
 */
#include "platform/web/PageView.h"

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/views/Touch.h"

namespace web {

core::Ref<PageView> PageView::make() {
    return core::makeInitialised(new PageView, [](PageView& v) {
        if (!v.initWithFrame(gfx::Rect{})) return false;
        v.setDrawsContent(true);
        v.setOpaque(false);
        return true;
    });
}

void PageView::show(const WebDocument* document, float zoom, gfx::Size size) {
    document_ = document;
    // Zero or less becomes 1, since drawing and taps both divide by the zoom.
    zoom_ = zoom > 0 ? zoom : 1;
    setFrame(gfx::Rect{{0, 0}, size});
    setNeedsDisplay();
}

void PageView::drawRect(const gfx::Rect& rect) {
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c || !document_) return;
    c->saveGState();
    c->scaleCTM(zoom_, zoom_);
    document_->draw(*c, gfx::Rect{{rect.origin.x / zoom_, rect.origin.y / zoom_},
                                  {rect.size.width / zoom_, rect.size.height / zoom_}});
    c->restoreGState();
}

void PageView::touchesBegan(const ui::TouchSet&, ui::Event*) {
    touching_ = true;
}

void PageView::touchesMoved(const ui::TouchSet&, ui::Event*) {}

void PageView::touchesEnded(const ui::TouchSet& touches, ui::Event*) {
    const bool tap = touching_;
    touching_ = false;
    ui::Touch* touch = touches.anyObject();
    if (!tap || !touch || !tapped_) return;
    const gfx::Point p = touch->locationInView(this);
    if (!pointInside(p, nullptr)) return;
    // At zoom 0.5 a touch at (100, 40) in the view is page point (200, 80).
    tapped_(gfx::Point{p.x / zoom_, p.y / zoom_});
}

void PageView::touchesCancelled(const ui::TouchSet&, ui::Event*) {
    touching_ = false;
}

}  // namespace web
