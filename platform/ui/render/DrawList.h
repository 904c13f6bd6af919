#pragma once
// The compositor's frame as data: triangles in target pixels (y down, origin
// top left) with texture coordinates and premultiplied colours, and the runs
// that draw them, each with one texture, one clip and one blend setting.
//
// Quads are transformed on the CPU (the caller's affine transform maps the
// quad's points into target pixels). A quad whose state equals the last
// run's joins that run, so the renderer issues one draw per run. clear()
// keeps the capacity: a frame that adds what the last one added allocates
// nothing. The stencil entries bracket a clip whose shape is not an
// axis-aligned rectangle: push draws the shape (incrementing the stencil),
// draws inside test stencil == depth, pop draws the shape again
// (decrementing). A path mask does the same with the path's polygons: a
// convex one as a fan in one run; any other in three (a fan that flips the
// stencil's top bit, so the inside ends flipped an odd number of times —
// the even-odd rule; the box raised or lowered where the bit is set; the bit
// cleared), so depths stop at 127.
//
// Plain data, no GL: the renderer (GlRenderer.h) executes it. Not thread-safe.
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"

namespace ui {

struct DrawVertex {
    float x, y;          // target pixels
    float u, v;          // texture coordinates (0..1, or beyond for repeating textures)
    uint8_t r, g, b, a;  // premultiplied
};

// Where drawing may land: a scissor box in target pixels (none: the whole
// target) and a stencil depth (0: no stencil test).
struct DrawClip {
    bool scissor = false;
    int x = 0, y = 0, width = 0, height = 0;  // target pixels, y down
    int stencil = 0;
    friend bool operator==(const DrawClip&, const DrawClip&) = default;
};

struct DrawRun {
    enum class Kind : uint8_t {
        Triangles,
        StencilPush,  // depth + 1 where the stencil equals the clip's depth
        StencilPop,   // depth - 1 where it equals the clip's depth
        MaskToggle,   // flip the top bit where the low bits equal the clip's depth
        MaskRaise,    // depth + 1 where the top bit is set over the clip's depth
        MaskLower,    // depth - 1 likewise
        MaskClear,    // clear the top bit
    };
    Kind kind = Kind::Triangles;
    uint32_t texture = 0;  // 0: untextured
    bool blend = true;     // premultiplied source-over; false replaces
    DrawClip clip;
    uint32_t first = 0;  // vertices
    uint32_t count = 0;
};

class DrawList {
public:
    // Empties the list and sets the state back (no texture, blending, no
    // clip); the memory stays.
    void clear();

    void setTexture(uint32_t texture) { texture_ = texture; }
    void setBlend(bool blend) { blend_ = blend; }
    void setClip(const DrawClip& clip) { clip_ = clip; }
    const DrawClip& clip() const { return clip_; }

    // The rectangle `rect` (its own points) through `toTarget`, textured with
    // `uv` (u0, v0 at the rectangle's top left; size in texture units, a
    // negative one mirrors) and
    // tinted with the premultiplied colour.
    void addQuad(const gfx::AffineTransform& toTarget, const gfx::Rect& rect, const gfx::Rect& uv,
                 const uint8_t premultiplied[4]);
    // The shape `rect` through `toTarget` into the stencil, raising the
    // stencil depth by one inside it (the state's clip gives the depth tested
    // before: the clip's stencil value).
    void pushStencil(const gfx::AffineTransform& toTarget, const gfx::Rect& rect);
    void popStencil(const gfx::AffineTransform& toTarget, const gfx::Rect& rect);
    // The same with a path's polygons (in the space `toTarget` maps from).
    void pushMask(const gfx::AffineTransform& toTarget, const gfx::PathPolygons& shape);
    void popMask(const gfx::AffineTransform& toTarget, const gfx::PathPolygons& shape);
    static constexpr uint8_t kMaskBit = 0x80;

    // Collapses each quad that a later opaque quad hides whole, so the
    // rasteriser skips it: hidden when its box, cut to its scissor, lies
    // inside the box of a later opaque, axis-aligned quad drawn with no
    // stencil test, cut to that quad's scissor. Opaque: blending off, or
    // untextured with alpha 255 (source-over then replaces). A collapsed
    // quad stays in its run as zero-area triangles. Stencil and mask shapes
    // are never touched. Answers how many quads it collapsed.
    size_t cullHidden();
    // The same for a frame drawn only within `boxes` (scissor boxes, as the
    // renderer's renderWithin takes them): collapses each quad whose part
    // inside every box (its box cut to its scissor and to the box) is empty
    // or lies under later opaque quads cut alike, so a full-screen quad
    // under an opaque scroll layer costs nothing where only the layer is
    // redrawn. Opaque quads that meet along a whole edge count as their
    // union. The pixels inside the boxes stay the same; outside them the
    // list no longer draws the frame. Answers how many quads it collapsed.
    size_t cullHiddenWithin(const std::vector<DrawClip>& boxes);

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<DrawRun>& runs() const { return runs_; }
    size_t vertexCapacity() const { return vertices_.capacity(); }
    size_t runCapacity() const { return runs_.capacity(); }

private:
    // Each polygon of `shape` as a fan of triangles from its first point, in one run.
    void addFans(DrawRun::Kind kind, const gfx::AffineTransform& toTarget, const gfx::PathPolygons& shape);
    void addShape(DrawRun::Kind kind, const gfx::AffineTransform& toTarget, const gfx::Rect& rect,
                  const gfx::Rect& uv, const uint8_t rgba[4]);

    std::vector<DrawVertex> vertices_;
    std::vector<DrawRun> runs_;
    // Collapses each quad that no box of `within` shows (above); an empty
    // `within` stands for one box without bounds.
    size_t collapseUnshown(const std::vector<DrawClip>& within);
    std::vector<gfx::Rect> coverScratch_;  // the opaque boxes met so far, kept for the next call
    std::vector<uint8_t> shownScratch_;    // by quad (first vertex / 6): shown in some box
    uint32_t texture_ = 0;
    bool blend_ = true;
    DrawClip clip_;
};

// A box of whole target pixels, [x0, x1) × [y0, y1), y down.
struct PixelBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
    // True when some pixel lies in both.
    bool overlaps(const PixelBounds& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // The smallest box holding both (an empty one adds nothing).
    PixelBounds united(const PixelBounds& o) const;
};

// The pixels `count` vertices from `first` may touch on a `width` × `height`
// target: their bounding box rounded outward to whole pixels, cut to the
// target and to the clip's scissor box. Nothing they draw lands outside it. A
// zero-area shape counts the pixel it sits on unless it lies on a pixel
// edge; a vertex that is not finite makes it the whole target.
PixelBounds pixelBounds(const DrawVertex* first, uint32_t count, const DrawClip& clip, int width, int height);

// `inner` cut to `outer`'s scissor box (a box when either has one); the
// stencil depth is `inner`'s.
DrawClip clipWithin(const DrawClip& outer, const DrawClip& inner);

// Premultiplies a straight colour and an extra alpha into bytes.
void premultiply(float r, float g, float b, float a, uint8_t out[4]);

}  // namespace ui
