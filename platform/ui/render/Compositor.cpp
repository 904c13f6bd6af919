// Sections: helpers · the shared compositor · composing · snapshots · backing stores · the draw list and
//     drawing · scroll layers

#include "platform/ui/render/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/Display.h"
#include "platform/gl/GL.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/ScreenTarget.h"
#include "platform/ui/render/ScrollLayer.h"
#include "platform/ui/render/SharedPicture.h"
#include "platform/ui/render/Transition.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

// --- helpers -------------------------------------------------------------------------------------

namespace {

constexpr float kInvisibleAlpha = 0.004f;
// The stencil's top bit is a path mask's scratch (DrawList.h).
constexpr int kMaxStencilDepth = 127;

std::unique_ptr<Compositor>& sharedCompositorSlot() {
    static std::unique_ptr<Compositor> slot;
    return slot;
}

bool axisAligned(const gfx::AffineTransform& m) {
    return m.b == 0 && m.c == 0;
}

// The box in whole target pixels covering `r` through `m` (axis aligned).
DrawClip scissorFor(const gfx::AffineTransform& m, const gfx::Rect& r) {
    const gfx::Rect d = m.apply(r).standardized();
    DrawClip clip;
    clip.scissor = true;
    clip.x = int(std::lround(d.minX()));
    clip.y = int(std::lround(d.minY()));
    clip.width = std::max(0, int(std::lround(d.maxX())) - clip.x);
    clip.height = std::max(0, int(std::lround(d.maxY())) - clip.y);
    return clip;
}

// Texture coordinates of an image slice. A stretched one-texel cell samples
// its texel's centre only, so linear filtering takes nothing from the caps.
gfx::Rect sliceCoordinates(const Image::Slice& slice, float iw, float ih, bool stretchable) {
    float u0 = slice.source.minX() / iw, v0 = slice.source.minY() / ih;
    float du = slice.source.width() / iw, dv = slice.source.height() / ih;
    if (stretchable && slice.source.width() == 1) u0 = (slice.source.minX() + 0.5f) / iw, du = 0;
    if (stretchable && slice.source.height() == 1) v0 = (slice.source.minY() + 0.5f) / ih, dv = 0;
    return gfx::makeRect(u0, v0, du, dv);
}

// True when no pixel of `bitmap` lets anything show through (alpha 255
// everywhere). Stops at the first that does: for a picture with rounded
// corners, the first pixel.
bool everyPixelOpaque(const gfx::BitmapContext& bitmap) {
    const uint8_t* row = bitmap.data();
    for (int y = 0; y < bitmap.height(); ++y, row += bitmap.bytesPerRow())
        for (int x = 0; x < bitmap.width(); ++x)
            if (row[size_t(x) * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

// --- the shared compositor -----------------------------------------------------------------------

struct Compositor::Store {
    core::Weak<View> view;
    core::Ref<core::Object> source;  // a shared store's key source, kept alive
    core::Ref<gfx::BitmapContext> bitmap;
    uint32_t texture = 0;
    int textureWidth = 0, textureHeight = 0;
    float scale = 0;
    gfx::Size size{};
    int pixelWidth = 0, pixelHeight = 0;  // as last drawn (0: never)
    bool stale = true;
    bool opaque = false;  // every pixel's alpha is 255 (drawn without blending)
    uint64_t seen = 0;
};

struct Compositor::Walk {
    DrawClip clip;
    int depth = 0;
};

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
    if (context_) {
        gl::ContextScope scope(context_.get());
        if (scope.active()) dropStores();
        stores_.clear();
        spareStores_.clear();
        sharedStores_.clear();
        layers_.clear();
        renderer_.reset();
        target_.reset();
    }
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
    if (context_) {
        gl::ContextScope scope(context_.get());
        if (scope.active()) dropStores();
        stores_.clear();
        spareStores_.clear();
        sharedStores_.clear();
        layers_.clear();
        renderer_.reset();
        target_.reset();
    }
    context_ = provider ? provider->makeSharedContext() : gl::Context::contextWithAPI(gl::API::ES1);
    if (!context_) return false;
    renderer_ = std::make_unique<GlRenderer>(context_.get());
    target_ = std::make_unique<ScreenTarget>(context_.get());
    damage_.invalidate();  // a new target holds no frame
    return true;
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

    // The target's size and the letterbox.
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
    walk.clip = scissorFor(gfx::AffineTransform{}, gfx::makeRect(0, 0, float(w), float(h)));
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

// --- backing stores ------------------------------------------------------------------------------

void Compositor::rasterStores() {
    // Walk the visible trees once for views that draw their content.
    for (Window* window : windows_) rasterTree(window, false);
}

void Compositor::rasterTree(View* root, bool evenIfHidden) {
    {
        stack_.assign(1, root);
        while (!stack_.empty()) {
            View* v = stack_.back();
            stack_.pop_back();
            if (v->isHidden() && !(evenIfHidden && v == root)) continue;
            for (const auto& child : v->subviews()) stack_.push_back(child.get());
            if (!v->drawsContent()) continue;
            // The model's size: while the size animates the store is drawn
            // once at the size it ends at and stretched over the frames.
            const gfx::Size size = v->bounds().size;
            const int pw = int(std::ceil(size.width * scale_ - 0.001f)),
                      ph = int(std::ceil(size.height * scale_ - 0.001f));
            if (const std::optional<SharedKey> key = sharedKeyOf(*v, pw, ph)) {
                if (pw <= 0 || ph <= 0) continue;
                Store& s = sharedStoreFor(*key);
                s.seen = generation_;
                v->clearNeedsDisplay();  // the key names the whole picture
                if (s.stale || s.scale != scale_) rasterInto(s, v, size, pw, ph, true);
                continue;
            }
            Store& s = storeFor(v);
            s.seen = generation_;
            if (pw <= 0 || ph <= 0) continue;
            const bool resized = s.pixelWidth == 0 || s.size != size || s.scale != scale_;
            if (!resized && !s.stale && !v->needsDisplay()) continue;
            rasterInto(s, v, size, pw, ph, false);
        }
    }
}

void Compositor::rasterInto(Store& s, View* v, gfx::Size size, int pw, int ph, bool findOpacity) {
    s.opaque = false;
    // A large store is drawn a band at a time into one bitmap a band tall,
    // each band uploaded as it is drawn, and the bitmap let go afterwards:
    // its pixels are then held once (in the texture), never twice.
    const size_t rowBytes = size_t(pw) * 4;
    int bandRows = ph;
    if (!findOpacity && rowBytes * size_t(ph) > kBandedStoreBytes) {
        const size_t bands = (rowBytes * size_t(ph) + kStoreBandBytes - 1) / kStoreBandBytes;
        bandRows = int((size_t(ph) + bands - 1) / bands);
    }
    if (!s.bitmap || s.bitmap->width() != pw || s.bitmap->height() != bandRows)
        s.bitmap = gfx::BitmapContext::create(nullptr, pw, bandRows, 8, pw * 4, gfx::ColorSpace::RGB,
                                              gfx::AlphaInfo::PremultipliedLast);
    if (!s.bitmap) return;
    s.size = size;
    s.scale = scale_;
    gfx::BitmapContext* c = s.bitmap.get();
    const gfx::Point origin = v->presentation().bounds.origin;
    for (int top = 0; top < ph; top += bandRows) {
        top = std::min(top, ph - bandRows);  // the last band ends at the store's foot
        if (!v->isOpaque()) std::fill_n(c->data(), size_t(pw) * bandRows * 4, uint8_t(0));
        c->saveGState();
        // Points, y down, origin top left; the band's first row at the bitmap's top.
        c->translateCTM(0, float(bandRows + top));
        c->scaleCTM(scale_, -scale_);
        c->translateCTM(-origin.x, -origin.y);
        gfx::pushContext(c);
        v->drawRect(bandRows == ph ? gfx::Rect{origin, size}
                                   : gfx::Rect{{origin.x, origin.y + float(top) / scale_},
                                               {size.width, float(bandRows) / scale_}});
        gfx::popContext();
        c->restoreGState();
        renderer_->uploadStore(&s.texture, &s.textureWidth, &s.textureHeight, *c, top, ph);
    }
    v->clearNeedsDisplay();
    s.stale = false;
    s.opaque = findOpacity && everyPixelOpaque(*c);
    s.pixelWidth = pw;
    s.pixelHeight = ph;
    if (bandRows < ph) s.bitmap.reset();
}

std::optional<Compositor::SharedKey> Compositor::sharedKeyOf(const View& view, int pw, int ph) const {
    const auto* shared = dynamic_cast<const SharedPicture*>(&view);
    if (!shared) return std::nullopt;
    const std::optional<SharedPictureKey> key = shared->sharedPictureKey();
    if (!key || !key->source) return std::nullopt;
    return SharedKey{key->source, key->variant, pw, ph, view.isOpaque()};
}

Compositor::Store& Compositor::sharedStoreFor(const SharedKey& key) {
    std::unique_ptr<Store>& slot = sharedStores_[key];
    if (!slot) {
        slot = std::make_unique<Store>();
        slot->source = core::keepAlive(std::get<0>(key));
    }
    return *slot;
}

const Compositor::Store* Compositor::storeShownBy(View* view) const {
    const gfx::Size size = view->bounds().size;
    const int pw = int(std::ceil(size.width * scale_ - 0.001f)),
              ph = int(std::ceil(size.height * scale_ - 0.001f));
    if (const std::optional<SharedKey> key = sharedKeyOf(*view, pw, ph)) {
        const auto it = sharedStores_.find(*key);
        return it == sharedStores_.end() ? nullptr : it->second.get();
    }
    const auto it = stores_.find(view);
    return it == stores_.end() ? nullptr : it->second.get();
}

Compositor::Store& Compositor::storeFor(View* view) {
    auto it = stores_.find(view);
    if (it != stores_.end()) return *it->second;
    if (!spareStores_.empty()) {
        Stores::node_type node = std::move(spareStores_.back());
        spareStores_.pop_back();
        node.key() = view;
        // Cleared as a new bitmap is: an opaque view that leaves pixels
        // alone must not show the last view's picture.
        gfx::BitmapContext& bitmap = *node.mapped()->bitmap;
        std::fill_n(bitmap.data(), size_t(bitmap.bytesPerRow()) * size_t(bitmap.height()), uint8_t(0));
        it = stores_.insert(std::move(node)).position;
    } else {
        it = stores_.emplace(view, std::make_unique<Store>()).first;
    }
    Store& s = *it->second;
    s.view = core::Weak<View>(view);
    s.stale = true;  // a spare keeps its bitmap and texture, not its picture
    return s;
}

void Compositor::sweepStores() {
    if (spareStores_.capacity() < kSpareStores) spareStores_.reserve(kSpareStores);
    for (auto it = stores_.begin(); it != stores_.end();) {
        if (it->second->seen == generation_) {
            ++it;
            continue;
        }
        const auto next = std::next(it);
        if (spareStores_.size() < kSpareStores && it->second->bitmap) {
            Stores::node_type node = stores_.extract(it);
            node.mapped()->view = core::Weak<View>();
            spareStores_.push_back(std::move(node));
        } else {
            renderer_->deleteTexture(it->second->texture);
            stores_.erase(it);
        }
        it = next;
    }
    std::erase_if(layers_, [&](auto& entry) { return entry.second->seen != generation_; });
    // A shared picture no view showed this frame.
    std::erase_if(sharedStores_, [&](auto& entry) {
        if (entry.second->seen == generation_) return false;
        renderer_->deleteTexture(entry.second->texture);
        return true;
    });
}

void Compositor::dropStores() {
    for (auto& [view, store] : stores_) renderer_->deleteTexture(store->texture);
    for (auto& node : spareStores_) renderer_->deleteTexture(node.mapped()->texture);
    for (auto& [key, store] : sharedStores_) renderer_->deleteTexture(store->texture);
}

// --- the draw list and drawing -------------------------------------------------------------------

void Compositor::buildList() {
    list_.clear();
    const gfx::AffineTransform root{scale_, 0, 0, scale_, origin_.x, origin_.y};
    for (Window* window : windows_) {
        Walk walk;
        walk.clip =
            scissorFor(gfx::AffineTransform{},
                       gfx::makeRect(origin_.x, origin_.y, Screen::mainScreen().bounds().width() * scale_,
                                     Screen::mainScreen().bounds().height() * scale_));
        drawView(window, root, 1, walk);
    }
}

void Compositor::drawView(View* view, const gfx::AffineTransform& parent, float parentAlpha, Walk& walk) {
    const Transition* transition = runningTransition(*view);
    if (view->isHidden() && !transition) return;
    const Presentation p = view->presentation();
    const float alpha = parentAlpha * p.alpha;
    if (alpha <= kInvisibleAlpha) return;
    const gfx::AffineTransform m = concat(placementInSuperview(p), parent);
    if (transition)
        drawTransition(view, *transition, m, alpha, walk);
    else
        drawTree(view, p, m, alpha, walk);
}

const Transition* Compositor::runningTransition(const View& view) const {
    const Layer* layer = view.layer();
    if (!layer || !layer->hasAnimations()) return nullptr;
    const double now = core::clockNow();
    for (const std::string& key : layer->animationKeys()) {
        const BasicAnimation* a = layer->animationForKey(key);
        if (const Transition* t = a ? a->asTransition() : nullptr; t && t->progressAt(now)) return t;
    }
    return nullptr;
}

void Compositor::drawTransition(View* view, const Transition& transition, const gfx::AffineTransform& m,
                                float alpha, Walk& walk) {
    const Presentation p = view->presentation();
    const float progress = transition.progressAt(core::clockNow()).value_or(1);
    const gfx::Size size = p.bounds.size;
    // Both images stay inside the view's bounds while they slide.
    const DrawClip saved = walk.clip;
    if (axisAligned(m)) walk.clip = clipWithin(walk.clip, scissorFor(m, p.bounds));
    const auto offset = [&](gfx::Point o) {
        return concat(gfx::AffineTransform::makeTranslation(o.x, o.y), m);
    };
    const auto drawLive = [&] {
        if (!view->isHidden()) drawTree(view, p, offset(transition.liveOffset(progress, size)), alpha, walk);
    };
    const auto drawBefore = [&](float beforeAlpha) {
        Image* before = transition.beforeImage();
        const uint32_t texture = before ? renderer_->imageTexture(before->pixels()) : 0;
        if (!texture || beforeAlpha <= kInvisibleAlpha) return;
        list_.setClip(walk.clip);
        list_.setTexture(texture);
        list_.setBlend(true);
        uint8_t c[4];
        premultiply(1, 1, 1, beforeAlpha, c);
        list_.addQuad(offset(transition.beforeOffset(progress, size)), p.bounds, gfx::makeRect(0, 0, 1, 1),
                      c);
    };
    switch (transition.type()) {
        case Transition::Type::Fade:
        case Transition::Type::Reveal:
            drawLive();
            drawBefore(transition.type() == Transition::Type::Fade ? alpha * (1 - progress) : alpha);
            break;
        case Transition::Type::MoveIn:
        case Transition::Type::Push:
            drawBefore(alpha);
            drawLive();
            break;
    }
    walk.clip = saved;
    list_.setClip(saved);
}

void Compositor::drawTree(View* view, const Presentation& p, const gfx::AffineTransform& m, float alpha,
                          Walk& walk) {
    const gfx::Rect& bounds = p.bounds;

    const DrawClip saved = walk.clip;
    bool stencilled = false;
    if (view->clipsToBounds()) {
        if (axisAligned(m)) {
            walk.clip = clipWithin(walk.clip, scissorFor(m, bounds));
        } else if (stencilBits_ > 0 && walk.clip.stencil < kMaxStencilDepth) {
            list_.setClip(walk.clip);
            list_.pushStencil(m, bounds);
            walk.clip.stencil += 1;
            stencilled = true;
        } else {
            if (!loggedDepth_)
                core::log("ui: a turned clip past the stencil's depth is drawn as its bounding box");
            loggedDepth_ = true;
            walk.clip = clipWithin(walk.clip, scissorFor(gfx::AffineTransform{}, m.apply(bounds)));
        }
    }
    const View::ClipShape* shape = view->clipShape();
    const DrawClip boundsClip = walk.clip;  // the bounds' pop needs the clip of its push
    bool masked = false;
    if (shape) {
        if (stencilBits_ > 0 && walk.clip.stencil < kMaxStencilDepth) {
            list_.setClip(walk.clip);
            list_.pushMask(m, shape->polygons);
            walk.clip.stencil += 1;
            masked = true;
        } else {
            if (!loggedShape_)
                core::log("ui: a clip shape without stencil room is drawn as its bounding box");
            loggedShape_ = true;
            const gfx::Rect box = shape->polygons.box.isNull() ? gfx::Rect{} : shape->polygons.box;
            walk.clip = clipWithin(walk.clip, scissorFor(gfx::AffineTransform{}, m.apply(box)));
        }
    }
    list_.setClip(walk.clip);

    // A scroll layer shows the background and the subviews, when it can.
    if (!drawScrollLayer(view, p, m, alpha, walk)) {
        // 1. The background: a colour, or a pattern repeated from the bounds' origin.
        if (p.backgroundColor) {
            const Color& background = *p.backgroundColor;
            uint8_t c[4];
            if (Image* pattern = background.patternImage()) {
                const gfx::Size ps = pattern->size();
                list_.setTexture(renderer_->imageTexture(pattern->pixels(), true));
                list_.setBlend(true);
                premultiply(1, 1, 1, alpha, c);
                list_.addQuad(
                    m, bounds,
                    gfx::makeRect(0, 0, bounds.size.width / ps.width, bounds.size.height / ps.height), c);
            } else if (background.alpha() * alpha > 0) {
                const gfx::Color& bg = background.rgba();
                premultiply(bg.r, bg.g, bg.b, bg.a * alpha, c);
                list_.setTexture(0);
                list_.setBlend(true);
                list_.addQuad(m, bounds, gfx::Rect{}, c);
            }
        }

        // 2. The content.
        drawContent(view, m, alpha, bounds);

        // 3. The subviews.
        for (const auto& child : view->subviews()) drawView(child.get(), m, alpha, walk);
    }

    if (masked) {
        list_.setClip(walk.clip);
        list_.popMask(m, shape->polygons);
    }
    walk.clip = boundsClip;
    if (stencilled) {
        list_.setClip(walk.clip);
        list_.popStencil(m, bounds);
    }
    walk.clip = saved;
    list_.setClip(saved);
}

void Compositor::drawContent(View* view, const gfx::AffineTransform& m, float alpha,
                             const gfx::Rect& bounds) {
    if (auto content = view->externalContent(); content && content->texture) {
        renderer_->markChanged(content->texture);  // drawn by its own context whenever it likes
        list_.setTexture(content->texture);
        list_.setBlend(!(view->isOpaque() && content->opaque && alpha >= 1));
        uint8_t c[4];
        premultiply(1, 1, 1, alpha, c);
        // A framebuffer's texture holds its rows bottom up.
        list_.addQuad(m, bounds, gfx::makeRect(0, 1, 1, -1), c);
        return;
    }
    if (auto* imageView = dynamic_cast<ImageView*>(view)) {
        Image* image = imageView->image();
        if (!image) return;
        const uint32_t texture = renderer_->imageTexture(image->pixels());
        if (!texture) return;
        list_.setTexture(texture);
        list_.setBlend(true);
        uint8_t c[4];
        const float b = imageView->brightness();
        premultiply(b, b, b, alpha, c);
        const gfx::Rect place = imageView->imageRect();
        const float iw = float(image->pixels()->width()), ih = float(image->pixels()->height());
        for (const Image::Slice& slice : image->slices(place.size)) {
            const gfx::Rect dest = slice.dest.offsetBy(place.origin.x, place.origin.y);
            list_.addQuad(m, dest, sliceCoordinates(slice, iw, ih, image->isStretchable()), c);
        }
        return;
    }
    if (view->drawsContent()) drawBackingStore(view, m, alpha, bounds);
}

void Compositor::drawBackingStore(View* view, const gfx::AffineTransform& m, float alpha,
                                  const gfx::Rect& bounds) {
    const Store* store = storeShownBy(view);
    if (!store || !store->texture) return;
    gfx::AffineTransform snapped = m;
    // Whole pixels under an axis-aligned unit scale: text stays crisp.
    if (axisAligned(m) && std::fabs(m.a - scale_) < 1e-4f && std::fabs(m.d - scale_) < 1e-4f) {
        const gfx::Point o = m.apply(bounds.origin);
        snapped.tx += std::round(o.x) - o.x;
        snapped.ty += std::round(o.y) - o.y;
    }
    list_.setTexture(store->texture);
    uint8_t c[4];
    premultiply(1, 1, 1, alpha, c);
    // An opaque store drawn whole replaces what is under it, which then
    // costs nothing (DrawList::cullHidden).
    list_.setBlend(!(store->opaque && c[3] == 255));
    // The store has whole pixels: its last column and row may be partly
    // outside the bounds. Stretched while the presented size differs from
    // the store's (a size animation).
    const Store& s = *store;
    list_.addQuad(snapped, bounds,
                  gfx::makeRect(0, 0, s.size.width * s.scale / float(s.pixelWidth),
                                s.size.height * s.scale / float(s.pixelHeight)),
                  c);
}

// --- scroll layers -------------------------------------------------------------------------------

namespace {

// A value as a whole number, when it is one (within rounding).
bool wholeNumber(float v, int* out) {
    const float r = std::round(v);
    if (!(std::fabs(v - r) <= 1e-3f)) return false;
    *out = int(r);
    return true;
}

uint32_t packRGBA(const uint8_t c[4]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// FNV-1a over the bytes of values.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void add(const T& value) {
        const auto* b = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

// The box of the quad at `v` (tl, tr, bl, tr, br, bl) cut to its run's
// scissor, and whether it is an upright rectangle of one colour.
struct QuadBox {
    float x0, y0, x1, y1;
    bool upright, oneColour;
};
QuadBox quadBox(const DrawVertex* v, const DrawRun& run) {
    QuadBox b{v[0].x, v[0].y, v[0].x, v[0].y, true, true};
    for (int i = 1; i < 6; ++i) {
        b.x0 = std::min(b.x0, v[i].x), b.y0 = std::min(b.y0, v[i].y);
        b.x1 = std::max(b.x1, v[i].x), b.y1 = std::max(b.y1, v[i].y);
        b.oneColour =
            b.oneColour && v[i].r == v[0].r && v[i].g == v[0].g && v[i].b == v[0].b && v[i].a == v[0].a;
    }
    if (run.clip.scissor) {
        b.x0 = std::max(b.x0, float(run.clip.x)), b.y0 = std::max(b.y0, float(run.clip.y));
        b.x1 = std::min(b.x1, float(run.clip.x + run.clip.width));
        b.y1 = std::min(b.y1, float(run.clip.y + run.clip.height));
    }
    b.upright = v[0].y == v[1].y && v[0].x == v[2].x && v[4].x == v[1].x && v[4].y == v[2].y;
    return b;
}

// Marks a layer whose rows cover their viewport with opaque quads (no colour under them).
constexpr uint32_t kCoveredBase = 1;

}  // namespace

struct Compositor::LayerBase {
    bool under = false, back = false;  // the colour under the view; its own background
    uint8_t underRGBA[4] = {0, 0, 0, 0};
    uint8_t backRGBA[4] = {0, 0, 0, 0};
    int width = 0, height = 0;  // the ring in pixels
};

void Compositor::setScrollLayersEnabled(bool on) {
    scrollLayersEnabled_ = on;
    damage_.invalidate();
    setNeedsCompose();
}

bool Compositor::colourUnder(const DrawClip& box, uint8_t rgba[4]) const {
    const auto& vertices = list_.vertices();
    const auto& runs = list_.runs();
    const float bx0 = float(box.x), by0 = float(box.y), bx1 = float(box.x + box.width),
                by1 = float(box.y + box.height);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->kind != DrawRun::Kind::Triangles) continue;  // the stencil only
        for (uint32_t q = run->count / 6; q-- > 0;) {
            const DrawVertex* v = vertices.data() + run->first + q * 6;
            const QuadBox b = quadBox(v, *run);
            if (b.x1 <= bx0 || b.x0 >= bx1 || b.y1 <= by0 || b.y0 >= by1) continue;  // not under the box
            if (run->texture || run->clip.stencil || !b.oneColour || v[0].a != 255 || !b.upright ||
                b.x0 > bx0 || b.y0 > by0 || b.x1 < bx1 || b.y1 < by1)
                return false;
            std::copy_n(&v[0].r, 4, rgba);
            return true;
        }
    }
    rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 255;  // compose()'s clear colour
    return true;
}

bool Compositor::opaquelyCovered(const DrawList& list, float x0, float y0, float x1, float y1) {
    const auto& vertices = list.vertices();
    std::vector<QuadCover>& boxes = coverBoxes_;
    boxes.clear();
    coverEdges_.assign({y0, y1});
    for (const DrawRun& run : list.runs()) {
        if (run.kind != DrawRun::Kind::Triangles || run.clip.stencil) continue;
        for (uint32_t q = 0; q < run.count / 6; ++q) {
            const DrawVertex* v = vertices.data() + run.first + q * 6;
            // Blending off replaces what is under it; an untextured opaque colour too.
            const bool opaque =
                !run.blend ||
                (!run.texture && std::all_of(v, v + 6, [](const DrawVertex& p) { return p.a == 255; }));
            if (!opaque) continue;
            const QuadBox b = quadBox(v, run);
            if (!b.upright || b.x1 <= x0 || b.x0 >= x1 || b.y1 <= y0 || b.y0 >= y1) continue;
            boxes.push_back({std::max(b.x0, x0), std::max(b.y0, y0), std::min(b.x1, x1), std::min(b.y1, y1)});
            coverEdges_.push_back(boxes.back().y0), coverEdges_.push_back(boxes.back().y1);
        }
    }
    std::sort(coverEdges_.begin(), coverEdges_.end());
    coverEdges_.erase(std::unique(coverEdges_.begin(), coverEdges_.end()), coverEdges_.end());
    // Each slab between edges must be covered across its whole width.
    for (size_t e = 0; e + 1 < coverEdges_.size(); ++e) {
        const float top = coverEdges_[e], bottom = coverEdges_[e + 1];
        coverSpans_.clear();
        for (const QuadCover& b : boxes)
            if (b.y0 <= top && b.y1 >= bottom) coverSpans_.push_back({b.x0, b.x1});
        std::sort(coverSpans_.begin(), coverSpans_.end());
        float reached = x0;
        for (const auto& [a, b] : coverSpans_) {
            if (a > reached) break;
            reached = std::max(reached, b);
        }
        if (reached < x1) return false;
    }
    return true;
}

void Compositor::buildLayerList(View* view, const gfx::AffineTransform& toRing, const LayerBase& base,
                                ScrollLayer& layer, DrawList& out) {
    std::swap(list_, out);
    list_.clear();
    const gfx::Rect ring = gfx::makeRect(0, 0, float(base.width), float(base.height));
    list_.setBlend(true);
    if (base.under) list_.addQuad(gfx::AffineTransform{}, ring, gfx::Rect{}, base.underRGBA);
    if (base.back) list_.addQuad(gfx::AffineTransform{}, ring, gfx::Rect{}, base.backRGBA);
    const int frameStencilBits = stencilBits_;
    stencilBits_ = layer.target().stencilBits();
    layersBlocked_ = true;
    layerParts_.clear();
    Walk walk;  // the whole ring, no stencil: the view's own clip is the layer's edge
    for (const auto& child : view->subviews()) {
        const LayerPart part{child.get(), uint32_t(list_.vertices().size()), 0,
                             uint32_t(list_.runs().size())};
        drawView(child.get(), toRing, 1, walk);
        layerParts_.push_back(part);
        layerParts_.back().endVertex = uint32_t(list_.vertices().size());
    }
    layersBlocked_ = false;
    stencilBits_ = frameStencilBits;
    std::swap(list_, out);
}

bool Compositor::drawScrollLayer(View* view, const Presentation& p, const gfx::AffineTransform& m,
                                 float alpha, const Walk& walk) {
    if (!scrollLayersEnabled_ || layersBlocked_ || !view->clipsToBounds() || !axisAligned(m) || alpha < 1 ||
        walk.clip.stencil != 0 || !walk.clip.scissor || walk.clip.width <= 0 || walk.clip.height <= 0)
        return false;
    const auto* retained = dynamic_cast<const RetainedScrollContent*>(view);
    if (!retained || !retained->retainsScrollContent() || view->drawsContent() || view->externalContent() ||
        dynamic_cast<ImageView*>(view))
        return false;
    // Whole pixels everywhere: the rows land in the ring as on the screen,
    // moved by whole pixels only.
    if (std::fabs(m.a - scale_) > 1e-4f || std::fabs(m.d - scale_) > 1e-4f) return false;
    const gfx::Rect& b = p.bounds;
    const gfx::Point corner = m.apply(b.origin);
    int sx, sy, w, h, ox, top;
    if (!wholeNumber(corner.x, &sx) || !wholeNumber(corner.y, &sy) ||
        !wholeNumber(b.size.width * scale_, &w) || !wholeNumber(b.size.height * scale_, &h) ||
        !wholeNumber(b.origin.x * scale_, &ox) || !wholeNumber(b.origin.y * scale_, &top) || w <= 0 || h <= 0)
        return false;

    // An opaque colour under the rows: the view's own background, or one colour behind it.
    LayerBase base;
    if (p.backgroundColor) {
        const Color& background = *p.backgroundColor;
        if (background.patternImage()) return false;  // fixed while the rows move
        if (background.alpha() > 0) {
            const gfx::Color& bg = background.rgba();
            premultiply(bg.r, bg.g, bg.b, bg.a, base.backRGBA);
            base.back = true;
        }
    }
    // Else rows covering the viewport with opaque quads need no colour under them.
    bool mustCover = false;
    if (!(base.back && base.backRGBA[3] == 255)) {
        mustCover = !colourUnder(walk.clip, base.underRGBA);
        base.under = !mustCover;
    }

    std::unique_ptr<ScrollLayer>& slot = layers_[view];
    if (!slot) slot = std::make_unique<ScrollLayer>(context_.get());
    ScrollLayer& layer = *slot;
    if (layer.seen + 1 != generation_) layer.invalidate();  // not kept up to date since
    layer.seen = generation_;
    ScrollLayer::Shape shape;
    shape.width = w, shape.viewportHeight = h, shape.scale = scale_, shape.contentX = ox;
    shape.baseRGBA = base.under ? packRGBA(base.underRGBA) : mustCover ? kCoveredBase : 0;
    shape.backRGBA = base.back ? packRGBA(base.backRGBA) : 0;
    if (!layer.prepare(shape)) return false;
    const int ring = layer.ringHeight();
    base.width = w, base.height = ring;

    // Content row y → ring row y − anchor: the screen's transform moved by whole pixels.
    const auto toRing = [&](int anchor) {
        return concat(m, gfx::AffineTransform::makeTranslation(float(-sx), float(top - anchor - sy)));
    };
    const int anchor = layer.anchorOf(top);
    buildLayerList(view, toRing(anchor), base, layer, layerList_);
    if (mustCover &&
        !opaquelyCovered(layerList_, 0, float(top - anchor), float(w), float(top - anchor + h))) {
        layer.seen = 0;  // not kept up to date: drawn anew when next used
        return false;
    }

    // Each subview's part, in content rows.
    const std::vector<uint32_t>& changed = renderer_->changedTextures();
    const auto& vertices = layerList_.vertices();
    const auto& runs = layerList_.runs();
    layer.beginEntries();
    for (const LayerPart& part : layerParts_) {
        Hash hash;
        double y0 = 1e300, y1 = -1e300;
        bool textureChanged = false;
        for (size_t r = part.firstRun > 0 ? part.firstRun - 1 : 0; r < runs.size(); ++r) {
            const DrawRun& run = runs[r];
            if (run.first >= part.endVertex) break;
            const uint32_t from = std::max(run.first, part.firstVertex);
            const uint32_t to = std::min(run.first + run.count, part.endVertex);
            if (from >= to) continue;
            hash.add(run.kind), hash.add(run.texture), hash.add(run.blend), hash.add(run.clip.scissor);
            hash.add(run.clip.x), hash.add(run.clip.y + anchor), hash.add(run.clip.width);
            hash.add(run.clip.height), hash.add(run.clip.stencil);
            if (run.texture && std::find(changed.begin(), changed.end(), run.texture) != changed.end())
                textureChanged = true;
            for (uint32_t i = from; i < to; ++i) {
                const DrawVertex& v = vertices[i];
                const double y = double(v.y) + anchor;
                hash.add(v.x), hash.add(y), hash.add(v.u), hash.add(v.v);
                hash.add(v.r), hash.add(v.g), hash.add(v.b), hash.add(v.a);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        const bool drawn = y0 <= y1;
        layer.addEntry(part.view, hash.h, drawn ? int(std::floor(y0)) : 0, drawn ? int(std::ceil(y1)) : 0,
                       textureChanged);
    }
    const std::vector<ScrollLayer::Band>& bands = layer.plan(top);

    // The bands into the ring, each through the list of its period.
    if (!bands.empty()) {
        layerList_.cullHidden();
        layer.target().bind();
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        std::vector<DrawClip>& boxes = layerBoxes_;
        // The bands come sorted: those of one ring period follow each other.
        for (size_t i = 0; i < bands.size();) {
            const int period = layer.anchorOf(bands[i].y0);
            boxes.clear();
            for (; i < bands.size() && layer.anchorOf(bands[i].y0) == period; ++i) {
                DrawClip box;
                box.scissor = true;
                box.x = 0, box.y = bands[i].y0 - period, box.width = w;
                box.height = bands[i].y1 - bands[i].y0;
                boxes.push_back(box);
                layerRowsDrawn_ += uint64_t(box.height);
            }
            DrawList* list = &layerList_;
            if (period != anchor) {
                buildLayerList(view, toRing(period), base, layer, otherPeriodList_);
                otherPeriodList_.cullHidden();
                list = &otherPeriodList_;
            }
            list->cullHiddenWithin(boxes);
            renderer_->renderWithin(*list, w, ring, boxes);
        }
        renderer_->markChanged(layer.texture());
    }

    // The viewport from the ring: rows from `top` to the ring's end, then
    // from its start (an empty second quad keeps the frame's shape).
    const int r0 = top - anchor, first = std::min(h, ring - r0);
    const float fr = float(ring);
    const uint8_t white[4] = {255, 255, 255, 255};
    list_.setClip(walk.clip);
    list_.setTexture(layer.texture());
    list_.setBlend(false);
    list_.addQuad(gfx::AffineTransform{}, gfx::makeRect(float(sx), float(sy), float(w), float(first)),
                  gfx::makeRect(0, float(ring - r0) / fr, 1, -float(first) / fr), white);
    list_.addQuad(gfx::AffineTransform{},
                  gfx::makeRect(float(sx), float(sy + first), float(w), float(h - first)),
                  gfx::makeRect(0, 1, 1, -float(h - first) / fr), white);
    ++layersShown_;
    return true;
}

}  // namespace ui
