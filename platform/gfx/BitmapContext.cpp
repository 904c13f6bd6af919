// Sections: helpers · gradients · creation and the graphics state · rectangles and images · text · paths ·
//     rasterizing, filling and clipping · shadings and tiles · images and the context stack

#include "platform/gfx/BitmapContext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace gfx {

// --- helpers -------------------------------------------------------------------------------------

namespace {

// Each thread has its own stack, so the context that currentContext returns on one thread is
// unaffected by pushes on another. The references hold the pushed contexts alive until they are
// popped.
thread_local std::vector<core::Ref<BitmapContext>> tStack;

// Rounded division by 255 without a divide, for products of two bytes (0..65025). For 65025:
// adding 128 gives 65153, its high part 254 is added to make 65407, and the last shift yields 255.
// 127 gives 0 and 128 gives 1, so the halfway point rounds as expected.
inline int div255(int v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// std::lround for |v| < 2^23, inline: halves away from zero. The integer
// part and the fraction of such a float are exact, so this is the same
// answer without the library call (a blend rounds four times a pixel).
inline int roundHalfAway(float v) {
    const float a = std::fabs(v);
    int r = int(a);
    if (a - static_cast<float>(r) >= 0.5f) ++r;
    return v < 0 ? -r : r;
}

// A premultiplied colour at `coverage` (0..255) as source-over (or copy)
// terms for a 4-byte pixel: its channels rounded, and how much of the pixel
// under it stays. Worked out once, they serve a run of pixels of one colour.
struct SourceTerms {
    // The defaults describe a source that adds nothing and keeps the whole pixel, so a
    // default-made value can be overwritten later, as paintEverywhere does with its run.
    int rgb[3] = {0, 0, 0}, alpha = 0, keep = 255;
    SourceTerms() = default;
    SourceTerms(const float premul[4], int coverage, bool copy) {
        alpha = roundHalfAway(premul[3] * static_cast<float>(coverage));
        // Half-transparent red, premultiplied (0.5, 0, 0, 0.5), at coverage 255 gives red 128,
        // alpha 128 and keep 127. Over opaque white, over() then makes red 128 + 127 = 255 and
        // green 0 + 127 = 127. In copy mode keep is 0 whatever the coverage, so nothing of the old
        // pixel remains.
        keep = copy ? 0 : 255 - alpha;
        for (int i = 0; i < 3; ++i) rgb[i] = roundHalfAway(premul[i] * static_cast<float>(coverage));
    }
    // Onto the pixel; `opaque` pixels keep alpha 255 (NoneSkipLast).
    void over(uint8_t* p, bool opaque) const {
        // The cap matters when a channel is larger than its alpha, as with a colour component
        // above 1: without it the sum would wrap around in the byte and a bright pixel would turn
        // dark.
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::min(255, rgb[i] + div255(p[i] * keep)));
        p[3] = opaque ? 255 : uint8_t(std::min(255, alpha + div255(p[3] * keep)));
    }
};

// A row of glyph coverage over 4-byte pixels: `count` coverage bytes from
// column `x` of `line`, painted only in columns [from, to), the colour's
// premultiplied terms blended as blendPixelAt blends each pixel: the
// coverage weighted by the clip's row (`clipRow`, its column 0 at
// `clipX`; null for no clip) and the global alpha. The terms of each
// coverage are worked out when first met and kept while the colour and the
// blend stay (a page's words share them).
void blendCoverageRow(uint8_t* line, int x, const uint8_t* coverage, int count, int from, int to,
                      const uint8_t* clipRow, int clipX, float globalAlpha, const float premul[4], bool copy,
                      bool opaque) {
    // One slot for each coverage value, holding the terms of a single colour and blend mode. Long
    // runs of text in one colour then need the float rounding at most once per coverage level.
    struct Terms {
        float premul[4] = {-1, -1, -1, -1};
        bool copy = false;
        bool known[256] = {};
        SourceTerms at[256];
    };
    thread_local Terms terms;
    // The key is the exact bits of the colour plus the copy flag. Whether pixels are opaque is
    // left out because over() takes that at the time of blending, and clip and global alpha are
    // left out because they change the coverage before the lookup.
    if (std::memcmp(terms.premul, premul, sizeof terms.premul) != 0 || terms.copy != copy) {
        std::memcpy(terms.premul, premul, sizeof terms.premul);
        terms.copy = copy;
        std::memset(terms.known, 0, sizeof terms.known);
    }
    // Narrowing to the columns the coverage really has keeps coverage[px - x] in range. With x =
    // -3, count = 10 and from = 0, columns 0 to 6 are painted, starting at coverage byte 3.
    from = std::max(from, x);
    to = std::min(to, x + count);
    const bool weighted = clipRow || globalAlpha != 1;
    const float alpha = std::clamp(globalAlpha, 0.0f, 1.0f);
    for (int px = from; px < to; ++px) {
        int c = coverage[px - x];
        // Uncovered pixels have to be skipped rather than blended with zero terms: in copy mode
        // keep is 0, so blending them would erase what lies around the glyph.
        if (c == 0) continue;
        if (weighted) {  // as blendPixelAt weighs it
            // Coverage 200 under clip coverage 128 gives 25600 / 255, rounded to 100; a global
            // alpha of 0.5 then makes it 50. The clip is rounded before alpha is applied, and the
            // order must match blendPixelAt or text and other painting would differ by a level.
            c = roundHalfAway(static_cast<float>(div255(c * (clipRow ? clipRow[px - clipX] : 255))) * alpha);
            if (c == 0) continue;
        }
        if (!terms.known[c]) {
            terms.at[c] = SourceTerms(premul, c, copy);
            terms.known[c] = true;
        }
        terms.at[c].over(line + size_t(px) * 4, opaque);
    }
}

// The index `i` wrapped into [0, n): a pattern's texel column or row.
inline int wrapIndex(int i, int n) {
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. For n = 4, index -1 becomes -1, then 3, and stays 3; index 5 becomes 1.
    return ((i % n) + n) % n;
}

// A device pixel's centre.
inline Point pixelCentre(int x, int y) {
    return Point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

// Source-over of one straight RGBA texel onto a premultiplied 4-byte pixel,
// the texel weighted by `weight` (0..255: clip coverage times alpha), in
// integers rounded as the float blend rounds them. `opaque` pixels keep
// alpha 255 (NoneSkipLast).
inline void blendTexel(uint8_t* p, const uint8_t* s, int weight, bool opaque) {
    const int sa = s[3];
    if (sa == 0 || weight == 0) return;
    if (weight == 255) {
        if (sa == 255) {
            p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
            return;
        }
        // No cap is needed here: the colour part is at most sa and the part kept is at most 255 -
        // sa, so the sum stays within a byte.
        const int keep = 255 - sa;
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(div255(s[i] * sa) + div255(p[i] * keep));
        p[3] = opaque ? 255 : uint8_t(sa + div255(p[3] * keep));
        return;
    }
    const int a = div255(sa * weight), keep = 255 - a;
    // The colour is scaled by both weights in one division, so it is rounded once and not twice.
    // With s = 200, sa = 128 and weight = 128, scale is 16384 and 200 * 16384 / 65025 is 50.4,
    // which rounds to 50. The largest product, 255 * 65025, fits easily in an int.
    const int scale = sa * weight;  // the colour's premultiplied weight over 255²
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(std::min(255, (s[i] * scale + 65025 / 2) / 65025 + div255(p[i] * keep)));
    p[3] = opaque ? 255 : uint8_t(std::min(255, a + div255(p[3] * keep)));
}

// Device pixels whose centres fall in [lo, hi).
inline void pixelSpan(double lo, double hi, int limit, int* first, int* end) {
    *first = std::max(0, int(std::ceil(lo - 0.5)));
    *end = std::min(limit, int(std::ceil(hi - 0.5)));
}

// Scales, shifts and flips pass; a quarter turn does not, although it maps rectangles to
// rectangles, and takes the slower per-pixel route through the inverse.
bool isAxisAligned(const AffineTransform& t) {
    return t.b == 0 && t.c == 0;
}
// Callers test this before they invert a transform or divide by its scale. The products of two
// floats are exact in double, so only a truly zero difference, or one too small for a double,
// counts as singular.
bool isSingular(const AffineTransform& t) {
    return double(t.a) * t.d - double(t.b) * t.c == 0;
}

// Rendered glyphs of recent text, per thread; the entry keeps its font alive
// so a font address never stands for another font.
struct GlyphKey {
    const Font* font;
    uint16_t glyph;
    float m[4];
    uint8_t fx, fy;
    // The matrix is compared by its bits, in step with GlyphKeyHash, which also hashes the bits.
    // Comparing as floats would make 0 and -0 equal while their hashes differ, which breaks the
    // map's rule that equal keys hash alike.
    bool operator==(const GlyphKey& o) const {
        return font == o.font && glyph == o.glyph && std::memcmp(m, o.m, sizeof m) == 0 && fx == o.fx &&
               fy == o.fy;
    }
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<const void*>()(k.font) ^ (size_t(k.glyph) << 1) ^ (size_t(k.fx) << 20) ^
                   (size_t(k.fy) << 24);
        // Each matrix value is mixed in by its bit pattern after a multiplication, so the same
        // four values in another order generally hash differently.
        for (float v : k.m) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};
// The key holds a bare font pointer, so this reference must stay with the bitmap: if the font
// could be freed while its entry remained, a new font at the same address would be given the old
// font's glyphs.
struct GlyphEntry {
    core::Ref<Font> font;
    GlyphBitmap bitmap;
};
// Counts bitmaps, not bytes. One glyph at one size can take up to 16 entries, one for each pair of
// subpixel steps.
constexpr size_t kGlyphCacheLimit = 4096;
// Glyph origins snap to quarter pixels in each direction; showGlyphs computes steps 0 to 3 and
// cachedGlyph turns them into offsets of 0, 0.25, 0.5 and 0.75.
constexpr int kSubpixelSteps = 4;
thread_local std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> tGlyphs;

// The reference returned stays good while other glyphs are added, since an unordered_map does not
// move its elements. It ends when a later miss finds the cache full and clears it, so a caller
// must finish with one glyph before asking for the next.
const GlyphBitmap& cachedGlyph(Font* font, uint16_t glyph, const float m[4], int fx, int fy) {
    GlyphKey key{font, glyph, {m[0], m[1], m[2], m[3]}, uint8_t(fx), uint8_t(fy)};
    auto it = tGlyphs.find(key);
    if (it != tGlyphs.end()) return it->second.bitmap;
    // A full cache is dropped as a whole, which needs no record of use; the glyphs still in demand
    // are rendered again as they come up.
    if (tGlyphs.size() >= kGlyphCacheLimit) tGlyphs.clear();
    GlyphEntry entry{core::Ref<Font>(font),
                     font->renderGlyph(glyph, m, float(fx) / kSubpixelSteps, float(fy) / kSubpixelSteps)};
    return tGlyphs.emplace(key, std::move(entry)).first->second.bitmap;
}

// The FreeType instance for path rasterising and stroking, one per thread
// (an FT_Library is not to be shared between threads).
struct RasterLibrary {
    // Null when FreeType could not start; rasterize checks for that and draws nothing.
    FT_Library lib = nullptr;
    RasterLibrary() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~RasterLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};
FT_Library rasterLibrary() {
    // Built on a thread's first use and released when the thread ends, so the handle must not be
    // kept or passed to another thread.
    thread_local RasterLibrary holder;
    return holder.lib;
}

// FreeType's outline unit is 1/64 of a pixel: 1.5 becomes 96. The clamp to a million pixels keeps
// the result within 64,000,000, which fits even where FT_Pos has 32 bits.
FT_Pos to26dot6(float v) {
    return FT_Pos(std::lround(std::clamp(double(v), -1.0e6, 1.0e6) * 64.0));
}
FT_Vector toVector(Point p) {
    return FT_Vector{to26dot6(p.x), to26dot6(p.y)};
}

// A path as a FreeType outline (each subpath one contour, closed implicitly).
struct OutlineBuilder {
    // points and tags run in parallel, one tag for each point, and contours holds the index of the
    // last point of each contour. A triangle followed by a four-point shape gives contours {2, 6}.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    // Called at each Move and once at the end. The test against the last entry keeps a contour
    // from being recorded twice when no point was added since the previous call.
    void endContour() {
        if (!points.empty() && (contours.empty() || contours.back() != short(points.size() - 1)))
            contours.push_back(short(points.size() - 1));
    }
    void add(Point p, char tag) {
        points.push_back(toVector(p));
        tags.push_back(tag);
    }
    explicit OutlineBuilder(const Path& path) {
        for (const Path::Element& e : path.elements()) {
            switch (e.op) {
                case Path::Op::Move:
                    endContour();
                    add(e.p[0], FT_CURVE_TAG_ON);
                    break;
                case Path::Op::Line:
                    add(e.p[0], FT_CURVE_TAG_ON);
                    break;
                case Path::Op::Quad:
                    add(e.p[0], FT_CURVE_TAG_CONIC);
                    add(e.p[1], FT_CURVE_TAG_ON);
                    break;
                case Path::Op::Cubic:
                    add(e.p[0], FT_CURVE_TAG_CUBIC);
                    add(e.p[1], FT_CURVE_TAG_CUBIC);
                    add(e.p[2], FT_CURVE_TAG_ON);
                    break;
                // Nothing to add, because FreeType joins the last point of a contour back to its
                // first.
                case Path::Op::Close:
                    break;
            }
        }
        endContour();
    }
    // FT_Outline counts points and contours in shorts, so this must hold before outline() narrows
    // the sizes; 32000 stays below the limit of 32767.
    bool fits() const { return points.size() < 32000 && contours.size() < 32000; }
    // The outline borrows the vectors' storage. The builder has to outlive it and take no more
    // points meanwhile, and the outline must not be given to FT_Outline_Done, which is for those
    // FreeType allocated.
    FT_Outline outline(FillRule rule) {
        FT_Outline o{};
        o.n_points = short(points.size());
        o.n_contours = short(contours.size());
        o.points = points.data();
        o.tags = tags.data();
        o.contours = contours.data();
        o.flags = rule == FillRule::EvenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
        return o;
    }
};

// Whether elements [first, end) of a subpath starting at `start` reach a
// point other than the start in FreeType's units.
bool leavesStart(const std::vector<Path::Element>& els, size_t first, size_t end, FT_Vector start) {
    for (size_t k = first; k < end; ++k) {
        // Only the points the operation uses are looked at: three for a cubic, two for a quad, one
        // for a line. Control points count too, so a curve that returns to its start still has a
        // direction.
        const int points = els[k].op == Path::Op::Cubic ? 3 : els[k].op == Path::Op::Quad ? 2 : 1;
        for (int n = 0; n < points && els[k].op != Path::Op::Close; ++n) {
            // Compared after rounding to 1/64 pixel, since that is what the stroker sees. A line
            // of 0.001 pixel usually rounds onto its start and must count as not leaving it,
            // though its floats differ.
            const FT_Vector v = toVector(els[k].p[n]);
            if (v.x != start.x || v.y != start.y) return true;
        }
    }
    return false;
}

// Feeds every subpath of a device path to a stroker; open unless closed.
// A subpath that never leaves its start is left out: it has no direction to
// stroke along, and FreeType's stroker writes out of bounds when an open
// one ends.
void strokeSubpaths(FT_Stroker stroker, const Path& path) {
    const auto& els = path.elements();
    for (size_t i = 0; i < els.size();) {
        // Elements ahead of the first Move have no start point to stroke from, so they are passed
        // over.
        if (els[i].op != Path::Op::Move) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        bool closed = false;
        while (end < els.size() && els[end].op != Path::Op::Move) {
            // The whole subpath is scanned before stroking starts, because FT_Stroker_BeginSubPath
            // must be told at once whether it is open (ends get caps) or closed (ends are joined).
            if (els[end].op == Path::Op::Close) closed = true;
            ++end;
        }
        FT_Vector start = toVector(els[i].p[0]);
        if (end - i > 1 && leavesStart(els, i + 1, end, start)) {
            if (FT_Stroker_BeginSubPath(stroker, &start, !closed) == 0) {
                for (size_t k = i + 1; k < end; ++k) {
                    const Path::Element& e = els[k];
                    // All three points are converted whatever the operation; the switch then
                    // passes on only those that belong to it.
                    FT_Vector a = toVector(e.p[0]), b = toVector(e.p[1]), c = toVector(e.p[2]);
                    switch (e.op) {
                        case Path::Op::Line:
                            FT_Stroker_LineTo(stroker, &a);
                            break;
                        case Path::Op::Quad:
                            FT_Stroker_ConicTo(stroker, &a, &b);
                            break;
                        case Path::Op::Cubic:
                            FT_Stroker_CubicTo(stroker, &a, &b, &c);
                            break;
                        default:
                            break;
                    }
                }
                // Ended only when the beginning succeeded. For an open subpath this is the step
                // that adds the caps and completes the outline.
                FT_Stroker_EndSubPath(stroker);
            }
        }
        i = end;
    }
}

// Bridges FreeType's C callback to a C++ callable. The type here must be exactly that of the
// object rasterize stores in params.user, since the void pointer is cast back without a check.
template <typename SpanFn>
void spanTrampoline(int y, int count, const FT_Span* spans, void* user) {
    auto& fn = *static_cast<SpanFn*>(user);
    for (int i = 0; i < count; ++i) fn(y, int(spans[i].x), int(spans[i].len), int(spans[i].coverage));
}

// One image texel, premultiplied (0..1); a mask gives the fill colour
// through its coverage.
void texelPremultiplied(const Image* image, int x, int y, const Color& fill, float out[4]) {
    // Texels are stored with straight alpha, so colours are multiplied here. For a mask only the
    // fourth byte is read: at 128, a fill with alpha 0.5 gives an alpha of about 0.25.
    const uint8_t* s = image->pixel(x, y);
    const float a = s[3] / 255.0f;
    if (image->colorSpace() == ColorSpace::None) {
        out[0] = fill.r * fill.a * a, out[1] = fill.g * fill.a * a, out[2] = fill.b * fill.a * a;
        out[3] = fill.a * a;
        return;
    }
    out[0] = s[0] / 255.0f * a, out[1] = s[1] / 255.0f * a, out[2] = s[2] / 255.0f * a, out[3] = a;
}

// The image's colour at (u, v) in texel units (0..width, 0..height, rows
// top first), premultiplied: the nearest texel, or the four nearest texel
// centres blended. Outside the image coordinates clamp to the edge, or wrap
// around for patterns.
void sampleImage(const Image* image, double u, double v, bool bilinear, bool wrap, const Color& fill,
                 float out[4]) {
    const int w = image->width(), h = image->height();
    auto fit = [wrap](int i, int n) { return wrap ? wrapIndex(i, n) : std::clamp(i, 0, n - 1); };
    if (!bilinear) {
        texelPremultiplied(image, fit(int(std::floor(u)), w), fit(int(std::floor(v)), h), fill, out);
        return;
    }
    // Texel centres lie at half units, so the shift makes whole numbers fall on centres. For u =
    // 2.25, fu is 1.75: texel 1 gets a quarter of the weight and texel 2 three quarters. For u =
    // 0.25 the left neighbour is -1, which fit() turns into column 0, or into the last column when
    // wrapping.
    const double fu = u - 0.5, fv = v - 0.5;
    const double x0 = std::floor(fu), y0 = std::floor(fv);
    const float tx = float(fu - x0), ty = float(fv - y0);
    const int ix = int(x0), iy = int(y0);
    float c00[4], c10[4], c01[4], c11[4];
    texelPremultiplied(image, fit(ix, w), fit(iy, h), fill, c00);
    texelPremultiplied(image, fit(ix + 1, w), fit(iy, h), fill, c10);
    texelPremultiplied(image, fit(ix, w), fit(iy + 1, h), fill, c01);
    texelPremultiplied(image, fit(ix + 1, w), fit(iy + 1, h), fill, c11);
    // The blend works on premultiplied values, so a fully transparent neighbour adds no colour of
    // its own and leaves no fringe along the edges of a cut-out.
    for (int k = 0; k < 4; ++k) {
        const float top = c00[k] + (c10[k] - c00[k]) * tx, bottom = c01[k] + (c11[k] - c01[k]) * tx;
        out[k] = top + (bottom - top) * ty;
    }
}

}  // namespace

// --- gradients -----------------------------------------------------------------------------------

void Gradient::premultipliedAt(float t, float out[4]) const {
    if (stops.empty()) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    auto premul = [](const Color& c, float o[4]) {
        o[0] = c.r * c.a, o[1] = c.g * c.a, o[2] = c.b * c.a, o[3] = c.a;
    };
    // Written as a negated comparison so that a t that is not a number also takes the first colour
    // and never reaches the search below.
    if (!(t > stops.front().location)) return premul(stops.front().color, out);
    if (t >= stops.back().location) return premul(stops.back().color, out);
    // The last stop lies above t here, so the search ends within the list, with a before t and b
    // at or after it. With stops at 0, 0.5, 0.5 and 1, t = 0.5 gives the first colour at 0.5 and
    // any t just above starts from the second: a hard edge.
    size_t i = 1;
    while (i < stops.size() && stops[i].location < t) ++i;
    const Stop& a = stops[i - 1];
    const Stop& b = stops[i];
    const float span = b.location - a.location;
    const float f = span > 0 ? (t - a.location) / span : 1;
    float pa[4], pb[4];
    premul(a.color, pa);
    premul(b.color, pb);
    // Mixing premultiplied values lets a fade to transparent keep its hue and not drift towards
    // the colour stored in the transparent stop.
    for (int k = 0; k < 4; ++k) out[k] = pa[k] + (pb[k] - pa[k]) * f;
}

// --- creation and the graphics state -------------------------------------------------------------

core::Ref<BitmapContext> BitmapContext::create(void* data, int width, int height, int bitsPerComponent,
                                               int bytesPerRow, ColorSpace space, AlphaInfo alpha) {
    // Stays 0 for a combination that is not supported, and the check below then refuses it. Three
    // layouts pass: four-byte RGB, one-byte coverage and one-byte grey without alpha.
    int bpp = 0;
    if (bitsPerComponent == 8) {
        if (space == ColorSpace::RGB &&
            (alpha == AlphaInfo::PremultipliedLast || alpha == AlphaInfo::NoneSkipLast))
            bpp = 4;
        else if ((space == ColorSpace::None && alpha == AlphaInfo::Only) ||
                 (space == ColorSpace::Gray && alpha == AlphaInfo::None))
            bpp = 1;
    }
    // The size limits are tested ahead of the row length, so width * bpp is worked out only for a
    // bounded width. Rows may be longer than the pixels need; the rest is padding, and code that
    // walks the rows must step by bytesPerRow.
    if (bpp == 0 || width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension ||
        bytesPerRow < width * bpp) {
        core::log("BitmapContext: unsupported layout (%ix%i, %i bits, %i bytes per row, space %i, alpha %i)",
                  width, height, bitsPerComponent, bytesPerRow, int(space), int(alpha));
        return nullptr;
    }
    core::Ref<BitmapContext> c(new BitmapContext);
    c->width_ = width;
    c->height_ = height;
    c->bytesPerRow_ = bytesPerRow;
    c->bpp_ = bpp;
    c->space_ = space;
    c->alpha_ = alpha;
    // Memory passed in is neither copied, cleared nor freed by the context: it must hold
    // bytesPerRow * height bytes and outlast it. Without it the context makes its own zeroed
    // store, and data_ points into own_, which must therefore not be resized.
    if (data) {
        c->data_ = static_cast<uint8_t*>(data);
    } else {
        c->own_.assign(size_t(bytesPerRow) * height, 0);
        c->data_ = c->own_.data();
    }
    return c;
}

void BitmapContext::saveGState() {
    // Saves the transform, clip, colours, font and the other settings in state_. The path being
    // built lives in path_, outside the state, so saving and restoring leave it alone.
    saved_.push_back(state_);
}

void BitmapContext::restoreGState() {
    CORE_ASSERT(!saved_.empty(), "BitmapContext: restoreGState without saveGState");
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void BitmapContext::translateCTM(float tx, float ty) {
    state_.ctm = state_.ctm.translated(tx, ty);
}
void BitmapContext::scaleCTM(float sx, float sy) {
    state_.ctm = state_.ctm.scaled(sx, sy);
}
void BitmapContext::rotateCTM(float angle) {
    state_.ctm = state_.ctm.rotated(angle);
}
void BitmapContext::concatCTM(const AffineTransform& t) {
    // The new transform goes first, ahead of what is already in force, so coordinates given
    // afterwards pass through t and then through the earlier transform.
    state_.ctm = concat(t, state_.ctm);
}

AffineTransform BitmapContext::deviceTransform() const {
    // User space has y growing upwards while rows in memory run from the top, so the flip turns y
    // into height - y. In a context 100 high with an identity transform, user y = 10 lands on
    // device y = 90.
    return concat(state_.ctm, AffineTransform{1, 0, 0, -1, 0, float(height_)});
}

// --- rectangles and images -----------------------------------------------------------------------

void BitmapContext::blendPixel(uint8_t* p, const float premul[4], int coverage) const {
    // The column and row are needed only to look up the clip, so they are recovered from the
    // address just when a clip or alpha is set. With 4096 bytes per row and 4 per pixel, offset
    // 4108 is row 1, column 3. p must therefore point at a pixel inside data_.
    if (state_.clip || state_.alpha != 1) {
        const size_t offset = size_t(p - data_);
        blendPixelAt(p, int(offset % size_t(bytesPerRow_)) / bpp_, int(offset / size_t(bytesPerRow_)), premul,
                     coverage);
        return;
    }
    blendPixelAt(p, 0, 0, premul, coverage);
}

void BitmapContext::blendPixelAt(uint8_t* p, int x, int y, const float premul[4], int coverage) const {
    if (state_.clip || state_.alpha != 1) {  // the clip and the global alpha, for every painter
        coverage = roundHalfAway(static_cast<float>(div255(coverage * clipAt(x, y))) *
                                 std::clamp(state_.alpha, 0.0f, 1.0f));
        // Stopping at zero also protects copy mode, where blending with no coverage would wipe the
        // pixels outside the clip.
        if (coverage == 0) return;
    }
    const bool copy = state_.blend == BlendMode::Copy;
    if (bpp_ == 4) {
        SourceTerms(premul, coverage, copy).over(p, alpha_ == AlphaInfo::NoneSkipLast);
        return;
    }
    // From here on the store has one byte per pixel: a grey level or a bare coverage value.
    const int sa = roundHalfAway(premul[3] * static_cast<float>(coverage));
    const int keep = copy ? 0 : 255 - sa;
    if (space_ == ColorSpace::Gray) {
        // The three weights add up to 1, so opaque white at full coverage gives 255. The colour is
        // already premultiplied, which means the brightness carries its alpha and can be added to
        // what is kept of the old level.
        const int lum = roundHalfAway((premul[0] * 0.299f + premul[1] * 0.587f + premul[2] * 0.114f) *
                                      static_cast<float>(coverage));
        p[0] = uint8_t(std::min(255, lum + div255(p[0] * keep)));
    } else {
        p[0] = uint8_t(std::min(255, sa + div255(p[0] * keep)));
    }
}

void BitmapContext::paintRect(const Rect& rect, bool clear) {
    const Rect r = rect.standardized();
    if (r.isNull() || r.isEmpty()) return;
    const AffineTransform m = deviceTransform();
    const float premul[4] = {state_.fill.r * state_.fill.a, state_.fill.g * state_.fill.a,
                             state_.fill.b * state_.fill.a, state_.fill.a};
    auto paint = [&](uint8_t* p) {
        if (clear)
            std::memset(p, 0, bpp_);
        else
            blendPixel(p, premul, 255);
    };
    if (isAxisAligned(m)) {
        const Rect d = m.apply(r);
        int x0, x1, y0, y1;
        // A pixel belongs to the rectangle when its centre does, the left and top edges included
        // and the right and bottom ones not. Edges at 1.2 and 3.6 give columns 1 to 3, whose
        // centres are 1.5, 2.5 and 3.5. Two rectangles that share an edge thus neither overlap nor
        // leave a gap.
        pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
        pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
        // Without a clip or a global alpha every pixel of an RGBA store takes
        // the same terms: worked out once (an opaque source, once for all).
        const bool plain = !clear && bpp_ == 4 && !state_.clip && state_.alpha == 1;
        const SourceTerms terms(premul, 255, state_.blend == BlendMode::Copy);
        const bool skipAlpha = alpha_ == AlphaInfo::NoneSkipLast;
        uint8_t solid[4] = {0, 0, 0, 0};
        terms.over(solid, skipAlpha);  // what every pixel becomes when nothing shows through
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = data_ + size_t(y) * bytesPerRow_;
            if (clear) {
                // The test is needed because pixelSpan can return an end below the start: edges at
                // -10 and -5 give 0 and -5. Converted to size_t, that difference would become an
                // enormous length.
                if (x1 > x0) std::memset(row + size_t(x0) * bpp_, 0, size_t(x1 - x0) * bpp_);
                continue;
            }
            // Nothing of the old pixels shows through, so the finished pixel is simply stored,
            // without reading the destination.
            if (plain && terms.keep == 0) {
                for (int x = x0; x < x1; ++x) std::memcpy(row + size_t(x) * 4, solid, 4);
            } else if (plain) {
                for (int x = x0; x < x1; ++x) terms.over(row + size_t(x) * 4, skipAlpha);
            } else {
                for (int x = x0; x < x1; ++x) paint(row + size_t(x) * bpp_);
            }
        }
        return;
    }
    if (isSingular(m)) return;  // nothing visible
    // For a turned or skewed rectangle the loop covers the bounding box of its device shape and
    // maps each pixel centre back to user space, where the inside test is a plain comparison of
    // edges.
    const AffineTransform inv = m.inverted();
    const Rect d = m.apply(r);
    int x0, x1, y0, y1;
    pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
    pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Point u = inv.apply(pixelCentre(x, y));
            if (u.x >= r.minX() && u.x < r.maxX() && u.y >= r.minY() && u.y < r.maxY())
                paint(data_ + size_t(y) * bytesPerRow_ + size_t(x) * bpp_);
        }
}

// Serves only four-byte stores, normal blending and images with colour, as drawImage checks before
// calling. columns[0] belongs to device column x0, and a -1 there, or from imageRow, marks a place
// outside the image that is left unpainted.
template <typename RowFn>
void BitmapContext::blendImageRows(const Image& image, const int* columns, int x0, int x1, int y0, int y1,
                                   RowFn&& imageRow) {
    // Each pixel's weight: its clip coverage times the global alpha, rounded
    // as blendPixel rounds it; one entry per coverage byte.
    const float alpha = std::clamp(state_.alpha, 0.0f, 1.0f);
    uint8_t weightOf[256];
    // At alpha 0.5, coverage 128 gets weight 64 and 255 gets 128. The table replaces a float
    // multiplication for each pixel with a lookup.
    for (int c = 0; c < 256; ++c) weightOf[c] = uint8_t(std::lround(static_cast<float>(c) * alpha));
    const ClipMask* clip = state_.clip.get();
    const bool skip = alpha_ == AlphaInfo::NoneSkipLast;
    for (int y = y0; y < y1; ++y) {
        int from = x0, to = x1;
        const uint8_t* coverage = nullptr;  // the clip's row, from column clipX
        int clipX = 0;
        if (clip) {  // nothing outside the clip's box is painted
            if (y < clip->y || y >= clip->y + clip->height) continue;
            // The painted range shrinks to the clip's box, while columns is still indexed from x0
            // and the clip's row from clipX; the two offsets must not be mixed.
            from = std::max(x0, clip->x);
            to = std::min(x1, clip->x + clip->width);
            coverage = clip->coverage.data() + size_t(y - clip->y) * size_t(clip->width);
            clipX = clip->x;
        }
        const int iy = from < to ? imageRow(y) : -1;
        if (iy < 0) continue;
        uint8_t* line = data_ + size_t(y) * bytesPerRow_;
        for (int x = from; x < to; ++x) {
            const int ix = columns[x - x0];
            if (ix < 0) continue;
            blendTexel(line + size_t(x) * 4, image.pixel(ix, iy),
                       weightOf[coverage ? coverage[x - clipX] : 255], skip);
        }
    }
}

void BitmapContext::clearRect(const Rect& r) {
    paintRect(r, true);
}
void BitmapContext::fillRect(const Rect& r) {
    paintRect(r, false);
}

void BitmapContext::drawImage(const Rect& rect, const Image* image) {
    if (!image) return;
    const Rect r = rect.standardized();
    if (r.isNull() || r.isEmpty()) return;
    const AffineTransform m = deviceTransform();
    // Has to come before the inversion and before the divisions by the transform's scale further
    // down.
    if (isSingular(m)) return;
    const AffineTransform inv = m.inverted();
    const int iw = image->width(), ih = image->height();
    // An image without a colour space is a stencil: its alpha decides where the current fill
    // colour goes and its colour bytes are not used.
    const bool mask = image->colorSpace() == ColorSpace::None;
    const Color& fill = state_.fill;
    const Rect d = m.apply(r);
    int x0, x1, y0, y1;
    pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
    pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
    // Beyond saving work, this guards the table of columns below, whose size x1 - x0 must not be
    // negative when converted to size_t.
    if (x0 >= x1 || y0 >= y1) return;
    if (state_.interpolation == InterpolationQuality::Bilinear) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Point u = inv.apply(pixelCentre(x, y));
                // For a turned image the bounding box has corners outside the rectangle.
                // sampleImage would clamp there and smear the edge texels into them, so those
                // centres are skipped.
                if (!(u.x >= r.minX() && u.x < r.maxX() && u.y >= r.minY() && u.y < r.maxY())) continue;
                float premul[4];
                // Image rows start at the top while user y grows upwards, so the vertical position
                // is measured down from the rectangle's upper edge: a point at maxY falls on row
                // 0.
                sampleImage(image, (double(u.x) - r.minX()) / r.width() * iw,
                            (double(r.maxY()) - u.y) / r.height() * ih, true, false, fill, premul);
                // A fully transparent sample changes nothing in normal blending, but in copy mode
                // it must still be written, since it replaces the pixel with transparency.
                if (premul[3] > 0 || state_.blend == BlendMode::Copy)
                    blendPixel(data_ + size_t(y) * bytesPerRow_ + size_t(x) * bpp_, premul, 255);
            }
        return;
    }
    const bool plain = !state_.clip && state_.alpha == 1;  // no clip or alpha: the integer paths apply

    auto put = [&](uint8_t* p, const uint8_t* s) {
        float premul[4];
        if (mask) {
            const float cov = s[3] / 255.0f;
            premul[0] = fill.r * fill.a * cov;
            premul[1] = fill.g * fill.a * cov;
            premul[2] = fill.b * fill.a * cov;
            premul[3] = fill.a * cov;
        } else {
            const float a = s[3] / 255.0f;
            if (s[3] == 0 && state_.blend == BlendMode::Normal) return;
            // An opaque texel gives the same result in normal and copy mode, so the blend mode
            // need not be tested here.
            if (plain && s[3] == 255 && bpp_ == 4) {  // opaque: a plain copy
                p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
                return;
            }
            if (plain && bpp_ == 4 && state_.blend == BlendMode::Normal) {  // source-over in integers
                const int sa = s[3], keep = 255 - sa;
                for (int i = 0; i < 3; ++i) p[i] = uint8_t(div255(s[i] * sa) + div255(p[i] * keep));
                p[3] = alpha_ == AlphaInfo::NoneSkipLast ? 255 : uint8_t(sa + div255(p[3] * keep));
                return;
            }
            premul[0] = s[0] / 255.0f * a;
            premul[1] = s[1] / 255.0f * a;
            premul[2] = s[2] / 255.0f * a;
            premul[3] = a;
        }
        blendPixel(p, premul, 255);
    };
    // Image column and row for a device pixel centre, or -1 outside.
    auto column = [&](double ux) {
        double u = (ux - r.minX()) / r.width() * iw;
        // The sign is tested before the conversion because int() cuts towards zero: a position of
        // -0.5 would otherwise count as column 0 and widen the image by a strip.
        return u >= 0 && u < iw ? int(u) : -1;
    };
    auto row = [&](double uy) {
        double v = (r.maxY() - uy) / r.height() * ih;
        return v >= 0 && v < ih ? int(v) : -1;
    };
    if (isAxisAligned(m)) {
        std::vector<int> cols(size_t(x1 - x0));
        // Without a turn the image column depends on the device column alone, so it is worked out
        // once per column. For a 4-texel image in a rectangle from 0 to 8, user x = 5.5 gives
        // 2.75, hence column 2.
        for (int x = x0; x < x1; ++x) cols[size_t(x - x0)] = column((x + 0.5 - m.tx) / m.a);
        if (!mask && bpp_ == 4 && state_.blend == BlendMode::Normal) {
            blendImageRows(*image, cols.data(), x0, x1, y0, y1,
                           [&](int y) { return row((y + 0.5 - m.ty) / m.d); });
            return;
        }
        // The cases blendImageRows does not take end up here: masks, one-byte stores and blend
        // modes other than normal.
        for (int y = y0; y < y1; ++y) {
            const int iy = row((y + 0.5 - m.ty) / m.d);
            if (iy < 0) continue;
            uint8_t* line = data_ + size_t(y) * bytesPerRow_;
            for (int x = x0; x < x1; ++x) {
                const int ix = cols[size_t(x - x0)];
                if (ix >= 0) put(line + size_t(x) * bpp_, image->pixel(ix, iy));
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Point u = inv.apply(pixelCentre(x, y));
            const int ix = column(u.x), iy = row(u.y);
            if (ix >= 0 && iy >= 0)
                put(data_ + size_t(y) * bytesPerRow_ + size_t(x) * bpp_, image->pixel(ix, iy));
        }
}

// --- text ----------------------------------------------------------------------------------------

void BitmapContext::showGlyphsAtPoint(float x, float y, const uint16_t* glyphs, size_t count) {
    Font* font = state_.font.get();
    if (!font || count == 0) return;
    std::vector<int> advances(count);
    font->glyphAdvances(glyphs, count, advances.data());
    // Turns the font's own units into user space. At size 16 with 2048 units per em, an advance of
    // 1024 moves the pen by 8.
    const float unit = state_.fontSize / float(font->unitsPerEm());
    std::vector<Point> positions(count);
    const AffineTransform& t = state_.textMatrix;
    float pen = 0;
    for (size_t i = 0; i < count; ++i) {
        // The pen moves along the baseline direction set by the text matrix, so text that is
        // turned or stretched advances along its own line. The positions are still in user space;
        // showGlyphs applies the device transform.
        positions[i] = Point{x + t.a * pen, y + t.b * pen};
        pen += static_cast<float>(advances[i]) * unit;
    }
    showGlyphsAtPositions(glyphs, positions.data(), count);
}

void BitmapContext::showGlyphsAtPositions(const uint16_t* glyphs, const Point* positions, size_t count) {
    Font* font = state_.font.get();
    if (!font) return;
    // Both forms of showGlyphsAtPositions share showGlyphs and differ only in where the font comes
    // from: here the current one for all glyphs, below one carried by each glyph.
    showGlyphs([&](size_t i) { return FaceGlyph{font, glyphs[i]}; }, positions, count);
}

void BitmapContext::showGlyphsAtPositions(const FaceGlyph* glyphs, const Point* positions, size_t count) {
    showGlyphs([&](size_t i) { return glyphs[i]; }, positions, count);
}

template <class GlyphAt>
void BitmapContext::showGlyphs(const GlyphAt& glyphAt, const Point* positions, size_t count) {
    // The negated test also refuses a size that is not a number.
    if (state_.textMode == TextDrawingMode::Invisible || !(state_.fontSize > 0)) return;
    const AffineTransform device = deviceTransform();
    const AffineTransform& t = state_.textMatrix;
    AffineTransform text{
        t.a * state_.fontSize, t.b * state_.fontSize, t.c * state_.fontSize, t.d * state_.fontSize, 0, 0};
    // Only the linear part of both transforms goes into the glyph matrix. Position is handled
    // separately for each glyph, which lets the same rendered bitmap serve wherever that glyph
    // appears.
    AffineTransform linear = concat(text, AffineTransform{device.a, device.b, device.c, device.d, 0, 0});
    // The two middle values change places, because renderGlyph takes the matrix in another order
    // than the transform's fields.
    const float matrix[4] = {linear.a, linear.c, linear.b, linear.d};
    const Color& fill = state_.fill;
    const float premul[4] = {fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    for (size_t i = 0; i < count; ++i) {
        const FaceGlyph glyph = glyphAt(i);
        if (!glyph.font) continue;
        const Point o = device.apply(positions[i]);
        // Infinite, undefined or far-off origins are dropped before they are converted to int; the
        // limit of 1e7 also leaves ample room for adding the bitmap's offsets.
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || std::fabs(o.x) > 1e7f || std::fabs(o.y) > 1e7f)
            continue;
        const double fx = std::floor(o.x), fy = std::floor(o.y);
        // The origin splits into a whole pixel and the nearest quarter. 10.3 gives pixel 10 and
        // step 1; 10.9 gives step 4, which is not a valid step, so the lines below turn it into
        // step 0 of pixel 11.
        int sx = int(std::lround((o.x - fx) * kSubpixelSteps)),
            sy = int(std::lround((o.y - fy) * kSubpixelSteps));
        int px = int(fx), py = int(fy);
        if (sx == kSubpixelSteps) sx = 0, ++px;
        if (sy == kSubpixelSteps) sy = 0, ++py;
        // Held only for this pass of the loop: the next lookup may empty the cache and end the
        // reference.
        const GlyphBitmap& g = cachedGlyph(glyph.font, glyph.glyph, matrix, sx, sy);
        for (int gy = 0; gy < g.height; ++gy) {
            const int y = py + g.top + gy;
            if (y < 0 || y >= height_) continue;
            const uint8_t* cov = g.coverage.data() + size_t(gy) * g.width;
            if (bpp_ == 4) {
                uint8_t* line = data_ + size_t(y) * bytesPerRow_;
                const ClipMask* clip = state_.clip.get();
                const uint8_t* clipRow = nullptr;
                int clipFrom = 0, clipTo = width_;
                if (clip) {  // nothing outside the clip's box is painted
                    if (y < clip->y || y >= clip->y + clip->height) continue;
                    clipFrom = clip->x;
                    clipTo = clip->x + clip->width;
                    clipRow = clip->coverage.data() + size_t(y - clip->y) * size_t(clip->width);
                }
                // clipFrom is passed unclamped a second time as the column where the clip's row
                // begins, while the paint limits are clamped to the surface. Passing the clamped
                // value there would misalign the clip whenever its box began left of column 0.
                blendCoverageRow(line, px + g.left, cov, g.width, std::max(0, clipFrom),
                                 std::min(width_, clipTo), clipRow, clipFrom, state_.alpha, premul,
                                 state_.blend == BlendMode::Copy, alpha_ == AlphaInfo::NoneSkipLast);
                continue;
            }
            uint8_t* line = data_ + size_t(y) * bytesPerRow_;
            for (int gx = 0; gx < g.width; ++gx) {
                const int x = px + g.left + gx;
                if (x < 0 || x >= width_ || cov[gx] == 0) continue;
                blendPixel(line + size_t(x) * bpp_, premul, cov[gx]);
            }
        }
    }
}

// --- paths ---------------------------------------------------------------------------------------

Point BitmapContext::toDevice(float x, float y) const {
    return deviceTransform().apply(Point{x, y});
}

void BitmapContext::moveToPoint(float x, float y) {
    // Points enter path_ already in device space, so later changes of the transform leave the
    // earlier part of a path where it was.
    path_.moveTo(toDevice(x, y));
}
void BitmapContext::addLineToPoint(float x, float y) {
    path_.lineTo(toDevice(x, y));
}
void BitmapContext::addQuadCurveToPoint(float cx, float cy, float x, float y) {
    path_.quadTo(toDevice(cx, cy), toDevice(x, y));
}
void BitmapContext::addCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    path_.curveTo(toDevice(c1x, c1y), toDevice(c2x, c2y), toDevice(x, y));
}
void BitmapContext::addArcToPoint(float x1, float y1, float x2, float y2, float radius) {
    Point device;
    const AffineTransform m = deviceTransform();
    // Without a current point there is no incoming line to round, and with a singular transform
    // the point cannot be mapped back, so the path simply starts at the corner.
    if (!path_.currentPoint(&device) || isSingular(m)) {
        moveToPoint(x1, y1);
        return;
    }
    // The geometry is done in user space, where the radius is given; the path keeps device points,
    // so the current point is first brought back.
    const Point p0 = m.inverted().apply(device);
    const double ax = double(p0.x) - x1, ay = double(p0.y) - y1, bx = double(x2) - x1, by = double(y2) - y1;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    const double cross = ax * by - ay * bx;
    // The cross product over both lengths is the sine of the angle at the corner. When that is
    // practically zero the lines are parallel and no arc fits; the same goes for a zero radius or
    // a corner that coincides with one of its neighbours. A straight line to the corner is added
    // then.
    if (!(radius > 0) || la == 0 || lb == 0 || std::fabs(cross) < 1e-9 * la * lb) {
        addLineToPoint(x1, y1);
        return;
    }
    const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
    const double theta = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));  // angle at the corner
    const double d = radius / std::tan(theta / 2);                             // corner to tangent points
    const double k = 4.0 / 3.0 * std::tan((M_PI - theta) / 4) * radius;        // cubic handle length
    const double t1x = x1 + ux * d, t1y = y1 + uy * d, t2x = x1 + vx * d, t2y = y1 + vy * d;
    // The line runs to the first tangent point, and a single cubic bends from there to the second,
    // its handles pointing back towards the corner so that it leaves and arrives along the two
    // lines.
    addLineToPoint(float(t1x), float(t1y));
    addCurveToPoint(float(t1x - ux * k), float(t1y - uy * k), float(t2x - vx * k), float(t2y - vy * k),
                    float(t2x), float(t2y));
}

void BitmapContext::addRect(const Rect& r) {
    // The shape is built in user space in a path of its own, so that addPath transforms it exactly
    // once. Adding it straight to path_ would mix user and device coordinates.
    Path p;
    p.addRect(r);
    addPath(p);
}
void BitmapContext::addEllipseInRect(const Rect& r) {
    Path p;
    p.addEllipseInRect(r);
    addPath(p);
}
void BitmapContext::addRoundedRect(const Rect& r, float rx, float ry) {
    Path p;
    p.addRoundedRect(r, rx, ry);
    addPath(p);
}
void BitmapContext::addPath(const Path& path) {
    path_.addPath(path, deviceTransform());
}

// --- rasterizing, filling and clipping -----------------------------------------------------------

template <typename SpanFn>
void BitmapContext::rasterize(const Path& devicePath, FillRule rule, bool stroke, SpanFn&& fn) const {
    FT_Library lib = rasterLibrary();
    if (!lib || devicePath.isEmpty()) return;
    FT_Raster_Params params{};
    // Direct mode hands the covered spans to a callback and needs no target bitmap; the clip flag
    // makes FreeType honour clip_box, so spans outside the surface are not produced.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &spanTrampoline<std::remove_reference_t<SpanFn>>;
    // A plain pointer to the caller's callable is enough, because FT_Outline_Render calls back
    // before it returns.
    params.user = &fn;
    params.clip_box = FT_BBox{0, 0, width_, height_};
    if (!stroke) {
        OutlineBuilder builder(devicePath);
        if (!builder.fits()) {
            core::log("BitmapContext: path too large to fill (%zu points)", builder.points.size());
            return;
        }
        FT_Outline outline = builder.outline(rule);
        params.source = &outline;
        FT_Outline_Render(lib, &outline, &params);
        return;
    }
    const AffineTransform& m = state_.ctm;
    // The stroker knows only round pens, so the line width is scaled by the square root of the
    // area change. A transform of 2 by 8 gives 4, and a width of 3 becomes a radius of 6 pixels.
    // It is the transform at the time of stroking that counts, not the one in force when the
    // points were added.
    const double scale = std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c));
    const double radius = state_.lineWidth * scale / 2;
    if (!(radius > 0)) return;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(lib, &stroker) != 0) return;
    // Indexed by the numeric value of the line cap, and the joins below likewise, so the order
    // must follow those enums.
    const FT_Stroker_LineCap caps[] = {FT_STROKER_LINECAP_BUTT, FT_STROKER_LINECAP_ROUND,
                                       FT_STROKER_LINECAP_SQUARE};
    const FT_Stroker_LineJoin joins[] = {FT_STROKER_LINEJOIN_MITER_VARIABLE, FT_STROKER_LINEJOIN_ROUND,
                                         FT_STROKER_LINEJOIN_BEVEL};
    // The radius is passed in 1/64 pixel and the miter limit of 4 as a 16.16 number, hence the two
    // different scalings.
    FT_Stroker_Set(stroker, FT_Fixed(std::lround(radius * 64)), caps[int(state_.lineCap)],
                   joins[int(state_.lineJoin)], FT_Fixed(4) << 16);
    strokeSubpaths(stroker, devicePath);
    FT_UInt nPoints = 0, nContours = 0;
    FT_Outline outline{};
    if (FT_Stroker_GetCounts(stroker, &nPoints, &nContours) == 0 && nPoints > 0 && nPoints < 32000 &&
        FT_Outline_New(lib, nPoints, FT_Int(nContours), &outline) == 0) {
        // FT_Stroker_Export appends after the points already counted, and FT_Outline_New has set
        // the counts to the full size. Unless they are reset to 0, the export would write past the
        // end of the arrays.
        outline.n_points = 0;
        outline.n_contours = 0;
        FT_Stroker_Export(stroker, &outline);
        params.source = &outline;
        FT_Outline_Render(lib, &outline, &params);
        FT_Outline_Done(lib, &outline);
    }
    // Past its creation the stroker reaches this line whether or not an outline was produced, so
    // an early return added above would leak it.
    FT_Stroker_Done(stroker);
}

int BitmapContext::clipAt(int x, int y) const {
    // No clip counts as full coverage, so callers can multiply by the result without a special
    // case.
    return state_.clip ? state_.clip->at(x, y) : 255;
}

void BitmapContext::paintPath(const Path& devicePath, FillRule rule, bool stroke, const Color& color) {
    // Takes a path in device space and a colour chosen by the caller, which lets fill and stroke
    // share it; clip, alpha and blend mode are applied in blendPixel.
    const float premul[4] = {color.r * color.a, color.g * color.a, color.b * color.a, color.a};
    rasterize(devicePath, rule, stroke, [&](int y, int x0, int len, int coverage) {
        if (y < 0 || y >= height_) return;
        uint8_t* line = data_ + size_t(y) * bytesPerRow_;
        for (int x = std::max(0, x0); x < std::min(width_, x0 + len); ++x)
            blendPixel(line + size_t(x) * bpp_, premul, coverage);
    });
}

void BitmapContext::fillPath(FillRule rule) {
    paintPath(path_, rule, false, state_.fill);
    // Painting uses up the path: the next one starts empty, and a caller that wants both a fill
    // and a stroke has to build the path twice.
    path_.clear();
}

void BitmapContext::strokePath() {
    paintPath(path_, FillRule::NonZero, true, state_.stroke);
    path_.clear();
}

namespace {

bool samePath(const std::vector<Path::Element>& a, const std::vector<Path::Element>& b) {
    // The form of std::equal with both ends also compares the lengths, so a path that is only the
    // beginning of another does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Path::Element& x, const Path::Element& y) {
                          return x.op == y.op && x.p[0] == y.p[0] && x.p[1] == y.p[1] && x.p[2] == y.p[2];
                      });
}

}  // namespace

void BitmapContext::clip(FillRule rule) {
    // A mask depends only on the path, the fill rule and the clip it narrows, so equal inputs can
    // reuse it. The points are in device space, which already accounts for the transform. The
    // earlier clip is compared by identity, and since the entry holds a reference to it, its
    // address cannot pass to another mask.
    for (const RecentClip& known : recentClips_) {
        if (known.rule == rule && known.before == state_.clip && samePath(known.path, path_.elements())) {
            state_.clip = known.mask;
            path_.clear();
            return;
        }
    }
    struct CoveredSpan {
        int y, from, to, coverage;
    };
    // Spans are gathered first because the mask is allocated only for the box they cover, and that
    // box is known only after the last one.
    std::vector<CoveredSpan> spans;
    // The box starts inside out, so a path that covers nothing leaves it empty and the test below
    // fails.
    int minX = width_, minY = height_, maxX = 0, maxY = 0;
    rasterize(path_, rule, false, [&](int y, int x0, int len, int coverage) {
        const int from = std::max(0, x0), to = std::min(width_, x0 + len);
        if (y < 0 || y >= height_ || from >= to || coverage == 0) return;
        spans.push_back({y, from, to, coverage});
        minX = std::min(minX, from);
        maxX = std::max(maxX, to);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y + 1);
    });
    const ClipMask* before = state_.clip.get();
    // The new clip can only shrink the old one, so the box is cut down to what both share before
    // any memory is taken.
    if (before) {
        minX = std::max(minX, before->x);
        minY = std::max(minY, before->y);
        maxX = std::min(maxX, before->x + before->width);
        maxY = std::min(maxY, before->y + before->height);
    }
    // Made even when nothing remains visible: a mask without area paints nothing, whereas a null
    // clip would mean that there is no clip at all.
    auto mask = std::make_shared<ClipMask>();
    if (minX < maxX && minY < maxY) {  // else everything is clipped out
        mask->x = minX;
        mask->y = minY;
        mask->width = maxX - minX;
        mask->height = maxY - minY;
        mask->coverage.assign(size_t(mask->width) * size_t(mask->height), 0);
        for (const CoveredSpan& span : spans) {
            if (span.y < minY || span.y >= maxY) continue;
            uint8_t* row = mask->coverage.data() + size_t(span.y - minY) * size_t(mask->width);
            for (int x = std::max(span.from, minX); x < std::min(span.to, maxX); ++x)
                row[x - minX] = uint8_t(span.coverage);
        }
        // Coverages multiply, so soft edges combine: 128 under 128 leaves 64, and 255 leaves the
        // other value unchanged.
        if (before) {
            for (int y = minY; y < maxY; ++y) {
                uint8_t* row = mask->coverage.data() + size_t(y - minY) * size_t(mask->width);
                for (int x = minX; x < maxX; ++x)
                    row[x - minX] = uint8_t(div255(row[x - minX] * before->at(x, y)));
            }
        }
    }
    // Must come before the next two lines: it records path_ and the old state_.clip as the key,
    // and both are replaced there.
    rememberClip(rule, mask);
    state_.clip = std::move(mask);
    path_.clear();
}

void BitmapContext::rememberClip(FillRule rule, const std::shared_ptr<const ClipMask>& mask) {
    const size_t bytes = mask->coverage.size();
    // A mask larger than the whole budget is still used as the clip but not remembered; this also
    // ensures that the loop below can make enough room.
    if (bytes > kRecentClipBytes) return;
    // The oldest entries go first until both the number and the bytes fit. Each one's size is
    // subtracted before it is erased, which keeps recentClipBytes_ equal to the sum over the list.
    while (!recentClips_.empty() &&
           (recentClips_.size() >= kRecentClips || recentClipBytes_ + bytes > kRecentClipBytes)) {
        recentClipBytes_ -= recentClips_.front().mask->coverage.size();
        recentClips_.erase(recentClips_.begin());
    }
    recentClips_.push_back({path_.elements(), rule, state_.clip, mask});
    recentClipBytes_ += bytes;
}

void BitmapContext::clipToRect(const Rect& r) {
    // clip() works on path_ and empties it, so the path under construction is set aside and put
    // back afterwards. The clear() after the move is needed because a moved-from path need not be
    // empty.
    Path saved = std::move(path_);
    path_.clear();
    addRect(r);
    clip();
    path_ = std::move(saved);
}

// --- shadings and tiles --------------------------------------------------------------------------

template <typename ColorFn>
void BitmapContext::paintEverywhere(ColorFn&& colorAt) {
    // Only the clip's box can be painted.
    const ClipMask* clip = state_.clip.get();
    // x0 is the clip's own left edge, which is why the coverage row can be indexed with x - x0
    // below.
    const int x0 = clip ? clip->x : 0, x1 = clip ? clip->x + clip->width : width_;
    const int y0 = clip ? clip->y : 0, y1 = clip ? clip->y + clip->height : height_;
    // A pixel wholly inside the clip, at full alpha, in a 4-byte normal
    // blend: the colour's rounded terms are worked out once for a run of
    // pixels of the same colour (what blendPixelAt would round them to).
    const bool runs = bpp_ == 4 && state_.alpha == 1 && state_.blend == BlendMode::Normal;
    const bool skipAlpha = alpha_ == AlphaInfo::NoneSkipLast;
    float runColor[4] = {};
    bool haveRun = false;
    SourceTerms run;
    for (int y = y0; y < y1; ++y) {
        uint8_t* line = data_ + size_t(y) * bytesPerRow_;
        const uint8_t* coverage =
            clip ? clip->coverage.data() + size_t(y - clip->y) * size_t(clip->width) : nullptr;
        for (int x = x0; x < x1; ++x) {
            const int c = coverage ? coverage[x - x0] : 255;
            if (c == 0) continue;
            float premul[4];
            // Called from top to bottom and left to right within a row, and not at all where the
            // clip is zero. The linear gradient and the tiled image keep a one-row memory that
            // gains from this order.
            colorAt(x, y, premul);
            if (!runs || c != 255) {
                // Passes 255 and not c, because blendPixelAt applies the clip and the global alpha
                // itself; passing c would count the clip twice.
                blendPixelAt(line + size_t(x) * bpp_, x, y, premul, 255);
                continue;
            }
            if (!haveRun || std::memcmp(premul, runColor, sizeof runColor) != 0) {
                std::memcpy(runColor, premul, sizeof runColor);
                haveRun = true;
                run = SourceTerms(premul, 255, false);
            }
            run.over(line + size_t(x) * 4, skipAlpha);
        }
    }
}

void BitmapContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    // The end points are taken to device space once, and each pixel is then projected onto the
    // line between them, with no inverse transform per pixel.
    const Point p0 = toDevice(start.x, start.y), p1 = toDevice(end.x, end.y);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = dx * dx + dy * dy;
    // Running straight down (or up) the device, a row is one colour.
    const bool rowsOfOneColor = dx == 0;
    int rowOfColor = -1;
    float rowColor[4] = {};
    paintEverywhere([&](int x, int y, float out[4]) {
        if (rowsOfOneColor && y == rowOfColor) {
            std::memcpy(out, rowColor, sizeof rowColor);
            return;
        }
        const Point c = pixelCentre(x, y);
        // How far along the line the centre lies: for a line from x = 0 to 100, pixel 24 has its
        // centre at 24.5 and gets t = 0.245. Values below 0 or above 1 take the end colours in
        // premultipliedAt. A line without length gives 1, so the last colour fills the area.
        const double t = len2 > 0 ? ((c.x - p0.x) * dx + (c.y - p0.y) * dy) / len2 : 1.0;
        g.premultipliedAt(float(t), out);
        if (rowsOfOneColor) {
            rowOfColor = y;
            std::memcpy(rowColor, out, sizeof rowColor);
        }
    });
}

void BitmapContext::drawTiledImage(const Rect& rect, const Image* image) {
    const Rect tile = rect.standardized();
    if (!image || tile.isNull() || tile.isEmpty() || image->width() <= 0 || image->height() <= 0) return;
    const AffineTransform m = deviceTransform();
    if (isSingular(m)) return;
    const AffineTransform inv = m.inverted();
    const bool bilinear = state_.interpolation == InterpolationQuality::Bilinear;
    const double iw = image->width(), ih = image->height();
    // Counted in texels from the tile's left edge and not limited to one tile. With a 4-texel
    // image on a tile from 0 to 8, user x = 9.5 gives 4.75, whose column 4 wraps to 0: the next
    // tile begins.
    auto imageU = [&](Point u) { return (double(u.x) - tile.minX()) / tile.width() * iw; };
    auto imageV = [&](Point u) { return (double(tile.maxY()) - u.y) / tile.height() * ih; };
    if (bilinear || !isAxisAligned(inv)) {
        paintEverywhere([&](int x, int y, float out[4]) {
            const Point u = inv.apply(pixelCentre(x, y));
            sampleImage(image, imageU(u), imageV(u), bilinear, true, state_.fill, out);
        });
        return;
    }
    // Nearest texels of an unturned tiling: a device column's image column
    // depends on the column alone and a row's image row on the row alone,
    // so each is worked out once (as sampleImage would for every pixel).
    const int w = image->width(), h = image->height();
    // Covers the full width, not just the clip's box, so that it can be indexed directly by device
    // column.
    std::vector<int> columns(static_cast<size_t>(width_));
    for (int x = 0; x < width_; ++x)
        columns[size_t(x)] = wrapIndex(int(std::floor(imageU(inv.apply(pixelCentre(x, 0))))), w);
    int rowOf = -1, imageRow = 0;
    paintEverywhere([&](int x, int y, float out[4]) {
        // The row is worked out when the first painted pixel of a device row comes up, so rows
        // that the clip hides entirely cost nothing.
        if (y != rowOf) {
            rowOf = y;
            imageRow = wrapIndex(int(std::floor(imageV(inv.apply(pixelCentre(0, y))))), h);
        }
        texelPremultiplied(image, columns[size_t(x)], imageRow, state_.fill, out);
    });
}

void BitmapContext::drawRadialGradient(const Gradient& g, Point center, float r0, float r1) {
    const AffineTransform m = deviceTransform();
    if (isSingular(m)) return;
    const AffineTransform inv = m.inverted();
    paintEverywhere([&](int x, int y, float out[4]) {
        // Distances are measured in user space, so a transform that stretches one axis turns the
        // circles into ellipses.
        const Point u = inv.apply(pixelCentre(x, y));
        const double d = std::hypot(double(u.x) - center.x, double(u.y) - center.y);
        // With radii 10 and 30, a distance of 15 gives t = 0.25. Equal radii would divide by zero,
        // so the colour switches at the circle instead: the first stop inside, the last one on it
        // and beyond.
        const double t = r1 != r0 ? (d - r0) / (double(r1) - r0) : (d >= r1 ? 1.0 : 0.0);
        g.premultipliedAt(float(t), out);
    });
}

// --- images and the context stack ----------------------------------------------------------------

core::Ref<Image> BitmapContext::createImage() const {
    std::vector<uint8_t> rgba(size_t(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        // The source is stepped by bytesPerRow and the copy is packed tightly, so row padding does
        // not reach the image.
        const uint8_t* s = data_ + size_t(y) * bytesPerRow_;
        uint8_t* d = rgba.data() + size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, d += 4) {
            if (bpp_ == 4) {
                const uint8_t* p = s + size_t(x) * 4;
                // Undoes the premultiplication, as images hold straight alpha: 64 at alpha 128
                // becomes (64 * 255 + 64) / 128 = 128. Adding a / 2 rounds to nearest, the cap
                // covers a channel above its alpha, and alpha 0 gives black to avoid dividing by
                // zero.
                const int a = alpha_ == AlphaInfo::NoneSkipLast ? 255 : p[3];
                for (int i = 0; i < 3; ++i)
                    d[i] = a == 0 ? 0 : uint8_t(std::min(255, (p[i] * 255 + a / 2) / a));
                d[3] = uint8_t(a);
            } else if (space_ == ColorSpace::Gray) {
                d[0] = d[1] = d[2] = s[x];
                d[3] = 255;
            } else {
                d[3] = s[x];
            }
        }
    }
    // A coverage store becomes a mask image, one byte per pixel, which drawImage later paints in
    // the fill colour of the context it is drawn into.
    if (space_ == ColorSpace::None) {
        std::vector<uint8_t> coverage(size_t(width_) * height_);
        for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = rgba[i * 4 + 3];
        return Image::maskWithCoverage(coverage.data(), width_, height_);
    }
    return Image::imageWithRGBA(
        rgba.data(), width_, height_, space_,
        bpp_ == 4 && alpha_ == AlphaInfo::PremultipliedLast ? AlphaInfo::Last : AlphaInfo::None);
}

std::string BitmapContext::description() const {
    return core::describe(this, "Size = %ix%i | BytesPerPixel = %i", width_, height_, bpp_);
}

BitmapContext* currentContext() {
    // The pointer is borrowed from the stack's reference; a caller that needs the context after it
    // is popped must take a reference of its own.
    return tStack.empty() ? nullptr : tStack.back().get();
}

void pushContext(BitmapContext* context) {
    tStack.emplace_back(context);
}

void popContext() {
    // Popping an empty stack does nothing, unlike restoreGState, which asserts.
    if (!tStack.empty()) tStack.pop_back();
}

}  // namespace gfx
