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
// blend mode, which replaces. Clipping is to the bitmap only.
//
// A context belongs to one thread at a time. The current-context stack
// (pushContext/popContext) is per thread.
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {

enum class BlendMode { Normal, Copy };
enum class TextDrawingMode { Fill, Invisible };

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

    // Painting. Rectangles are in user space; a pixel is painted when its
    // centre lies inside the transformed rectangle.
    void clearRect(const Rect& r);
    void fillRect(const Rect& r);
    // Draws the image scaled into the rectangle, its top row at the
    // rectangle's max y (nearest-pixel sampling). A mask image paints the
    // fill colour through its coverage.
    void drawImage(const Rect& r, const Image* image);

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

    // A new image holding a copy of the pixels (straight alpha, RGB).
    core::Ref<Image> createImage() const;

    std::string description() const override;

protected:
    BitmapContext() = default;

private:
    struct State {
        AffineTransform ctm;
        AffineTransform textMatrix;
        Color fill = Color::black();
        BlendMode blend = BlendMode::Normal;
        core::Ref<Font> font;
        float fontSize = 0;
        TextDrawingMode textMode = TextDrawingMode::Fill;
    };

    // User space → memory pixels (y down).
    AffineTransform deviceTransform() const;
    // Blends a premultiplied colour with coverage (0..255) into one pixel.
    void blendPixel(uint8_t* p, const float premul[4], int coverage) const;
    void paintRect(const Rect& r, bool clear);

    int width_ = 0, height_ = 0, bytesPerRow_ = 0, bpp_ = 0;
    ColorSpace space_ = ColorSpace::None;
    AlphaInfo alpha_ = AlphaInfo::None;
    uint8_t* data_ = nullptr;
    std::vector<uint8_t> own_;
    State state_;
    std::vector<State> saved_;
};

// The current context of the calling thread (the top of its stack), or null.
BitmapContext* currentContext();
void pushContext(BitmapContext* context);
void popContext();

}  // namespace gfx
