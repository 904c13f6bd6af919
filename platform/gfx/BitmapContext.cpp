#include "platform/gfx/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace gfx {
namespace {

thread_local std::vector<core::Ref<BitmapContext>> tStack;

inline int div255(int v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// Device pixels whose centres fall in [lo, hi).
inline void pixelSpan(double lo, double hi, int limit, int* first, int* end) {
    *first = std::max(0, int(std::ceil(lo - 0.5)));
    *end = std::min(limit, int(std::ceil(hi - 0.5)));
}

bool isAxisAligned(const AffineTransform& t) {
    return t.b == 0 && t.c == 0;
}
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
    bool operator==(const GlyphKey& o) const {
        return font == o.font && glyph == o.glyph && std::memcmp(m, o.m, sizeof m) == 0 && fx == o.fx &&
               fy == o.fy;
    }
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<const void*>()(k.font) ^ (size_t(k.glyph) << 1) ^ (size_t(k.fx) << 20) ^
                   (size_t(k.fy) << 24);
        for (float v : k.m) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};
struct GlyphEntry {
    core::Ref<Font> font;
    GlyphBitmap bitmap;
};
constexpr size_t kGlyphCacheLimit = 4096;
constexpr int kSubpixelSteps = 4;
thread_local std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> tGlyphs;

const GlyphBitmap& cachedGlyph(Font* font, uint16_t glyph, const float m[4], int fx, int fy) {
    GlyphKey key{font, glyph, {m[0], m[1], m[2], m[3]}, uint8_t(fx), uint8_t(fy)};
    auto it = tGlyphs.find(key);
    if (it != tGlyphs.end()) return it->second.bitmap;
    if (tGlyphs.size() >= kGlyphCacheLimit) tGlyphs.clear();
    GlyphEntry entry{core::Ref<Font>(font),
                     font->renderGlyph(glyph, m, float(fx) / kSubpixelSteps, float(fy) / kSubpixelSteps)};
    return tGlyphs.emplace(key, std::move(entry)).first->second.bitmap;
}

}  // namespace

core::Ref<BitmapContext> BitmapContext::create(void* data, int width, int height, int bitsPerComponent,
                                               int bytesPerRow, ColorSpace space, AlphaInfo alpha) {
    int bpp = 0;
    if (bitsPerComponent == 8) {
        if (space == ColorSpace::RGB &&
            (alpha == AlphaInfo::PremultipliedLast || alpha == AlphaInfo::NoneSkipLast))
            bpp = 4;
        else if ((space == ColorSpace::None && alpha == AlphaInfo::Only) ||
                 (space == ColorSpace::Gray && alpha == AlphaInfo::None))
            bpp = 1;
    }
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
    if (data) {
        c->data_ = static_cast<uint8_t*>(data);
    } else {
        c->own_.assign(size_t(bytesPerRow) * height, 0);
        c->data_ = c->own_.data();
    }
    return c;
}

void BitmapContext::saveGState() {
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
    state_.ctm = concat(t, state_.ctm);
}

AffineTransform BitmapContext::deviceTransform() const {
    return concat(state_.ctm, AffineTransform{1, 0, 0, -1, 0, float(height_)});
}

void BitmapContext::blendPixel(uint8_t* p, const float premul[4], int coverage) const {
    const int sa = int(std::lround(premul[3] * static_cast<float>(coverage)));
    const bool copy = state_.blend == BlendMode::Copy;
    const int keep = copy ? 0 : 255 - sa;
    auto src = [&](int i) { return int(std::lround(premul[i] * static_cast<float>(coverage))); };
    switch (bpp_) {
        case 4:
            for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::min(255, src(i) + div255(p[i] * keep)));
            p[3] = alpha_ == AlphaInfo::NoneSkipLast ? 255 : uint8_t(std::min(255, sa + div255(p[3] * keep)));
            break;
        default:
            if (space_ == ColorSpace::Gray) {
                const int lum =
                    int(std::lround((premul[0] * 0.299f + premul[1] * 0.587f + premul[2] * 0.114f) *
                                    static_cast<float>(coverage)));
                p[0] = uint8_t(std::min(255, lum + div255(p[0] * keep)));
            } else {
                p[0] = uint8_t(std::min(255, sa + div255(p[0] * keep)));
            }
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
        pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
        pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = data_ + size_t(y) * bytesPerRow_;
            if (clear) {
                if (x1 > x0) std::memset(row + size_t(x0) * bpp_, 0, size_t(x1 - x0) * bpp_);
                continue;
            }
            for (int x = x0; x < x1; ++x) paint(row + size_t(x) * bpp_);
        }
        return;
    }
    if (isSingular(m)) return;  // nothing visible
    const AffineTransform inv = m.inverted();
    const Rect d = m.apply(r);
    int x0, x1, y0, y1;
    pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
    pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Point u = inv.apply(Point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            if (u.x >= r.minX() && u.x < r.maxX() && u.y >= r.minY() && u.y < r.maxY())
                paint(data_ + size_t(y) * bytesPerRow_ + size_t(x) * bpp_);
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
    if (isSingular(m)) return;
    const AffineTransform inv = m.inverted();
    const int iw = image->width(), ih = image->height();
    const bool mask = image->colorSpace() == ColorSpace::None;
    const Color& fill = state_.fill;
    const Rect d = m.apply(r);
    int x0, x1, y0, y1;
    pixelSpan(d.minX(), d.maxX(), width_, &x0, &x1);
    pixelSpan(d.minY(), d.maxY(), height_, &y0, &y1);
    if (x0 >= x1 || y0 >= y1) return;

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
            if (s[3] == 255 && bpp_ == 4) {  // opaque: a plain copy
                p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
                return;
            }
            if (bpp_ == 4 && state_.blend == BlendMode::Normal) {  // source-over in integers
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
        return u >= 0 && u < iw ? int(u) : -1;
    };
    auto row = [&](double uy) {
        double v = (r.maxY() - uy) / r.height() * ih;
        return v >= 0 && v < ih ? int(v) : -1;
    };
    if (isAxisAligned(m)) {
        std::vector<int> cols(size_t(x1 - x0));
        for (int x = x0; x < x1; ++x) cols[size_t(x - x0)] = column((x + 0.5 - m.tx) / m.a);
        const bool fast = !mask && bpp_ == 4 && state_.blend == BlendMode::Normal;
        const bool skip = alpha_ == AlphaInfo::NoneSkipLast;
        for (int y = y0; y < y1; ++y) {
            const int iy = row((y + 0.5 - m.ty) / m.d);
            if (iy < 0) continue;
            uint8_t* line = data_ + size_t(y) * bytesPerRow_;
            if (fast) {  // straight RGBA over 4-byte pixels, in integers
                for (int x = x0; x < x1; ++x) {
                    const int ix = cols[size_t(x - x0)];
                    if (ix < 0) continue;
                    const uint8_t* s = image->pixel(ix, iy);
                    uint8_t* p = line + size_t(x) * 4;
                    const int sa = s[3];
                    if (sa == 255) {
                        p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
                    } else if (sa != 0) {
                        const int keep = 255 - sa;
                        for (int i = 0; i < 3; ++i) p[i] = uint8_t(div255(s[i] * sa) + div255(p[i] * keep));
                        p[3] = skip ? 255 : uint8_t(sa + div255(p[3] * keep));
                    }
                }
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const int ix = cols[size_t(x - x0)];
                if (ix >= 0) put(line + size_t(x) * bpp_, image->pixel(ix, iy));
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Point u = inv.apply(Point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const int ix = column(u.x), iy = row(u.y);
            if (ix >= 0 && iy >= 0)
                put(data_ + size_t(y) * bytesPerRow_ + size_t(x) * bpp_, image->pixel(ix, iy));
        }
}

void BitmapContext::showGlyphsAtPoint(float x, float y, const uint16_t* glyphs, size_t count) {
    Font* font = state_.font.get();
    if (!font || count == 0) return;
    std::vector<int> advances(count);
    font->glyphAdvances(glyphs, count, advances.data());
    const float unit = state_.fontSize / float(font->unitsPerEm());
    std::vector<Point> positions(count);
    const AffineTransform& t = state_.textMatrix;
    float pen = 0;
    for (size_t i = 0; i < count; ++i) {
        positions[i] = Point{x + t.a * pen, y + t.b * pen};
        pen += static_cast<float>(advances[i]) * unit;
    }
    showGlyphsAtPositions(glyphs, positions.data(), count);
}

void BitmapContext::showGlyphsAtPositions(const uint16_t* glyphs, const Point* positions, size_t count) {
    Font* font = state_.font.get();
    if (!font || state_.textMode == TextDrawingMode::Invisible || !(state_.fontSize > 0)) return;
    const AffineTransform device = deviceTransform();
    const AffineTransform& t = state_.textMatrix;
    AffineTransform text{
        t.a * state_.fontSize, t.b * state_.fontSize, t.c * state_.fontSize, t.d * state_.fontSize, 0, 0};
    AffineTransform linear = concat(text, AffineTransform{device.a, device.b, device.c, device.d, 0, 0});
    const float matrix[4] = {linear.a, linear.c, linear.b, linear.d};
    const Color& fill = state_.fill;
    const float premul[4] = {fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    for (size_t i = 0; i < count; ++i) {
        const Point o = device.apply(positions[i]);
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || std::fabs(o.x) > 1e7f || std::fabs(o.y) > 1e7f)
            continue;
        const double fx = std::floor(o.x), fy = std::floor(o.y);
        int sx = int(std::lround((o.x - fx) * kSubpixelSteps)),
            sy = int(std::lround((o.y - fy) * kSubpixelSteps));
        int px = int(fx), py = int(fy);
        if (sx == kSubpixelSteps) sx = 0, ++px;
        if (sy == kSubpixelSteps) sy = 0, ++py;
        const GlyphBitmap& g = cachedGlyph(font, glyphs[i], matrix, sx, sy);
        for (int gy = 0; gy < g.height; ++gy) {
            const int y = py + g.top + gy;
            if (y < 0 || y >= height_) continue;
            uint8_t* line = data_ + size_t(y) * bytesPerRow_;
            const uint8_t* cov = g.coverage.data() + size_t(gy) * g.width;
            for (int gx = 0; gx < g.width; ++gx) {
                const int x = px + g.left + gx;
                if (x < 0 || x >= width_ || cov[gx] == 0) continue;
                blendPixel(line + size_t(x) * bpp_, premul, cov[gx]);
            }
        }
    }
}

core::Ref<Image> BitmapContext::createImage() const {
    std::vector<uint8_t> rgba(size_t(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* s = data_ + size_t(y) * bytesPerRow_;
        uint8_t* d = rgba.data() + size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, d += 4) {
            if (bpp_ == 4) {
                const uint8_t* p = s + size_t(x) * 4;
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
    return tStack.empty() ? nullptr : tStack.back().get();
}

void pushContext(BitmapContext* context) {
    tStack.emplace_back(context);
}

void popContext() {
    if (!tStack.empty()) tStack.pop_back();
}

}  // namespace gfx
