/*
 * Builds vector paths and paints them, along with per-pixel fields, other canvases and words, into
 * a bitmap. The shape builders only return paths; nothing shows until a Canvas method fills or
 * strokes them. Drawing uses y up from the bottom, while the bitmap's rows are stored top first,
 * so methods that touch pixels directly turn one into the other with height - 1 - y. Stored
 * colours are premultiplied, and rgba() and pixel() hand back straight ones.
 */
#include "tools/gameassets/Paint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gfx/StringDrawing.h"

namespace gameassets {

gfx::Path roundedRect(float cx, float cy, float w, float h, float r) {
    return roundedRect(cx, cy, w, h, r, r);
}

gfx::Path roundedRect(float cx, float cy, float w, float h, float rx, float ry) {
    gfx::Path p;
    p.addRoundedRect(Rect{{cx - w / 2, cy - h / 2}, {w, h}}, rx, ry);
    return p;
}

gfx::Path ellipse(float cx, float cy, float rx, float ry) {
    gfx::Path p;
    p.addEllipseInRect(Rect{{cx - rx, cy - ry}, {2 * rx, 2 * ry}});
    return p;
}

gfx::Path circle(float cx, float cy, float r) {
    return ellipse(cx, cy, r, r);
}

gfx::Path polygon(const std::vector<Point>& points) {
    gfx::Path p;
    p.addPolygon(points);
    return p;
}

gfx::Path star(float cx, float cy, int points, float inner, float outer, float angle) {
    std::vector<Point> pts;
    // Even steps are outer tips and odd ones inner corners: 5 points give 10 vertices, 36 degrees
    // apart. The minus before the sine makes a positive angle turn counter-clockwise, as in
    // rotated().
    for (int i = 0; i < points * 2; ++i) {
        const float a = angle + float(M_PI) * float(i) / float(points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx - r * std::sin(a), cy + r * std::cos(a)});
    }
    return polygon(pts);
}

// Built pointing up around the origin, then turned, then moved, so the turn cannot swing it away
// from (cx, cy). With len 22 and dir pi/2 the tip goes from (0, 11) to (-11, 0), which points
// left.
gfx::Path chevron(float cx, float cy, float len, float width, float dir) {
    gfx::Path p;
    p.moveTo({-width / 2, -len / 2});
    p.lineTo({0, len / 2});
    p.lineTo({width / 2, -len / 2});
    return rotated(p, 0, 0, dir).transformed(gfx::AffineTransform::makeTranslation(cx, cy));
}

gfx::Path tick(float cx, float cy, float size) {
    gfx::Path p;
    p.moveTo({cx - size * 0.45f, cy + size * 0.05f});
    p.lineTo({cx - size * 0.12f, cy - size * 0.3f});
    p.lineTo({cx + size * 0.45f, cy + size * 0.35f});
    return p;
}

gfx::Path cross(float cx, float cy, float size) {
    const float h = size / 2;
    gfx::Path p;
    p.moveTo({cx - h, cy - h});
    p.lineTo({cx + h, cy + h});
    // A second moveTo starts a separate subpath, so no line joins the two strokes.
    p.moveTo({cx - h, cy + h});
    p.lineTo({cx + h, cy - h});
    return p;
}

// Moves the centre to the origin, turns, and moves back; the innermost concat applies first, so
// the order matters.
gfx::Path rotated(const gfx::Path& p, float cx, float cy, float angle) {
    const gfx::AffineTransform t = gfx::concat(gfx::concat(gfx::AffineTransform::makeTranslation(-cx, -cy),
                                                           gfx::AffineTransform::makeRotation(angle)),
                                               gfx::AffineTransform::makeTranslation(cx, cy));
    return p.transformed(t);
}

core::Ref<gfx::SystemFont> font(Face face, float size) {
    struct Want {
        const char* name;
        const char* postScript;
        const char* package;
    };
    static const Want wants[] = {{"Marker Felt", "ComicNeue-Regular", "fonts-comic-neue"},
                                 {"MarkerFelt-Wide", "ComicNeue-Bold", "fonts-comic-neue"},
                                 {"Courier-Bold", "DejaVuSansMono-Bold", "fonts-dejavu-core"}};
    // The rows above must stay in the order of the Face enum, whose value is the index.
    const Want& want = wants[int(face)];
    core::Ref<gfx::SystemFont> f = gfx::SystemFont::fontWithName(want.name, size);
    // A lookup can succeed with a substitute font, so the PostScript name is compared too;
    // otherwise the words would quietly change their look and width.
    if (!f || f->font()->postScriptName() != want.postScript)
        throw GeneratorError(std::string("font ") + want.postScript + " not found (install " + want.package +
                             "); got " + (f ? f->font()->postScriptName() : std::string("nothing")));
    return f;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      ctx_(gfx::BitmapContext::create(nullptr, width, height, 8, width * 4, gfx::ColorSpace::RGB,
                                      gfx::AlphaInfo::PremultipliedLast)) {
    // Throwing here means every finished canvas has a context, which is why the other methods use
    // ctx_ unchecked.
    if (!ctx_) throw GeneratorError("cannot make a canvas");
}

void Canvas::fill(const gfx::Path& p, Color c, gfx::FillRule rule) {
    ctx_->setFillColor(c);
    ctx_->addPath(p);
    ctx_->fillPath(rule);
}

void Canvas::stroke(const gfx::Path& p, Color c, float width, gfx::LineJoin join, gfx::LineCap cap) {
    // Width, join and cap are restored afterwards so that they do not leak into callers drawing
    // through cg().
    ctx_->saveGState();
    ctx_->setStrokeColor(c);
    ctx_->setLineWidth(width);
    ctx_->setLineJoin(join);
    ctx_->setLineCap(cap);
    ctx_->addPath(p);
    ctx_->strokePath();
    ctx_->restoreGState();
}

void Canvas::fillRect(const Rect& r, Color c) {
    ctx_->setFillColor(c);
    ctx_->fillRect(r);
}

// The stroke comes second because it straddles the edge: a width of 2 covers 1 pixel of the fill
// and 1 pixel outside it.
void Canvas::fillOutlined(const gfx::Path& p, Color fillColour, Color outline, float width) {
    fill(p, fillColour);
    stroke(p, outline, width);
}

void Canvas::linearGradient(const gfx::Path& area, const gfx::Gradient& g, Point from, Point to) {
    // The clip can only be undone by restoring the state; without that, later drawing would stay
    // confined to this area.
    ctx_->saveGState();
    ctx_->addPath(area);
    ctx_->clip();
    ctx_->drawLinearGradient(g, from, to);
    ctx_->restoreGState();
}

void Canvas::radialGradient(const gfx::Path& area, const gfx::Gradient& g, Point centre, float r0, float r1) {
    ctx_->saveGState();
    ctx_->addPath(area);
    ctx_->clip();
    ctx_->drawRadialGradient(g, centre, r0, r1);
    ctx_->restoreGState();
}

namespace {
uint8_t toByte(float v) {
    // Clamped before scaling, so values outside 0 to 1 cannot wrap round in the byte; 0.5 becomes
    // 128.
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

void Canvas::field(const std::function<Color(int x, int y)>& at) {
    std::vector<uint8_t> px(size_t(width_) * height_ * 4);
    for (int row = 0; row < height_; ++row)
        for (int x = 0; x < width_; ++x) {
            // The buffer starts with the top row, so in a canvas 480 high row 0 asks for y = 479.
            const Color c = at(x, height_ - 1 - row);
            uint8_t* p = px.data() + (size_t(row) * width_ + x) * 4;
            p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
        }
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(px.data(), width_, height_);
    ctx_->drawImage(Rect{{0, 0}, {float(width_), float(height_)}}, image.get());
}

void Canvas::multiplyAlpha(const std::function<float(int x, int y)>& factor) {
    for (int row = 0; row < height_; ++row) {
        uint8_t* p = ctx_->data() + size_t(row) * ctx_->bytesPerRow();
        for (int x = 0; x < width_; ++x, p += 4) {
            const float f = std::clamp(factor(x, height_ - 1 - row), 0.0f, 1.0f);
            // All four bytes are scaled because the colours are premultiplied. Halving (200, 100,
            // 0, 200) gives (100, 50, 0, 100), the same colour at half the alpha; scaling alpha
            // alone would leave red above it.
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(float(p[i]) * f));
        }
    }
}

void Canvas::draw(const Canvas& other, float x, float y) {
    // Works from a copy of the pixels, so a canvas can even be drawn onto itself.
    std::vector<uint8_t> px = other.rgba();
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(px.data(), other.width_, other.height_);
    ctx_->drawImage(Rect{{x, y}, {float(other.width_), float(other.height_)}}, image.get());
}

float Canvas::text(const std::string& where, const std::string& words, const TextStyle& style, float cx,
                   float cy, float maxWidth) {
    core::Ref<gfx::SystemFont> f = font(style.face, style.size);
    const gfx::Size size = gfx::sizeWithFont(words, f.get());
    // Checked before the context is touched, so words that do not fit leave the canvas and its
    // state unchanged.
    if (size.width > maxWidth)
        throw GeneratorError(where + ": \"" + words + "\" is " + std::to_string(int(size.width)) +
                             " px wide, more than its " + std::to_string(int(maxWidth)) + " px box");
    // Words draw top-down: flip the context so y grows downwards.
    ctx_->saveGState();
    ctx_->translateCTM(0, float(height_));
    ctx_->scaleCTM(1, -1);
    gfx::pushContext(ctx_.get());
    // Here cy is turned into a distance from the top: with height 100, cy 30 and words 20 high,
    // the top edge is 100 - 30 - 10 = 60.
    const Point topLeft{cx - size.width / 2, float(height_) - cy - size.height / 2};
    auto at = [&](float dx, float dy, Color c) {
        ctx_->setFillColor(c);
        gfx::drawAtPoint(words, Point{topLeft.x + dx, topLeft.y + dy}, f.get());
    };
    // Shadow, outline and fill are painted in this order, each over the one before.
    if (style.shadow.x != 0 || style.shadow.y != 0) at(style.shadow.x, style.shadow.y, style.shadowColor);
    // The outline is made of copies in eight directions at each whole radius. A width of 1.5
    // rounds up to 2 radii, so 16 copies; 0 draws none.
    for (int r = 1; r <= int(std::ceil(style.outline)); ++r)
        for (int k = 0; k < 8; ++k) {
            const float a = float(M_PI) * float(k) / 4;
            at(std::round(float(r) * std::cos(a)), std::round(float(r) * std::sin(a)), style.outlineColor);
        }
    at(0, 0, style.fill);
    gfx::popContext();
    ctx_->restoreGState();
    return size.width;
}

std::vector<uint8_t> Canvas::rgba() const {
    core::Ref<gfx::Image> image = ctx_->createImage();
    return std::vector<uint8_t>(image->rgba(), image->rgba() + size_t(width_) * height_ * 4);
}

std::array<uint8_t, 4> Canvas::pixel(int x, int y) const {
    const uint8_t* p = ctx_->data() + size_t(height_ - 1 - y) * ctx_->bytesPerRow() + size_t(x) * 4;
    const int a = p[3];
    std::array<uint8_t, 4> out{0, 0, 0, uint8_t(a)};
    // Undoes the premultiplication with rounding: colour 100 at alpha 200 gives (25500 + 100) /
    // 200 = 128. A clear pixel skips the division and stays all zero.
    if (a > 0)
        for (int i = 0; i < 3; ++i) out[size_t(i)] = uint8_t(std::min(255, (p[i] * 255 + a / 2) / a));
    return out;
}

}  // namespace gameassets
