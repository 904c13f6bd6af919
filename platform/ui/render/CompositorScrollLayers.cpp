// The compositor's scroll layers: a table's rows kept in a ring texture
// between frames, only the rows newly exposed or changed drawn into it, the
// viewport shown from it (Compositor.h, "Scroll layers"; ScrollLayer.h;
// CompositorInternal.h).

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gl/GL.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/render/CompositorInternal.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/ScrollLayer.h"
#include "platform/ui/views/View.h"

namespace ui {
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

struct Compositor::LayerPlace {
    int sx = 0, sy = 0;   // the viewport's top left in target pixels
    int w = 0, h = 0;     // its size in pixels
    int ox = 0, top = 0;  // the content's origin (the scroll offset) in pixels
};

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

std::optional<Compositor::LayerPlace> Compositor::layerPlaceOf(View* view, const Presentation& p,
                                                               const gfx::AffineTransform& m, float alpha,
                                                               const Walk& walk) const {
    if (!scrollLayersEnabled_ || layersBlocked_ || !view->clipsToBounds() || !compositing::axisAligned(m) ||
        alpha < 1 || walk.clip.stencil != 0 || !walk.clip.scissor || walk.clip.width <= 0 ||
        walk.clip.height <= 0)
        return std::nullopt;
    const auto* retained = dynamic_cast<const RetainedScrollContent*>(view);
    if (!retained || !retained->retainsScrollContent() || view->drawsContent() || view->externalContent() ||
        dynamic_cast<ImageView*>(view))
        return std::nullopt;
    // Whole pixels everywhere: the rows land in the ring as on the screen,
    // moved by whole pixels only.
    if (std::fabs(m.a - scale_) > 1e-4f || std::fabs(m.d - scale_) > 1e-4f) return std::nullopt;
    const gfx::Rect& b = p.bounds;
    const gfx::Point corner = m.apply(b.origin);
    LayerPlace place;
    if (!wholeNumber(corner.x, &place.sx) || !wholeNumber(corner.y, &place.sy) ||
        !wholeNumber(b.size.width * scale_, &place.w) || !wholeNumber(b.size.height * scale_, &place.h) ||
        !wholeNumber(b.origin.x * scale_, &place.ox) || !wholeNumber(b.origin.y * scale_, &place.top) ||
        place.w <= 0 || place.h <= 0)
        return std::nullopt;
    return place;
}

bool Compositor::layerBaseOf(const Presentation& p, const Walk& walk, LayerBase& base,
                             bool& mustCover) const {
    // An opaque colour under the rows: the view's own background, or one colour behind it.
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
    mustCover = false;
    if (!(base.back && base.backRGBA[3] == 255)) {
        mustCover = !colourUnder(walk.clip, base.underRGBA);
        base.under = !mustCover;
    }
    return true;
}

void Compositor::noteLayerEntries(ScrollLayer& layer, int anchor) {
    const std::vector<uint32_t>& changed = renderer_->changedTextures();
    const auto& vertices = layerList_.vertices();
    const auto& runs = layerList_.runs();
    layer.beginEntries(anchor);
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
}

gfx::AffineTransform Compositor::ringTransform(const gfx::AffineTransform& m, const LayerPlace& place,
                                               int anchor) {
    // Content row y → ring row y − anchor: the screen's transform moved by whole pixels.
    return concat(
        m, gfx::AffineTransform::makeTranslation(float(-place.sx), float(place.top - anchor - place.sy)));
}

void Compositor::drawLayerBands(View* view, const gfx::AffineTransform& m, const LayerPlace& place,
                                int anchor, const LayerBase& base, ScrollLayer& layer) {
    const std::vector<ScrollLayer::Band>& bands = layer.plan(place.top);
    if (bands.empty()) return;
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
            box.x = 0, box.y = bands[i].y0 - period, box.width = place.w;
            box.height = bands[i].y1 - bands[i].y0;
            boxes.push_back(box);
            layerRowsDrawn_ += uint64_t(box.height);
        }
        DrawList* list = &layerList_;
        if (period != anchor) {
            buildLayerList(view, ringTransform(m, place, period), base, layer, otherPeriodList_);
            otherPeriodList_.cullHidden();
            list = &otherPeriodList_;
        }
        list->cullHiddenWithin(boxes);
        renderer_->renderWithin(*list, place.w, base.height, boxes);
    }
    renderer_->markChanged(layer.texture());
}

void Compositor::showLayer(const ScrollLayer& layer, const LayerPlace& place, int anchor, const Walk& walk) {
    // The viewport from the ring: rows from `top` to the ring's end, then
    // from its start (an empty second quad keeps the frame's shape).
    const int ring = layer.ringHeight();
    const int r0 = place.top - anchor, first = std::min(place.h, ring - r0);
    const float fr = float(ring);
    const uint8_t white[4] = {255, 255, 255, 255};
    list_.setClip(walk.clip);
    list_.setTexture(layer.texture());
    list_.setBlend(false);
    list_.addQuad(gfx::AffineTransform{},
                  gfx::makeRect(float(place.sx), float(place.sy), float(place.w), float(first)),
                  gfx::makeRect(0, float(ring - r0) / fr, 1, -float(first) / fr), white);
    list_.addQuad(
        gfx::AffineTransform{},
        gfx::makeRect(float(place.sx), float(place.sy + first), float(place.w), float(place.h - first)),
        gfx::makeRect(0, 1, 1, -float(place.h - first) / fr), white);
}

bool Compositor::drawScrollLayer(View* view, const Presentation& p, const gfx::AffineTransform& m,
                                 float alpha, const Walk& walk) {
    const std::optional<LayerPlace> place = layerPlaceOf(view, p, m, alpha, walk);
    LayerBase base;
    bool mustCover = false;
    if (!place || !layerBaseOf(p, walk, base, mustCover)) return false;

    std::unique_ptr<ScrollLayer>& slot = layers_[view];
    if (!slot) slot = std::make_unique<ScrollLayer>(context_.get());
    ScrollLayer& layer = *slot;
    if (layer.seen + 1 != generation_) layer.invalidate();  // not kept up to date since
    layer.seen = generation_;
    ScrollLayer::Shape shape;
    shape.width = place->w, shape.viewportHeight = place->h, shape.scale = scale_, shape.contentX = place->ox;
    shape.baseRGBA = base.under ? packRGBA(base.underRGBA) : mustCover ? kCoveredBase : 0;
    shape.backRGBA = base.back ? packRGBA(base.backRGBA) : 0;
    if (!layer.prepare(shape)) return false;
    base.width = place->w, base.height = layer.ringHeight();

    const int anchor = layer.anchorOf(place->top);
    // Each subview's part is compared with the last frame's placed through
    // the same period: a row at a fraction of a pixel placed through another
    // rounds otherwise, so a viewport wrapping into the next period would
    // find every row changed.
    const int lastAnchor = layer.entriesAnchor();
    const bool wrapped = layer.holdsEntries() && lastAnchor != anchor;
    if (wrapped) {
        buildLayerList(view, ringTransform(m, *place, lastAnchor), base, layer, layerList_);
        noteLayerEntries(layer, lastAnchor);
        layer.compareEntries();
    }
    buildLayerList(view, ringTransform(m, *place, anchor), base, layer, layerList_);
    const float top = float(place->top - anchor);
    if (mustCover && !opaquelyCovered(layerList_, 0, top, float(place->w), top + float(place->h))) {
        layer.seen = 0;  // not kept up to date: drawn anew when next used
        return false;
    }
    noteLayerEntries(layer, anchor);  // each subview's part, in content rows
    if (wrapped)
        layer.keepEntries();  // compared above; kept placed as the next frame's will be
    else
        layer.compareEntries();
    drawLayerBands(view, m, *place, anchor, base, layer);
    showLayer(layer, *place, anchor, walk);
    ++layersShown_;
    return true;
}

}  // namespace ui
