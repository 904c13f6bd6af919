/*
 * Records a frame as transformed vertices and runs, then thins it out. The current texture, blend
 * and clip are copied into a run when a shape is appended, so they must be set before the shape
 * they are for. Quads take six vertices in a fixed corner order, and the culling relies on that
 * order when it reads them back, last drawn first. Stencil and mask pushes also raise the current
 * clip's depth, so each needs a matching pop with the same shape and transform.
 */
#include "platform/ui/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Multiplies before rounding, and rounds the colours as it does alpha: white at 0.5 gives 127.5,
// so 128 in all four bytes.
void premultiply(float r, float g, float b, float a, uint8_t out[4]) {
    const float alpha = std::clamp(a, 0.0f, 1.0f);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    out[0] = byte(r * alpha), out[1] = byte(g * alpha), out[2] = byte(b * alpha), out[3] = byte(alpha);
}

// A missing scissor means no limit, so the other box is taken as it is. Boxes that don't meet give
// a size of 0 with the scissor still on, which lets nothing through. An outer span of 0 to 100 and
// an inner one of 80 to 130 give x 80 and width 20.
DrawClip clipWithin(const DrawClip& outer, const DrawClip& inner) {
    if (!outer.scissor) return inner;
    if (!inner.scissor) {
        DrawClip c = outer;
        c.stencil = inner.stencil;
        return c;
    }
    DrawClip c = inner;
    const int x0 = std::max(outer.x, inner.x), y0 = std::max(outer.y, inner.y);
    const int x1 = std::min(outer.x + outer.width, inner.x + inner.width);
    const int y1 = std::min(outer.y + outer.height, inner.y + inner.height);
    c.x = x0, c.y = y0, c.width = std::max(0, x1 - x0), c.height = std::max(0, y1 - y0);
    return c;
}

PixelBounds PixelBounds::united(const PixelBounds& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return PixelBounds{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBounds pixelBounds(const DrawVertex* first, uint32_t count, const DrawClip& clip, int width,
                        int height) {
    if (count == 0) return PixelBounds{};
    float x0 = first->x, y0 = first->y, x1 = first->x, y1 = first->y;
    for (const DrawVertex* v = first + 1; v != first + count; ++v) {
        x0 = std::min(x0, v->x), y0 = std::min(y0, v->y);
        x1 = std::max(x1, v->x), y1 = std::max(y1, v->y);
    }
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return PixelBounds{0, 0, width, height};
    // Rounds outward, so a span from 10.2 to 20.5 becomes 10 to 21. A very low x0 or very high x1
    // is limited before the conversion, since a float beyond int's range has no defined int value.
    PixelBounds b{int(std::floor(std::max(x0, -1.0f))), int(std::floor(std::max(y0, -1.0f))),
                  int(std::ceil(std::min(x1, float(width) + 1))),
                  int(std::ceil(std::min(y1, float(height) + 1)))};
    b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, width), b.y1 = std::min(b.y1, height);
    if (clip.scissor) {
        b.x0 = std::max(b.x0, clip.x), b.y0 = std::max(b.y0, clip.y);
        b.x1 = std::min(b.x1, clip.x + clip.width), b.y1 = std::min(b.y1, clip.y + clip.height);
    }
    // A shape outside the target or the scissor can come out with x0 beyond x1. empty() covers
    // that; a plain x1 - x0 would be negative.
    return b;
}

void DrawList::clear() {
    vertices_.clear();
    runs_.clear();
    texture_ = 0;
    blend_ = true;
    clip_ = {};
}

void DrawList::addShape(DrawRun::Kind kind, const gfx::AffineTransform& m, const gfx::Rect& rect,
                        const gfx::Rect& uv, const uint8_t c[4]) {
    const float x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    // Texture coordinates as given: a negative height flips the rows.
    const float u0 = uv.origin.x, v0 = uv.origin.y, u1 = u0 + uv.size.width, v1 = v0 + uv.size.height;
    auto vertex = [&](float x, float y, float u, float v) {
        const gfx::Point p = m.apply(gfx::Point{x, y});
        return DrawVertex{p.x, p.y, u, v, c[0], c[1], c[2], c[3]};
    };
    const DrawVertex tl = vertex(x0, y0, u0, v0), tr = vertex(x1, y0, u1, v0), bl = vertex(x0, y1, u0, v1),
                     br = vertex(x1, y1, u1, v1);
    // Only the last run can be joined, which keeps the painting order and leaves each run's
    // vertices in one unbroken stretch. Stencil and mask shapes start a run of their own each
    // time.
    const bool joins = kind == DrawRun::Kind::Triangles && !runs_.empty() &&
                       runs_.back().kind == DrawRun::Kind::Triangles && runs_.back().texture == texture_ &&
                       runs_.back().blend == blend_ && runs_.back().clip == clip_;
    if (!joins) {
        DrawRun run;
        run.kind = kind;
        run.texture = kind == DrawRun::Kind::Triangles ? texture_ : 0;
        run.blend = blend_;
        run.clip = clip_;
        run.first = uint32_t(vertices_.size());
        runs_.push_back(run);
    }
    for (const DrawVertex& v : {tl, tr, bl, tr, br, bl}) vertices_.push_back(v);
    runs_.back().count += 6;
}

void DrawList::addQuad(const gfx::AffineTransform& toTarget, const gfx::Rect& rect, const gfx::Rect& uv,
                       const uint8_t premultiplied[4]) {
    addShape(DrawRun::Kind::Triangles, toTarget, rect, uv, premultiplied);
}

namespace {

// A quad's box in target pixels, cut to its run's scissor (empty when the
// cut leaves nothing).
struct PixelBox {
    float x0, y0, x1, y1;
    // Written as a negation so that a coordinate that is not a number makes the box empty too.
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    bool inside(const gfx::Rect& r) const {
        return x0 >= r.minX() && y0 >= r.minY() && x1 <= r.maxX() && y1 <= r.maxY();
    }
    gfx::Rect rect() const { return gfx::makeRect(x0, y0, x1 - x0, y1 - y0); }
    PixelBox cutTo(const DrawClip& clip) const {
        if (!clip.scissor) return *this;
        return PixelBox{std::max(x0, float(clip.x)), std::max(y0, float(clip.y)),
                        std::min(x1, float(clip.x + clip.width)), std::min(y1, float(clip.y + clip.height))};
    }
};

PixelBox quadBox(const DrawVertex* q, const DrawClip& clip) {
    // A quad's six vertices are tl, tr, bl, tr, br, bl.
    const PixelBox b{std::min({q[0].x, q[1].x, q[2].x, q[4].x}), std::min({q[0].y, q[1].y, q[2].y, q[4].y}),
                     std::max({q[0].x, q[1].x, q[2].x, q[4].x}), std::max({q[0].y, q[1].y, q[2].y, q[4].y})};
    return b.cutTo(clip);
}

// Even a slight turn fails this exact test. The box around a turned quad is larger than the quad,
// and as a cover it would hide pixels the quad does not paint.
bool axisAlignedQuad(const DrawVertex* q) {
    return q[0].y == q[1].y && q[2].y == q[4].y && q[0].x == q[2].x && q[1].x == q[4].x;
}

// Adds `box` to the opaque boxes, joined with one that shares a whole edge
// with it (the two parts of a scroll layer's ring) or holds it, so that a
// box under both is found hidden.
void addCover(std::vector<gfx::Rect>& covers, gfx::Rect box) {
    for (size_t i = 0; i < covers.size();) {
        const gfx::Rect& c = covers[i];
        // Boxes with the same left and right edges that touch or overlap form an exact rectangle:
        // rows 0 to 100 and 100 to 480 become 0 to 480. Others stay apart, as their joint bounding
        // box could claim pixels that neither covers.
        const bool sameColumn = c.minX() == box.minX() && c.maxX() == box.maxX() && c.minY() <= box.maxY() &&
                                box.minY() <= c.maxY();
        const bool sameRow = c.minY() == box.minY() && c.maxY() == box.maxY() && c.minX() <= box.maxX() &&
                             box.minX() <= c.maxX();
        if (!sameColumn && !sameRow) {
            ++i;
            continue;
        }
        const float x0 = std::min(c.minX(), box.minX()), y0 = std::min(c.minY(), box.minY());
        box = gfx::makeRect(x0, y0, std::max(c.maxX(), box.maxX()) - x0, std::max(c.maxY(), box.maxY()) - y0);
        covers.erase(covers.begin() + std::ptrdiff_t(i));
        i = 0;  // the grown box may now join one passed before
    }
    // The joined box goes last because collapseUnshown reads it back from there.
    covers.push_back(box);
}

}  // namespace

size_t DrawList::cullHidden() {
    return collapseUnshown({});
}

size_t DrawList::cullHiddenWithin(const std::vector<DrawClip>& boxes) {
    return boxes.empty() ? 0 : collapseUnshown(boxes);  // without boxes nothing is drawn
}

// The first pass goes through the quads front to back, once for each box, and marks those with a
// part that no single cover contains; the second collapses the unmarked ones. Vertices change only
// after the last box, since each box needs the true corners. A quad hidden only by several covers
// that could not be joined is kept.
size_t DrawList::collapseUnshown(const std::vector<DrawClip>& within) {
    std::vector<uint8_t>& shown = shownScratch_;
    // Fans can leave a quad's first vertex off a multiple of six, but quads share no vertices, so
    // first / 6 still differs for each: quads at 9 and 15 get entries 1 and 2.
    shown.assign(vertices_.size() / 6 + 1, 0);
    const DrawClip unbounded;
    const size_t boxCount = std::max<size_t>(within.size(), 1);
    for (size_t k = 0; k < boxCount; ++k) {
        const DrawClip& box = within.empty() ? unbounded : within[k];
        std::vector<gfx::Rect>& covers = coverScratch_;
        covers.clear();
        // Once the box is covered whole, nothing earlier shows in it.
        const PixelBox whole{float(box.x), float(box.y), float(box.x + box.width), float(box.y + box.height)};
        bool covered = false;
        for (auto run = runs_.rbegin(); run != runs_.rend() && !covered; ++run) {
            if (run->kind != DrawRun::Kind::Triangles) continue;
            for (uint32_t at = run->first + run->count; at >= run->first + 6 && !covered; at -= 6) {
                const DrawVertex* q = &vertices_[at - 6];
                const PixelBox part = quadBox(q, run->clip).cutTo(box);
                if (part.empty() || std::any_of(covers.begin(), covers.end(),
                                                [&](const gfx::Rect& cover) { return part.inside(cover); }))
                    continue;
                shown[(at - 6) / 6] = 1;
                const bool opaque = !run->blend || (run->texture == 0 && q[0].a == 255);
                // Under a stencil test perhaps only part of the quad lands, so it cannot serve as
                // a cover, though it can itself be hidden.
                if (!opaque || run->clip.stencil != 0 || !axisAlignedQuad(q)) continue;
                addCover(covers, part.rect());
                // Without a scissor, whole is just the point (0, 0), and a cover over that corner
                // would end the search too early; hence the check on box.scissor.
                covered = box.scissor && whole.inside(covers.back());
            }
        }
    }
    size_t collapsed = 0;
    for (const DrawRun& run : runs_) {
        if (run.kind != DrawRun::Kind::Triangles) continue;
        for (uint32_t at = run.first; at + 6 <= run.first + run.count; at += 6) {
            if (shown[at / 6]) continue;
            DrawVertex* q = &vertices_[at];
            if (std::all_of(q + 1, q + 6,
                            [&](const DrawVertex& v) { return v.x == q[0].x && v.y == q[0].y; }))
                continue;  // already collapsed
            // Moving the corners onto the first one leaves the vertex count and the runs' ranges
            // as they were, so nothing after this quad has to shift.
            for (int i = 1; i < 6; ++i) q[i].x = q[0].x, q[i].y = q[0].y;
            ++collapsed;
        }
    }
    return collapsed;
}

// The run is recorded before the depth goes up, so it tests the depth outside the shape.
// popStencil also records first and so tests the depth inside.
void DrawList::pushStencil(const gfx::AffineTransform& toTarget, const gfx::Rect& rect) {
    static const uint8_t none[4] = {0, 0, 0, 0};
    addShape(DrawRun::Kind::StencilPush, toTarget, rect, gfx::Rect{}, none);
    clip_.stencil += 1;
}

void DrawList::popStencil(const gfx::AffineTransform& toTarget, const gfx::Rect& rect) {
    static const uint8_t none[4] = {0, 0, 0, 0};
    addShape(DrawRun::Kind::StencilPop, toTarget, rect, gfx::Rect{}, none);
    clip_.stencil = std::max(0, clip_.stencil - 1);
}

// A polygon of 5 points gives the triangles 0-1-2, 0-2-3 and 0-3-4, so 9 vertices. Each polygon
// needs at least two points, as those are read before the loop. The run is added even when it has
// no vertices.
void DrawList::addFans(DrawRun::Kind kind, const gfx::AffineTransform& m, const gfx::PathPolygons& shape) {
    DrawRun run;
    run.kind = kind;
    run.blend = blend_;
    run.clip = clip_;
    run.first = uint32_t(vertices_.size());
    const auto vertex = [&](gfx::Point p) {
        const gfx::Point t = m.apply(p);
        return DrawVertex{t.x, t.y, 0, 0, 0, 0, 0, 0};
    };
    size_t at = 0;
    for (const uint32_t count : shape.counts) {
        const DrawVertex pivot = vertex(shape.points[at]);
        DrawVertex previous = vertex(shape.points[at + 1]);
        for (uint32_t i = 2; i < count; ++i) {
            const DrawVertex next = vertex(shape.points[at + i]);
            vertices_.push_back(pivot);
            vertices_.push_back(previous);
            vertices_.push_back(next);
            previous = next;
        }
        at += count;
    }
    run.count = uint32_t(vertices_.size()) - run.first;
    runs_.push_back(run);
}

// A convex polygon's fan stays inside it and can raise the depth directly; another shape's fan may
// spill outside, which the toggling cancels out. At depth 2 an inside pixel goes from 0x02 to
// 0x82, 0x83 and then 0x03. The clear comes last because the raise reads the bit and the next mask
// needs it unset. The depth goes up even if no pixel was raised, so drawing inside an empty shape
// lands nowhere.
void DrawList::pushMask(const gfx::AffineTransform& toTarget, const gfx::PathPolygons& shape) {
    static const uint8_t none[4] = {0, 0, 0, 0};
    if (shape.convex) {
        addFans(DrawRun::Kind::StencilPush, toTarget, shape);
    } else {
        addFans(DrawRun::Kind::MaskToggle, toTarget, shape);
        if (!shape.box.isNull()) {
            addShape(DrawRun::Kind::MaskRaise, toTarget, shape.box, gfx::Rect{}, none);
            addShape(DrawRun::Kind::MaskClear, toTarget, shape.box, gfx::Rect{}, none);
        }
    }
    clip_.stencil += 1;
}

// Tests the depth inside the mask: a pixel at 0x03 goes to 0x83, 0x82 and then 0x02. With another
// shape or transform than the push had, some pixels would stay raised.
void DrawList::popMask(const gfx::AffineTransform& toTarget, const gfx::PathPolygons& shape) {
    static const uint8_t none[4] = {0, 0, 0, 0};
    if (shape.convex) {
        addFans(DrawRun::Kind::StencilPop, toTarget, shape);
    } else {
        addFans(DrawRun::Kind::MaskToggle, toTarget, shape);
        if (!shape.box.isNull()) {
            addShape(DrawRun::Kind::MaskLower, toTarget, shape.box, gfx::Rect{}, none);
            addShape(DrawRun::Kind::MaskClear, toTarget, shape.box, gfx::Rect{}, none);
        }
    }
    clip_.stencil = std::max(0, clip_.stencil - 1);
}

}  // namespace ui
