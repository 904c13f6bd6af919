/*
 * Draws a bundle picture over a cell's bounds, behind a clip path that rounds the corners the edge
 * style asks for. The factory and the setters keep two things in step: whether the view has
 * content at all, and when it must be redrawn. drawRect reads the picture, style and tiling, and
 * sharedPictureKey folds the same three into a key, so a new property that changes the drawing has
 * to enter both.
 */
#include "online/dashboard/tables/OFTableCellBackgroundView.h"

#include "platform/gfx/BitmapContext.h"

core::Ref<OFTableCellBackgroundView> OFTableCellBackgroundView::viewWithImageName(
    const gfx::Rect& frame, const std::string& imageName, int edgeStyle) {
    core::Ref<OFTableCellBackgroundView> view = core::makeInitialised(
        new OFTableCellBackgroundView, [&](OFTableCellBackgroundView& v) { return v.initWithFrame(frame); });
    if (!view) return nullptr;
    view->setBackgroundColor(ui::Color::clearColor());
    view->setOpaque(false);
    if (!imageName.empty()) view->m_image = ui::Image::named(imageName);
    view->setDrawsContent(view->m_image != nullptr);
    view->m_edgeStyle = edgeStyle;
    return view;
}

core::Ref<OFTableCellBackgroundView> OFTableCellBackgroundView::defaultBackgroundView() {
    return viewWithImageName(gfx::Rect{}, "", kEdgeNone);
}

void OFTableCellBackgroundView::setImage(ui::Image* image) {
    if (image == m_image.get()) return;
    m_image = core::keepAlive(image);
    // Without a picture there is nothing to draw: no backing store.
    setDrawsContent(m_image != nullptr);
    setNeedsDisplay();
}

void OFTableCellBackgroundView::setEdgeStyle(int style) {
    if (style == m_edgeStyle) return;
    m_edgeStyle = style;
    setNeedsDisplay();
}

void OFTableCellBackgroundView::setTileImage(bool tile) {
    if (tile == m_tileImage) return;
    m_tileImage = tile;
    setNeedsDisplay();
}

std::optional<ui::SharedPictureKey> OFTableCellBackgroundView::sharedPictureKey() const {
    const gfx::Point origin = bounds().origin;
    if (!m_image || origin.x != 0 || origin.y != 0) return std::nullopt;
    // Styles past the rounded ones all draw the plain rectangle.
    const int style = m_edgeStyle >= kEdgeTop && m_edgeStyle <= kEdgeAll ? m_edgeStyle : kEdgeNone;
    // Each style takes two numbers, the odd one for tiling: bottom corners tiled gives 1 * 2 + 1 =
    // 3. A style of 7 was turned into 3 above, so untiled it gives 3 * 2 + 0 = 6.
    return ui::SharedPictureKey{m_image.get(), uint32_t(style) * 2 + (m_tileImage ? 1u : 0u)};
}

void OFTableCellBackgroundView::drawRect(const gfx::Rect& r) {
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context || !m_image || !m_image->pixels()) return;
    const float x0 = r.minX(), y0 = r.minY(), w = r.width(), h = r.height();
    const float mx = w / 2, my = h / 2;
    const float k = kCornerRadius;
    context->saveGState();
    switch (m_edgeStyle) {
        case kEdgeTop:
            context->beginPath();
            // The path starts halfway down the left edge, clear of both corners, and each arc
            // takes the corner itself as its tangent point. For 300 by 44 at the origin it starts
            // at (0, 22), rounds (0, 0) towards (150, 0), then (300, 0) towards (300, 22).
            context->moveToPoint(x0, my);
            context->addArcToPoint(x0, y0, mx, y0, k);
            context->addArcToPoint(w, y0, w, my, k);
            context->addLineToPoint(w, h);
            context->addLineToPoint(x0, h);
            context->addLineToPoint(x0, my);
            break;
        case kEdgeBottom:
            context->beginPath();
            context->moveToPoint(x0, my);
            context->addLineToPoint(x0, y0);
            context->addLineToPoint(w, y0);
            context->addLineToPoint(w, my);
            context->addArcToPoint(w, h, mx, h, k);
            context->addArcToPoint(x0, h, x0, my, k);
            break;
        case kEdgeAll:
            context->beginPath();
            context->moveToPoint(x0, my);
            context->addArcToPoint(x0, y0, mx, y0, k);
            context->addArcToPoint(w, y0, w, my, k);
            context->addArcToPoint(w, h, mx, h, k);
            context->addArcToPoint(x0, h, x0, my, k);
            break;
        default:
            break;
    }
    // The default case began no path, so closing and clipping must be skipped for it.
    if (m_edgeStyle >= kEdgeTop && m_edgeStyle <= kEdgeAll) {
        context->closePath();
        context->clip();
    }
    if (m_tileImage)
        context->drawTiledImage(gfx::Rect{x0, y0, m_image->size().width, m_image->size().height},
                                m_image->pixels());
    else
        context->drawImage(r, m_image->pixels());
    // Drops the clip again, so later drawing in this context is not cut to the rounded shape.
    context->restoreGState();
}
