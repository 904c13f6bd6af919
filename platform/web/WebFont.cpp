/*
 * Maps a CSS font request onto a platform face with whole-pixel metrics, then measures and draws
 * words with it. The factory sets up a font once; measuring and drawing afterwards run text
 * through the same decoding step and the same choice between shaping the whole word and adding up
 * cached advances, so a word is drawn over the extent that was measured. The glyph cache fills
 * during const calls and has no lock, so a font must not be used by two threads at once.
 */
#include "platform/web/WebFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/web/AsciiText.h"

namespace web {
namespace {

// Compares exactly, so the name must already be lower case and trimmed, as firstFamily returns it.
bool isMonospaceFamily(std::string_view family) {
    static constexpr std::string_view kFixed[] = {"monospace", "courier", "courier new", "menlo", "monaco"};
    for (std::string_view name : kFixed)
        if (family == name) return true;
    return false;
}

// The first family of a CSS list, lower case, without quotes and blanks.
std::string firstFamily(std::string_view families) {
    // For example, `"Courier New", serif` is cut at the comma and becomes `courier new`. Without a
    // comma, find gives npos and substr keeps the whole list.
    std::string out;
    for (char c : asciiLowercase(families.substr(0, families.find(','))))
        if (c != '"' && c != '\'') out += c;
    const size_t first = out.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(" \t\n") - first + 1);
}

// Returns only string literals, so the pointer kept in name_ stays valid. The fixed-width branch
// comes first and ignores italic.
const char* platformFontName(std::string_view families, bool bold, bool italic) {
    if (isMonospaceFamily(firstFamily(families))) return bold ? "Courier-Bold" : "Courier";
    if (bold && italic) return "Helvetica-BoldOblique";
    if (bold) return "Helvetica-Bold";
    if (italic) return "Helvetica-Oblique";
    return "Helvetica";
}

// A word as measured and drawn: decoded, each cluster bounded
// (gfx/CombiningMarks.h) whatever passed it here.
std::u32string wordToDraw(std::string_view utf8) {
    std::u32string text = gfx::decodeUtf8(std::string(utf8));
    gfx::boundClusters(text);
    return text;
}

}  // namespace

std::unique_ptr<WebFont> WebFont::make(std::string_view families, int sizePx, int weight, bool italic,
                                       unsigned decoration) {
    auto font = std::make_unique<WebFont>();
    font->name_ = platformFontName(families, weight >= 600, italic);
    font->font_ = gfx::SystemFont::fontForName(font->name_);
    // An em size of zero or less would break the division that yields unit_.
    if (!font->font_ || font->font_->unitsPerEm() <= 0) return nullptr;
    font->size_ = std::max(1, sizePx);
    font->unit_ = float(font->size_) / float(font->font_->unitsPerEm());
    // Rounded up so that glyph tops and bottoms fit: at 16 px with 2048 units per em, an ascent of
    // 1901 gives 14.85, hence 15. The face's descent is negative below the baseline, so it is
    // negated first.
    font->ascent_ = int(std::ceil(float(font->font_->ascent()) * font->unit_));
    font->descent_ = int(std::ceil(float(-font->font_->descent()) * font->unit_));
    font->xHeight_ = font->font_->xHeight() > 0
                         ? int(std::lround(float(font->font_->xHeight()) * font->unit_))
                         : font->size_ / 2;
    font->decoration_ = decoration;
    return font;
}

const WebFont::Glyph& WebFont::glyphFor(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    std::vector<gfx::FaceGlyph> glyph;
    std::vector<float> advance;
    gfx::glyphsWithFallback(*font_, std::u32string_view(&codePoint, 1), float(size_), &glyph, &advance);
    // References to unordered_map elements survive rehashing, so a returned Glyph stays valid as
    // the cache grows.
    return glyphs_.emplace(codePoint, Glyph{glyph[0], advance[0]}).first->second;
}

gfx::ShapedLine WebFont::shaped(std::u32string_view text) const {
    return gfx::shapeLine(*font_, text, float(size_), gfx::paragraphDirection(text));
}

int WebFont::textWidth(std::string_view utf8) const {
    const std::u32string text = wordToDraw(utf8);
    float width = 0;
    if (gfx::needsShaping(text))
        width = shaped(text).width;
    else
        for (char32_t c : text) width += glyphFor(c).advance;
    // The small subtraction absorbs float error from summing: 24.0004 gives 24, not 25, while 24.3
    // still gives 25. Empty text gives 0.
    return int(std::ceil(width - 0.001f));
}

void WebFont::draw(gfx::BitmapContext& context, std::string_view utf8, float x, float baseline,
                   const gfx::Color& color) const {
    const std::u32string text = wordToDraw(utf8);
    std::vector<gfx::FaceGlyph> glyphs;
    std::vector<gfx::Point> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    float pen = x;
    if (gfx::needsShaping(text)) {
        gfx::ShapedLine line = shaped(text);
        glyphs = std::move(line.glyphs);
        // Shaped positions are relative to the line's start, so the origin is added here. The pen
        // then moves by the whole width, which the decorations need.
        for (const gfx::Point& p : line.positions) positions.push_back({x + p.x, baseline + p.y});
        pen += line.width;
    } else {
        for (char32_t c : text) {
            const Glyph& g = glyphFor(c);
            glyphs.push_back(g.glyph);
            positions.push_back({pen, baseline});
            pen += g.advance;
        }
    }
    context.saveGState();
    context.setFillColor(color);
    // User space has y down while glyph outlines have y up; without this flip the letters would
    // stand upside down.
    context.setTextMatrix(gfx::AffineTransform{1, 0, 0, -1, 0, 0});
    context.setFont(font_.get());
    context.setFontSize(float(size_));
    context.showGlyphsAtPositions(glyphs.data(), positions.data(), glyphs.size());
    if (decoration_ != Decoration::None) {
        // A fourteenth of the size, at least one pixel: 16 px gives 1, 40 px gives 3.
        const float thickness = std::max(1.0f, std::round(float(size_) / 14));
        const float width = pen - x;
        // The decorations are separate bits, so a value of 5 draws both underline and overline.
        // With y down, adding to the baseline goes below it and subtracting goes above.
        if (decoration_ & Decoration::Underline)
            context.fillRect(gfx::Rect{{x, baseline + thickness}, {width, thickness}});
        if (decoration_ & Decoration::LineThrough)
            context.fillRect(gfx::Rect{{x, baseline - std::round(float(xHeight_) / 2)}, {width, thickness}});
        if (decoration_ & Decoration::Overline)
            context.fillRect(gfx::Rect{{x, baseline - float(ascent_)}, {width, thickness}});
    }
    context.restoreGState();
}

}  // namespace web
