#pragma once
// Bitmap contexts: a software raster over a pixel buffer, the drawing target
// of image conversion and text rendering.
//
// Four layouts, all 8 bits per component, rows top first in memory:
//   RGB colour space, PremultipliedLast  4 bytes R, G, B, A (premultiplied)
//   RGB colour space, NoneSkipLast       4 bytes R, G, B, X (X written 255)
//   no colour space, Only                1 byte of alpha
//   Gray colour space, None              1 byte of grey
// User space starts as the platform's: origin at the bottom-left, y up, one
// unit per pixel. The current transform (CTM) maps user space onto that;
// translate/scale/rotate act before what is already there. Drawing is
// source-over ("normal") except clearRect, which writes zeros, and the Copy
// blend mode, which replaces.
//
// Vector drawing: the current path (not part of the graphics state) is built
// in user space and kept in device space, mapped by the CTM in force when each
// point is added. fillPath, strokePath and clip consume it. Edges are
// anti-aliased (FreeType's smooth rasteriser: a pixel gets the fraction of its
// area inside the shape). Everything painted (paths, gradients, rectangles,
// images, glyphs) after clipToRect/clip is limited to the clip (an 8-bit
// coverage mask in the graphics state, so restoreGState undoes it; clearRect
// ignores it) and scaled by the global alpha.
//
// A context belongs to one thread at a time. The current-context stack
// (pushContext/popContext) is per thread.
#include <cstdint>
#include <vector>

#include <memory>
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

namespace gfx {

enum class BlendMode { Normal, Copy };
enum class TextDrawingMode { Fill, Invisible };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
// How drawImage and drawTiledImage sample a scaled image: the nearest pixel,
// or the four nearest blended by distance (premultiplied, edges clamped).
enum class InterpolationQuality { None, Bilinear };

// Colour stops for the gradient painters: locations 0..1 in increasing order,
// colours straight alpha. Between stops colours blend linearly (premultiplied);
// before the first and after the last the end colours continue.
struct Gradient {
    struct Stop {
        float location;
        Color color;
    };
    std::vector<Stop> stops;
    // The colour at t, premultiplied (r, g, b, a from 0 to 1).
    void premultipliedAt(float t, float out[4]) const;
};

class BitmapContext : public core::Object {
public:
    // Over `data` (which the caller keeps alive and frees) or, when `data` is
    // null, over a zeroed buffer of the context's own. Null (and one log
    // line) for a layout other than the four above, a non-positive size, or
    // a row length below width × bytes per pixel.
    static core::Ref<BitmapContext> create(void* data, int width, int height, int bitsPerComponent,
                                           int bytesPerRow, ColorSpace space, AlphaInfo alpha);

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    int bytesPerPixel() const { return bpp_; }
    ColorSpace colorSpace() const { return space_; }
    AlphaInfo alphaInfo() const { return alpha_; }
    uint8_t* data() const { return data_; }

    // Graphics state.
    void saveGState();
    void restoreGState();
    void translateCTM(float tx, float ty);
    void scaleCTM(float sx, float sy);
    void rotateCTM(float angle);
    void concatCTM(const AffineTransform& t);
    const AffineTransform& ctm() const { return state_.ctm; }
    void setFillColor(const Color& c) { state_.fill = c; }
    void setGrayFillColor(float gray, float alpha) { state_.fill = Color::gray(gray, alpha); }
    const Color& fillColor() const { return state_.fill; }
    void setBlendMode(BlendMode mode) { state_.blend = mode; }
    void setStrokeColor(const Color& c) { state_.stroke = c; }
    const Color& strokeColor() const { return state_.stroke; }
    // In user units (scaled by the CTM's mean scale); 1 at first.
    void setLineWidth(float width) { state_.lineWidth = width; }
    float lineWidth() const { return state_.lineWidth; }
    void setLineCap(LineCap cap) { state_.lineCap = cap; }
    void setLineJoin(LineJoin join) { state_.lineJoin = join; }
    // Multiplies the alpha of everything painted (0..1); 1 at first.
    void setAlpha(float alpha) { state_.alpha = alpha; }
    float alpha() const { return state_.alpha; }
    // Image sampling; None (nearest) at first.
    void setInterpolationQuality(InterpolationQuality q) { state_.interpolation = q; }
    InterpolationQuality interpolationQuality() const { return state_.interpolation; }

    // The current path, in user space.
    void beginPath() { path_.clear(); }
    void moveToPoint(float x, float y);
    void addLineToPoint(float x, float y);
    void addQuadCurveToPoint(float cx, float cy, float x, float y);
    void addCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // A line towards (x1, y1), then an arc of `radius` tangent to the lines
    // current point → (x1, y1) and (x1, y1) → (x2, y2), ending on the
    // second; a plain line to (x1, y1) when the three points are in line or
    // the radius is 0 (rounded corners of buttons and panels).
    void addArcToPoint(float x1, float y1, float x2, float y2, float radius);
    void closePath() { path_.close(); }
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void addRoundedRect(const Rect& r, float rx, float ry);
    // A path made elsewhere, in user space.
    void addPath(const Path& path);
    // The current path in device pixels (y down from the top row).
    const Path& currentDevicePath() const { return path_; }

    // Fill, stroke (line width, cap and join; subpaths stay open unless
    // closed) or clip to the current path, which is then cleared.
    void fillPath(FillRule rule = FillRule::NonZero);
    void strokePath();
    void clip(FillRule rule = FillRule::NonZero);
    void clipToRect(const Rect& r);

    // Paint the whole clip area with a gradient: linear along start → end
    // (user space), or radial around `center` from radius r0 (t = 0) to r1
    // (t = 1), the radii measured in user space.
    void drawLinearGradient(const Gradient& g, Point start, Point end);
    void drawRadialGradient(const Gradient& g, Point center, float r0, float r1);

    // Painting. Rectangles are in user space; a pixel is painted when its
    // centre lies inside the transformed rectangle.
    void clearRect(const Rect& r);
    void fillRect(const Rect& r);
    // Draws the image scaled into the rectangle, its top row at the
    // rectangle's max y (sampled as interpolationQuality says). A mask image
    // paints the fill colour through its coverage.
    void drawImage(const Rect& r, const Image* image);
    // Fills the whole clip area with copies of the image, each scaled into a
    // tile of `tile`'s size, one tile at `tile` and the others edge to edge
    // around it (pattern colours). Sampling wraps across tile edges.
    void drawTiledImage(const Rect& tile, const Image* image);

    // Text: glyphs are drawn with the text matrix, then the CTM.
    void setTextMatrix(const AffineTransform& t) { state_.textMatrix = t; }
    const AffineTransform& textMatrix() const { return state_.textMatrix; }
    void setFont(Font* font) { state_.font = core::Ref<Font>(font); }
    Font* font() const { return state_.font.get(); }
    void setFontSize(float size) { state_.fontSize = size; }
    float fontSize() const { return state_.fontSize; }
    void setTextDrawingMode(TextDrawingMode mode) { state_.textMode = mode; }
    // Draws the glyphs with the fill colour, the first with its origin at
    // (x, y) in text space, each next one after the previous one's advance.
    void showGlyphsAtPoint(float x, float y, const uint16_t* glyphs, size_t count);
    // Draws one glyph each at the given positions (text space).
    void showGlyphsAtPositions(const uint16_t* glyphs, const Point* positions, size_t count);
    // The same, each glyph from its own face (Font::glyphWithFallback) at
    // the state's font size; the state's font is not used.
    void showGlyphsAtPositions(const FaceGlyph* glyphs, const Point* positions, size_t count);

    // A new image holding a copy of the pixels (straight alpha, RGB).
    core::Ref<Image> createImage() const;

    std::string description() const override;

protected:
    BitmapContext() = default;

private:
    // A clip: coverage bytes (0..255) over its box in device pixels; every
    // pixel outside the box is clipped out. The box is no larger than what
    // the clip's path covers inside the canvas and the clip before it, so a
    // small clip costs a small mask.
    struct ClipMask {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;  // width × height, row by row
        int at(int px, int py) const {
            px -= x;
            py -= y;
            if (px < 0 || py < 0 || px >= width || py >= height) return 0;
            return coverage[size_t(py) * size_t(width) + size_t(px)];
        }
    };
    struct State {
        AffineTransform ctm;
        AffineTransform textMatrix;
        Color fill = Color::black();
        BlendMode blend = BlendMode::Normal;
        core::Ref<Font> font;
        float fontSize = 0;
        TextDrawingMode textMode = TextDrawingMode::Fill;
        Color stroke = Color::black();
        float lineWidth = 1;
        LineCap lineCap = LineCap::Butt;
        LineJoin lineJoin = LineJoin::Miter;
        float alpha = 1;
        InterpolationQuality interpolation = InterpolationQuality::None;
        // Null = no clip. Shared, never changed in place.
        std::shared_ptr<const ClipMask> clip;
    };

    // User space → memory pixels (y down).
    AffineTransform deviceTransform() const;
    // Blends a premultiplied colour with coverage (0..255) into one pixel,
    // through the clip and the global alpha; blendPixelAt is told the
    // pixel's column and row, blendPixel works them out from its address.
    void blendPixel(uint8_t* p, const float premul[4], int coverage) const;
    void blendPixelAt(uint8_t* p, int x, int y, const float premul[4], int coverage) const;
    void paintRect(const Rect& r, bool clear);
    // Straight RGBA image texels over 4-byte pixels in normal blending,
    // through the clip and the global alpha, in integers: device rows
    // [y0, y1), columns [x0, x1) mapped to image columns by `columns`
    // (-1 outside) and to image rows by `imageRow(y)` (-1 outside).
    template <typename RowFn>
    void blendImageRows(const Image& image, const int* columns, int x0, int x1, int y0, int y1,
                        RowFn&& imageRow);
    // Spans (device row, first column, length, coverage) of a device path.
    template <typename SpanFn>
    void rasterize(const Path& devicePath, FillRule rule, bool stroke, SpanFn&& fn) const;
    // Paints spans of coverage in a solid colour through the clip and alpha.
    void paintPath(const Path& devicePath, FillRule rule, bool stroke, const Color& color);
    // Paints every clipped pixel (x, y) with colorAt(x, y, out): the colour
    // at the device pixel's centre, premultiplied.
    template <typename ColorFn>
    void paintEverywhere(ColorFn&& colorAt);
    int clipAt(int x, int y) const;
    // Draws glyphAt(i) (a FaceGlyph) at positions[i] for each i < count.
    template <typename GlyphAt>
    void showGlyphs(const GlyphAt& glyphAt, const Point* positions, size_t count);
    // Keeps `mask`, just made from the current path with `rule` over the
    // clip in force, among the recent clips.
    void rememberClip(FillRule rule, const std::shared_ptr<const ClipMask>& mask);
    Point toDevice(float x, float y) const;

    int width_ = 0, height_ = 0, bytesPerRow_ = 0, bpp_ = 0;
    ColorSpace space_ = ColorSpace::None;
    AlphaInfo alpha_ = AlphaInfo::None;
    uint8_t* data_ = nullptr;
    std::vector<uint8_t> own_;
    State state_;
    std::vector<State> saved_;
    Path path_;
    // Clips made lately, by what made them: the same device path, rule and
    // clip before give the same mask, so a clip set again (the two pictures
    // of a cross-fading view, a view drawn every frame) is taken from here.
    // Oldest first; at most kRecentClips masks of kRecentClipBytes in all.
    struct RecentClip {
        std::vector<Path::Element> path;
        FillRule rule;
        std::shared_ptr<const ClipMask> before;
        std::shared_ptr<const ClipMask> mask;
    };
    static constexpr size_t kRecentClips = 32;
    static constexpr size_t kRecentClipBytes = 256 * 1024;
    std::vector<RecentClip> recentClips_;
    size_t recentClipBytes_ = 0;
};

// The current context of the calling thread (the top of its stack), or null.
BitmapContext* currentContext();
void pushContext(BitmapContext* context);
void popContext();

}  // namespace gfx
