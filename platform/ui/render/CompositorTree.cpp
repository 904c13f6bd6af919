// The compositor's tree walk: each visible window's views, depth first,
// into the frame's draw list (backgrounds, content, clips, transitions), a
// table's rows through its scroll layer where it can (Compositor.h,
// "Drawing"; CompositorInternal.h).

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/render/CompositorInternal.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/Transition.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

// Rebuilds the frame's draw list from the windows, painting back to front. drawView works out a
// view's transform and opacity from its presentation and its parent's, then hands over to
// drawTree, or to drawTransition while a transition runs; drawTree comes back to drawView for the
// subviews. The Walk passed by reference carries the current clip through the recursion, so a
// method that narrows it puts it back before returning, and openClips must be paired with
// closeClips. The draw list keeps its own texture, blend and clip, which have to be right before a
// quad is added.
constexpr float kInvisibleAlpha = 0.004f;
// The stencil's top bit is a path mask's scratch (DrawList.h).
constexpr int kMaxStencilDepth = 127;

// Texture coordinates of an image slice. A stretched one-texel cell samples
// its texel's centre only, so linear filtering takes nothing from the caps.
gfx::Rect sliceCoordinates(const Image::Slice& slice, float iw, float ih, bool stretchable) {
    float u0 = slice.source.minX() / iw, v0 = slice.source.minY() / ih;
    float du = slice.source.width() / iw, dv = slice.source.height() / ih;
    // For a one-texel column at 10 in an image 21 wide, u0 becomes 10.5 / 21 = 0.5 and du 0, so
    // the whole width of the slice reads one texel centre.
    if (stretchable && slice.source.width() == 1) u0 = (slice.source.minX() + 0.5f) / iw, du = 0;
    if (stretchable && slice.source.height() == 1) v0 = (slice.source.minY() + 0.5f) / ih, dv = 0;
    return gfx::makeRect(u0, v0, du, dv);
}

}  // namespace

// What openClips changed, for closeClips to undo. The flags say which stencil shapes were pushed
// and so must be popped; a clip made by scissor alone sets neither. The shape is a pointer, not a
// copy, so it has to stay alive until the pop draws it again.
struct Compositor::Clips {
    DrawClip saved, bounds;  // the walk's clip before, and inside the bounds' clip
    const View::ClipShape* shape;
    bool stencilled, masked;
};

// Points become target pixels here: with a scale of 2 and an origin of (0, 40), the point (10, 10)
// lands on (20, 60). Each window starts from a fresh Walk, so no clip carries over to the next.
void Compositor::buildList() {
    list_.clear();
    const gfx::AffineTransform root{scale_, 0, 0, scale_, origin_.x, origin_.y};
    for (Window* window : windows_) {
        Walk walk;
        walk.clip = compositing::scissorFor(
            gfx::AffineTransform{},
            gfx::makeRect(origin_.x, origin_.y, Screen::mainScreen().bounds().width() * scale_,
                          Screen::mainScreen().bounds().height() * scale_));
        drawView(window, root, 1, walk);
    }
}

void Compositor::drawView(View* view, const gfx::AffineTransform& parent, float parentAlpha, Walk& walk) {
    const Transition* transition = runningTransition(*view);
    // A hidden view is still visited while its transition runs, because the picture from before
    // has to go on fading or sliding; drawTransition then leaves out the live part.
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
        // The test is whether progressAt holds a value, not what the value is, so a transition at
        // progress 0 already counts as running.
        if (const Transition* t = a ? a->asTransition() : nullptr; t && t->progressAt(now)) return t;
    }
    return nullptr;
}

void Compositor::drawTransition(View* view, const Transition& transition, const gfx::AffineTransform& m,
                                float alpha, Walk& walk) {
    const Presentation p = view->presentation();
    // The clock is read again after runningTransition, so the transition may have ended in
    // between. The fallback of 1 then draws its final state, where a fade's old picture has alpha
    // 0 and is skipped.
    const float progress = transition.progressAt(core::clockNow()).value_or(1);
    const gfx::Size size = p.bounds.size;
    // Both images stay inside the view's bounds while they slide.
    const DrawClip saved = walk.clip;
    if (compositing::axisAligned(m)) walk.clip = clipWithin(walk.clip, compositing::scissorFor(m, p.bounds));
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
            // The old picture lies over the live view. In a fade at progress 0.25 and alpha 1 it
            // is drawn at 0.75, while the live view beneath keeps its full alpha.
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

// Narrows the clip by the bounds first, then by the clip shape. Axis-aligned bounds need only a
// scissor; turned bounds and shapes take one stencil depth each, or fall back to a bounding box,
// which may let through pixels outside the true shape. The answer must go to closeClips with the
// same transform and bounds.
Compositor::Clips Compositor::openClips(View* view, const gfx::AffineTransform& m, const gfx::Rect& bounds,
                                        Walk& walk) {
    Clips clips{walk.clip, {}, view->clipShape(), false, false};
    if (view->clipsToBounds()) {
        if (compositing::axisAligned(m)) {
            walk.clip = clipWithin(walk.clip, compositing::scissorFor(m, bounds));
        } else if (stencilBits_ > 0 && walk.clip.stencil < kMaxStencilDepth) {
            // The push is recorded with the clip outside the shape, before the walk's depth goes
            // up: from depth 2, the push tests for 2 and drawing inside tests for 3.
            list_.setClip(walk.clip);
            list_.pushStencil(m, bounds);
            walk.clip.stencil += 1;
            clips.stencilled = true;
        } else {
            if (!loggedDepth_)
                core::log("ui: a turned clip past the stencil's depth is drawn as its bounding box");
            loggedDepth_ = true;
            walk.clip =
                clipWithin(walk.clip, compositing::scissorFor(gfx::AffineTransform{}, m.apply(bounds)));
        }
    }
    const View::ClipShape* shape = clips.shape;
    clips.bounds = walk.clip;  // the bounds' pop needs the clip of its push
    if (shape) {
        if (stencilBits_ > 0 && walk.clip.stencil < kMaxStencilDepth) {
            list_.setClip(walk.clip);
            list_.pushMask(m, shape->polygons);
            walk.clip.stencil += 1;
            clips.masked = true;
        } else {
            if (!loggedShape_)
                core::log("ui: a clip shape without stencil room is drawn as its bounding box");
            loggedShape_ = true;
            const gfx::Rect box = shape->polygons.box.isNull() ? gfx::Rect{} : shape->polygons.box;
            walk.clip = clipWithin(walk.clip, compositing::scissorFor(gfx::AffineTransform{}, m.apply(box)));
        }
    }
    list_.setClip(walk.clip);
    return clips;
}

// Undoes openClips in reverse, because a pop lowers only pixels at exactly the clip's depth. With
// bounds pushed from 2 to 3 and a mask from 3 to 4, the mask pops at 4 and the bounds at 3. This
// relies on the subviews having left walk.clip as openClips set it.
void Compositor::closeClips(const gfx::AffineTransform& m, const gfx::Rect& bounds, const Clips& clips,
                            Walk& walk) {
    if (clips.masked) {
        list_.setClip(walk.clip);
        list_.popMask(m, clips.shape->polygons);
    }
    walk.clip = clips.bounds;
    if (clips.stencilled) {
        list_.setClip(walk.clip);
        list_.popStencil(m, bounds);
    }
    walk.clip = clips.saved;
    list_.setClip(clips.saved);
}

void Compositor::drawBackground(const Presentation& p, const gfx::AffineTransform& m, float alpha) {
    // A colour, or a pattern repeated from the bounds' origin.
    if (!p.backgroundColor) return;
    const gfx::Rect& bounds = p.bounds;
    const Color& background = *p.backgroundColor;
    uint8_t c[4];
    if (Image* pattern = background.patternImage()) {
        const gfx::Size ps = pattern->size();
        list_.setTexture(renderer_->imageTexture(pattern->pixels(), true));
        list_.setBlend(true);
        premultiply(1, 1, 1, alpha, c);
        // The texture coordinates count repeats: bounds 100 wide over a pattern 32 wide run from 0
        // to 3.125, so the last tile is cut.
        list_.addQuad(m, bounds,
                      gfx::makeRect(0, 0, bounds.size.width / ps.width, bounds.size.height / ps.height), c);
    } else if (background.alpha() * alpha > 0) {
        const gfx::Color& bg = background.rgba();
        premultiply(bg.r, bg.g, bg.b, bg.a * alpha, c);
        list_.setTexture(0);
        list_.setBlend(true);
        list_.addQuad(m, bounds, gfx::Rect{}, c);
    }
}

void Compositor::drawTree(View* view, const Presentation& p, const gfx::AffineTransform& m, float alpha,
                          Walk& walk) {
    const Clips clips = openClips(view, m, p.bounds, walk);
    // A scroll layer shows the background and the subviews, when it can.
    if (!drawScrollLayer(view, p, m, alpha, walk)) {
        drawBackground(p, m, alpha);
        drawContent(view, m, alpha, p.bounds);
        for (const auto& child : view->subviews()) drawView(child.get(), m, alpha, walk);
    }
    closeClips(m, p.bounds, clips, walk);
}

// Takes the first source that applies: external content with a texture, then an image view's
// image, then the backing store. An image view with no image or texture draws nothing and does not
// fall through to the store.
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
    if (compositing::axisAligned(m) && std::fabs(m.a - scale_) < 1e-4f && std::fabs(m.d - scale_) < 1e-4f) {
        // An origin landing at 10.4 shifts the quad by -0.4. Only the copy moves; the subviews are
        // placed with the unrounded m.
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
    // the store's (a size animation). A kept store's texture may reach past
    // the picture (KeptStore.h): the picture is its top-left corner.
    const Store& s = *store;
    // A store 50.25 points wide at scale 2 shows 100.5 pixels; in a texture 128 wide, u then ends
    // at about 0.785 instead of 1.
    list_.addQuad(snapped, bounds,
                  gfx::makeRect(0, 0, s.size.width * s.scale / float(s.textureWidth),
                                s.size.height * s.scale / float(s.textureHeight)),
                  c);
}

}  // namespace ui
