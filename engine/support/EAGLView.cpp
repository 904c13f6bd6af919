/*
 * Puts a GL drawable behind a UI view and drives it through an ES1Renderer. Setup creates the
 * drawable, sizes it in pixels and attaches it to the renderer's context; each layout resizes
 * both, then has the registered director rebuild its projection and draw, and swapBuffers presents
 * the result. Pointer events arrive through a handler on the display, become touches in
 * touchInput_ and return through the view's touch methods to the delegate. The director pointer is
 * shared by all views.
 */
#include "engine/support/EAGLView.h"

#include <cmath>

#include "engine/director/CCConfiguration.h"

namespace {

// Not owned: the director has to clear it through setDirector before it goes away, or the next
// layout would call a dead object.
EAGLViewDirector* gDirector = nullptr;

// value / whole × scale, or 0 for an empty whole.
float scaleAlong(float value, float whole, float scale) {
    // A point at 160 in a 320-wide view on a 640-pixel surface maps to 160 / 320 × 640 = 320. The
    // test keeps a view with no extent from producing infinities or NaN.
    return whole != 0.0f ? value / whole * scale : 0.0f;
}

}  // namespace

core::Ref<EAGLView> EAGLView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new EAGLView, [&](EAGLView& view) { return view.initWithFrame(frame); });
}

core::Ref<EAGLView> EAGLView::viewWithFrame(const gfx::Rect& frame, gl::ColorFormat format) {
    return core::makeInitialised(new EAGLView,
                                 [&](EAGLView& view) { return view.initWithFrame(frame, format); });
}

core::Ref<EAGLView> EAGLView::viewWithFrame(const gfx::Rect& frame, gl::ColorFormat format,
                                            GLenum depthFormat, bool retained) {
    return core::makeInitialised(new EAGLView, [&](EAGLView& view) {
        return view.initWithFrame(frame, format, depthFormat, retained);
    });
}

bool EAGLView::initWithFrame(const gfx::Rect& frame) {
    return initWithFrame(frame, gl::ColorFormat::RGB565, 0, false);
}

bool EAGLView::initWithFrame(const gfx::Rect& frame, gl::ColorFormat format) {
    return initWithFrame(frame, format, 0, false);
}

bool EAGLView::initWithFrame(const gfx::Rect& frame, gl::ColorFormat format, GLenum depthFormat,
                             bool /*retained*/) {
    if (!ui::View::initWithFrame(frame)) return false;
    pixelformat_ = format;
    depthFormat_ = depthFormat;
    // No backing size is known yet, so the frame's size stands in, without the content scale,
    // until the first layout replaces it.
    size_ = frame.standardized().size;
    return setupSurface();
}

EAGLView::~EAGLView() = default;

bool EAGLView::setupSurface() {
    // The drawable starts at 0 by 0; sizeLayerToBounds gives it real dimensions before it is
    // attached as renderbuffer storage below.
    layer_ = gl::Drawable::drawableWithSize(0, 0, pixelformat_);
    layer_->setOpaque(true);
    layer_->setRetainedBacking(false);
    sizeLayerToBounds();

    renderer_ = ES1Renderer::rendererWithDepthFormat(depthFormat_);
    if (!renderer_) return false;

    // Borrowed from renderer_, so it is valid only while that renderer lives; replacing the
    // renderer means fetching this again.
    context_ = renderer_->context();
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer_.get());

    discardFramebufferSupported_ = CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    return true;
}

void EAGLView::sizeLayerToBounds() {
    float scale = contentScaleFactor();
    // Rounds to whole pixels: 100.5 points at scale 1.5 is 150.75, which becomes 151.
    layer_->setPixelSize(static_cast<int>(std::lround(bounds().size.width * scale)),
                         static_cast<int>(std::lround(bounds().size.height * scale)));
}

void EAGLView::swapBuffers() {
    // Depth values are not needed once the frame is drawn, and discarding them before presenting
    // spares the GPU from storing them. Colour is left out of the list because it is what gets
    // presented.
    if (discardFramebufferSupported_ && depthFormat_) {
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT_OES};
        glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, attachments);
    }
    context_->presentRenderbuffer(GL_RENDERBUFFER_OES);
}

void EAGLView::layoutSubviews() {
    // The order matters: the renderer takes its size from the layer, size_ from the renderer, and
    // the director reads the view's size when it rebuilds the projection.
    sizeLayerToBounds();
    renderer_->resizeFromLayer(layer_.get());
    size_ = renderer_->backingSize();
    if (gDirector) {
        gDirector->recalculateProjectionAndEAGLViewSize();
        gDirector->drawScene();
    }
}

std::optional<ui::ExternalContent> EAGLView::externalContent() const {
    if (!layer_ || !layer_->texture()) return std::nullopt;
    return ui::ExternalContent{layer_->texture(), layer_->storageWidth(), layer_->storageHeight(),
                               layer_->isOpaque()};
}

gfx::Point EAGLView::convertPointFromViewToSurface(gfx::Point point) const {
    const gfx::Rect& b = bounds();
    return {scaleAlong(point.x - b.origin.x, b.size.width, size_.width),
            scaleAlong(point.y - b.origin.y, b.size.height, size_.height)};
}

gfx::Rect EAGLView::convertRectFromViewToSurface(const gfx::Rect& rect) const {
    const gfx::Rect& b = bounds();
    // The origin is shifted by the bounds' origin, but the size is only scaled, since a length has
    // no position.
    return {convertPointFromViewToSurface(rect.origin),
            {scaleAlong(rect.size.width, b.size.width, size_.width),
             scaleAlong(rect.size.height, b.size.height, size_.height)}};
}

void EAGLView::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    if (touchDelegate_) touchDelegate_->touchesBegan(touches, event);
}

void EAGLView::touchesMoved(const ui::TouchSet& touches, ui::Event* event) {
    if (touchDelegate_) touchDelegate_->touchesMoved(touches, event);
}

void EAGLView::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    if (touchDelegate_) touchDelegate_->touchesEnded(touches, event);
}

void EAGLView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
    if (touchDelegate_) touchDelegate_->touchesCancelled(touches, event);
}

void EAGLView::handlePointerEvent(const gl::PointerEvent& event) {
    // A phase that matches no case below is passed on as Cancelled.
    ui::TouchPhase phase = ui::TouchPhase::Cancelled;
    switch (event.phase) {
        case gl::PointerEvent::Phase::Began:
            phase = ui::TouchPhase::Began;
            break;
        case gl::PointerEvent::Phase::Moved:
            phase = ui::TouchPhase::Moved;
            break;
        case gl::PointerEvent::Phase::Ended:
            phase = ui::TouchPhase::Ended;
            break;
        case gl::PointerEvent::Phase::Cancelled:
            phase = ui::TouchPhase::Cancelled;
            break;
    }
    touchInput_.handle(event.id, phase, {event.x, event.y}, event.timestamp);
}

void EAGLView::setPointerReceiver(EAGLView* view) {
    if (!view) {
        gl::Display::setPointerHandler(nullptr);
        return;
    }
    // The display may keep the handler longer than the view lives, so it holds only a weak
    // reference. Locking it gives a strong one that keeps the view alive until the event has been
    // handled, even if a touch callback removes the view.
    core::Weak<EAGLView> receiver(view);
    gl::Display::setPointerHandler([receiver](const gl::PointerEvent& event) {
        if (core::Ref<EAGLView> v = receiver.lock()) v->handlePointerEvent(event);
    });
}

void EAGLView::setDirector(EAGLViewDirector* director) {
    gDirector = director;
}

EAGLViewDirector* EAGLView::director() {
    return gDirector;
}
