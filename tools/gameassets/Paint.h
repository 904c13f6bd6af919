#pragma once
// The generator's drawing helpers: a canvas (a premultiplied RGBA bitmap
// context, user space y up from the bottom-left, one unit per pixel), shape
// builders, per-pixel fields and words with outlines.
//
// Failures (a missing font, words that do not fit their box) throw
// GeneratorError naming the picture; main() reports it and exits non-zero.
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/SystemFont.h"

namespace gameassets {

struct GeneratorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// Shapes (y up).
gfx::Path roundedRect(float cx, float cy, float w, float h, float r);
gfx::Path roundedRect(float cx, float cy, float w, float h, float rx, float ry);
gfx::Path ellipse(float cx, float cy, float rx, float ry);
gfx::Path circle(float cx, float cy, float r);
gfx::Path polygon(const std::vector<Point>& points);
// A star of `points` tips between radii inner and outer, first tip at `angle` (radians, 0 = up).
gfx::Path star(float cx, float cy, int points, float inner, float outer, float angle = 0);
// A chevron pointing along `dir` (radians, 0 = up): its tip at distance len/2
// from the centre, arms `width` apart at the back, drawn as an open stroke path.
gfx::Path chevron(float cx, float cy, float len, float width, float dir);
// A tick mark (an open stroke path, y up) and a cross of two strokes, both
// `size` across, centred on (cx, cy).
gfx::Path tick(float cx, float cy, float size);
gfx::Path cross(float cx, float cy, float size);
// The path mapped by a rotation of `angle` radians (counter-clockwise) about (cx, cy).
gfx::Path rotated(const gfx::Path& p, float cx, float cy, float angle);

// Word faces: Comic Neue (what "Marker Felt" maps to) and the character map's mono face.
enum class Face { Regular, Bold, MonoBold };
// The face at a size; checks that fontconfig gave the intended font.
core::Ref<gfx::SystemFont> font(Face face, float size);

struct TextStyle {
    Face face = Face::Bold;
    float size = 16;
    Color fill = Color::white();
    float outline = 0;  // ink outline width in pixels (0 = none)
    Color outlineColor = Color::black();
    Point shadow{0, 0};  // shadow offset (x right, y down); (0, 0) = none
    Color shadowColor = Color::black();
};

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    gfx::BitmapContext& cg() { return *ctx_; }

    void fill(const gfx::Path& p, Color c, gfx::FillRule rule = gfx::FillRule::NonZero);
    void stroke(const gfx::Path& p, Color c, float width, gfx::LineJoin join = gfx::LineJoin::Round,
                gfx::LineCap cap = gfx::LineCap::Round);
    void fillRect(const Rect& r, Color c);
    // Fill and a 1-px (or `width`) outline on the path's edge.
    void fillOutlined(const gfx::Path& p, Color fill, Color outline, float width = 1);
    // Gradients painted inside a path.
    void linearGradient(const gfx::Path& area, const gfx::Gradient& g, Point from, Point to);
    void radialGradient(const gfx::Path& area, const gfx::Gradient& g, Point centre, float r0, float r1);
    // A per-pixel field (straight RGBA), composited over at 1:1. x counts
    // columns from the left, y rows from the BOTTOM.
    void field(const std::function<Color(int x, int y)>& at);
    // Multiplies every pixel's alpha by factor(x, y) (0..1; y from the bottom).
    void multiplyAlpha(const std::function<float(int x, int y)>& factor);
    // Another canvas composited with its bottom-left at (x, y).
    void draw(const Canvas& other, float x, float y);

    // One line of words centred on (cx, cy). Throws when wider than maxWidth
    // (`where` names the picture in the message). Returns its width.
    float text(const std::string& where, const std::string& words, const TextStyle& style, float cx, float cy,
               float maxWidth);

    // Straight RGBA, rows top first.
    std::vector<uint8_t> rgba() const;
    // One pixel, straight RGBA 0..255, y from the bottom.
    std::array<uint8_t, 4> pixel(int x, int y) const;

private:
    int width_, height_;
    core::Ref<gfx::BitmapContext> ctx_;
};

}  // namespace gameassets
