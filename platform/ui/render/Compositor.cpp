// The compositor's life, its GL context and screen target, the frame's
// passes and snapshots. The backing stores are in CompositorStores.cpp, the
// tree walk that builds the draw list in CompositorTree.cpp, the scroll
// layers in CompositorScrollLayers.cpp; their shared records are in
// CompositorInternal.h.
// Sections: the shared compositor · composing · snapshots

#include "platform/ui/render/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/gl/Display.h"
#include "platform/gl/GL.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/render/CompositorInternal.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/ScreenTarget.h"
#include "platform/ui/render/ScrollLayer.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

// --- the shared compositor -----------------------------------------------------------------------

namespace {

std::unique_ptr<Compositor>& sharedCompositorSlot() {
    static std::unique_ptr<Compositor> slot;
    return slot;
}

}  // namespace

Compositor& Compositor::shared() {
    auto& slot = sharedCompositorSlot();
    if (!slot) slot.reset(new Compositor);
    return *slot;
}

Compositor* Compositor::current() {
    return sharedCompositorSlot().get();
}

void Compositor::reset() {
    sharedCompositorSlot().reset();
}

Compositor::Compositor() {
    gl::Drawable::setPresentHook([](gl::Drawable* d) { Compositor::shared().enginePresented(d); });
    FrameTimer::shared().setFrameHandler([] { Compositor::shared().tick(); });
}

Compositor::~Compositor() {
    gl::Drawable::setPresentHook(nullptr);
    FrameTimer::shared().setFrameHandler(nullptr);
    releaseGLObjects();
}

void Compositor::setTargetSize(int width, int height) {
    requestedWidth_ = std::max(0, width);
    requestedHeight_ = std::max(0, height);
    setNeedsCompose();
}

gl::Drawable* Compositor::screenTarget() const {
    return target_ ? target_->drawable() : nullptr;
}

gfx::Point Compositor::screenPointForWindowPoint(gfx::Point p) const {
    if (composed_ == 0) return p;
    // Window points → target pixels (a window's points are its pixels;
    // headless, the target is the screen at its scale) → screen points.
    const float pixelsPerPoint = gl::Display::isWindowed() ? 1.0f : Screen::mainScreen().scale();
    return {(p.x * pixelsPerPoint - origin_.x) / scale_, (p.y * pixelsPerPoint - origin_.y) / scale_};
}

bool Compositor::ensureContext() {
    // The share group of the engine's drawable, once it has presented.
    const core::Ref<gl::Context> engine = engineContext_.lock();
    gl::Context* provider = engine.get();
    if (context_ && (!provider || context_->sharesWith(provider))) return true;
    // New share group: every GL object is made again there.
    releaseGLObjects();
    context_ = provider ? provider->makeSharedContext() : gl::Context::contextWithAPI(gl::API::ES1);
    if (!context_) return false;
    renderer_ = std::make_unique<GlRenderer>(context_.get());
    target_ = std::make_unique<ScreenTarget>(context_.get());
    damage_.invalidate();  // a new target holds no frame
    return true;
}

void Compositor::releaseGLObjects() {
    if (!context_) return;
    gl::ContextScope scope(context_.get());
    if (scope.active()) dropStores();
    stores_.clear();
    spareStores_.clear();
    sharedStores_.clear();
    layers_.clear();
    renderer_.reset();
    target_.reset();
}

// --- composing -----------------------------------------------------------------------------------

void Compositor::finishFrames() {
    if (!context_ || composing_) return;
    gl::ContextScope scope(context_.get());
    if (scope.active()) glFinish();
}

bool Compositor::compose() {
    if (composing_) {  // the engine presented during a compose (a layout drew a scene)
        engineFresh_ = true;
        return true;
    }
    composing_ = true;
    dirty_ = false;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{composing_};

    AnimationEngine::shared().advance(core::clockNow());
    // The visible windows, by level then creation order (the scratch keeps its memory).
    const std::vector<Window*>& all = Application::sharedApplication().windows();
    windows_.clear();
    for (Window* window : all)
        if (!window->isHidden()) windows_.push_back(window);
    for (Window* window : windows_) window->layoutIfNeeded();

    if (!ensureContext()) return false;
    gl::ContextScope scope(context_.get());
    if (!scope.active()) return false;

    if (!fitTarget()) return false;
    const int w = width_, h = height_;

    ++generation_;
    layersShown_ = 0;
    stencilBits_ = target_->stencilBits();
    rasterStores();
    buildList();
    sweepStores();

    target_->bind();
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    list_.cullHidden();  // what an opaque quad hides whole costs the rasteriser nothing
    // The target still holds the last frame: redraw only what changed, and
    // of that only what no opaque quad covers inside the boxes redrawn (a
    // full-screen background under a scroll layer).
    const std::vector<DrawClip>& damaged = damage_.update(list_, renderer_->changedTextures(), w, h);
    const bool whole = damaged.size() == 1 && damaged[0] == DrawClip{true, 0, 0, w, h, 0};
    if (!whole) list_.cullHiddenWithin(damaged);  // cullHidden did the whole target's
    renderer_->renderWithin(list_, w, h, damaged);
    renderer_->forgetChangedTextures();
    renderer_->dropDeadImages();
    target_->drawable()->present();
    ++composed_;
    engineFresh_ = false;
    AnimationEngine::shared().runCompletions();
    return true;
}

bool Compositor::fitTarget() {
    const gfx::Rect screen = Screen::mainScreen().bounds();
    int w = requestedWidth_, h = requestedHeight_;
    if (w == 0 || h == 0) {
        if (gl::Display::isWindowed()) {
            gl::Display::windowPixelSize(&w, &h);
        } else {
            const float s = Screen::mainScreen().scale();
            w = int(std::lround(screen.width() * s));
            h = int(std::lround(screen.height() * s));
        }
    }
    if (w <= 0 || h <= 0 || !target_->resize(w, h)) return false;
    width_ = w, height_ = h;
    scale_ = std::min(float(w) / screen.width(), float(h) / screen.height());
    origin_ = {std::round((float(w) - screen.width() * scale_) / 2),
               std::round((float(h) - screen.height() * scale_) / 2)};
    return true;
}

void Compositor::enginePresented(gl::Drawable* drawable) {
    if (drawable && drawable->storageContext())
        engineContext_ = core::Weak<gl::Context>(drawable->storageContext());
    if (composing_) {
        engineFresh_ = true;
        return;
    }
    compose();
}

void Compositor::setNeedsCompose() {
    dirty_ = true;
    FrameTimer::shared().request();
}

void Compositor::tick() {
    // The first tick after an idle spell always composes: a compose before
    // the timer was armed did not show the change that armed it.
    const double now = core::clockNow();
    const bool resumed = !(now - lastTick_ < 1.5 * FrameTimer::kInterval);
    if (resumed || composed_ == composedAtTick_) compose();
    composedAtTick_ = composed_;
    lastTick_ = now;
}

// --- snapshots -----------------------------------------------------------------------------------

core::Ref<Image> Compositor::snapshot(View& view) {
    if (composing_ || !ensureContext()) return nullptr;
    gl::ContextScope scope(context_.get());
    if (!scope.active()) return nullptr;
    if (!(scale_ > 0)) scale_ = Screen::mainScreen().scale();
    const Presentation p = view.presentation();
    const int w = std::max(1, int(std::ceil(p.bounds.width() * scale_ - 0.001f)));
    const int h = std::max(1, int(std::ceil(p.bounds.height() * scale_ - 0.001f)));
    ScreenTarget target(context_.get());
    if (!target.resize(w, h)) return nullptr;

    // The subtree's stores, then its list at the frame's scale with the
    // bounds' origin at the target's top left (the frame's list is kept).
    rasterTree(&view, true);
    std::swap(list_, snapshotList_);
    list_.clear();
    Walk walk;
    walk.clip = compositing::scissorFor(gfx::AffineTransform{}, gfx::makeRect(0, 0, float(w), float(h)));
    const int frameStencilBits = stencilBits_;
    stencilBits_ = target.stencilBits();
    layersBlocked_ = true;  // the snapshot draws the rows themselves
    drawTree(
        &view, p,
        gfx::AffineTransform{scale_, 0, 0, scale_, -p.bounds.origin.x * scale_, -p.bounds.origin.y * scale_},
        1, walk);
    layersBlocked_ = false;
    stencilBits_ = frameStencilBits;

    target.bind();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderer_->render(list_, w, h);
    std::swap(list_, snapshotList_);

    const gl::Pixels pixels = target.drawable()->readPixels();
    if (pixels.empty()) return nullptr;
    // GL's rows are bottom up and premultiplied; images hold straight rows top first.
    std::vector<uint8_t> rgba = pixels.topDown();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t k = 0; k < 3; ++k)
            rgba[i + k] = uint8_t(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
    }
    return Image::withImage(gfx::Image::imageWithRGBA(rgba.data(), w, h).get(), scale_);
}

}  // namespace ui
