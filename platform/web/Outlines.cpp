// Outlines found in a built page and drawn after it (Outlines.h).
#include "platform/web/Outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/AsciiText.h"
#include "platform/web/StyleColours.h"

namespace web {
namespace {

// A drawn style, or none for `none`, `hidden` and what is not a style.
struct StyleName {
    std::string_view name;
    // An empty optional still marks a word that was recognised: `none` read after `solid` replaces
    // it, while an unknown word leaves the style as it was.
    std::optional<OutlineStyle> style;
};
constexpr StyleName kStyles[] = {
    {"none", std::nullopt},           {"hidden", std::nullopt},         {"solid", OutlineStyle::Solid},
    {"auto", OutlineStyle::Solid},    {"dotted", OutlineStyle::Dotted}, {"dashed", OutlineStyle::Dashed},
    {"double", OutlineStyle::Double}, {"inset", OutlineStyle::Inset},   {"outset", OutlineStyle::Outset},
    {"groove", OutlineStyle::Groove}, {"ridge", OutlineStyle::Ridge}};

// The answer points into kStyles, so it stays valid for the whole run. Null means the token is not
// a style word at all, which differs from an entry whose style is empty.
const StyleName* styleNamed(std::string_view token) {
    for (const StyleName& s : kStyles)
        if (equalsIgnoringAsciiCase(token, s.name)) return &s;
    return nullptr;
}

// A length in pixels (px, em of `fontSize`, or a bare 0), or none.
std::optional<int> pixelsOf(std::string_view token, int fontSize) {
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    // strtod needs a terminated string and the token may be a slice of a longer value, hence the
    // copy. `end` and `unit` point into it, so it has to outlive them.
    const std::string text(token);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Nothing numeric at the front (`auto`) is no length, and neither are the words `inf` and
    // `nan`, which strtod would accept.
    if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    const std::string_view unit(end);
    // Without a unit only 0 passes: `5` falls through to none. `1.5px` rounds to 2.
    if (unit.empty() ? value == 0 : equalsIgnoringAsciiCase(unit, "px")) return int(std::lround(value));
    // `0.5em` in a 16 pixel font gives 8.
    if (equalsIgnoringAsciiCase(unit, "em")) return int(std::lround(value * fontSize));
    return std::nullopt;
}

// A width in pixels, or none.
std::optional<int> outlineWidth(std::string_view token, int fontSize) {
    if (equalsIgnoringAsciiCase(token, "thin")) return 1;
    if (equalsIgnoringAsciiCase(token, "medium")) return 3;
    if (equalsIgnoringAsciiCase(token, "thick")) return 5;
    const std::optional<int> width = pixelsOf(token, fontSize);
    // Negative widths are refused here and not in pixelsOf, because collect reads `outline-offset`
    // through pixelsOf too, and an offset may lie below 0.
    if (!width || *width < 0) return std::nullopt;
    return width;
}

struct OutlineValues {
    // Points at an entry from the start, so collect can read through it without a null check; an
    // element with no outline declarations ends with an empty style.
    const StyleName* style = &kStyles[0];  // none
    // The same as `medium`, so `outline: solid` alone is 3 pixels wide.
    int width = 3;
    std::string colour;  // empty: the element's colour
};

// Tries the token as a style, then a width, then a colour. What is none of these changes nothing,
// and of two tokens of one kind the later wins.
void readToken(OutlineValues& values, std::string_view token, int fontSize) {
    if (const StyleName* style = styleNamed(token)) {
        values.style = style;
    } else if (const std::optional<int> width = outlineWidth(token, fontSize)) {
        values.width = *width;
    } else if (isCssColour(token)) {
        values.colour = std::string(token);
    }
}

// Splits a declaration's value at spaces outside parentheses and hands each piece to readToken:
// `2px solid rgb(1, 2, 3)` gives `2px`, `solid` and `rgb(1, 2, 3)`. Null, for a property not
// declared, leaves the values read so far.
void readValue(OutlineValues& values, const char* value, int fontSize) {
    if (!value) return;
    const std::string_view text(value);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t end = i;
        int depth = 0;
        // Inside parentheses a space belongs to the token; once the closing one has brought the
        // depth back to 0, the next space ends it.
        while (end < text.size() && (depth > 0 || text[end] != ' ')) {
            depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
            ++end;
        }
        // After trailing spaces `end` equals `i` at the end of the text, and there is no token to
        // read.
        if (end > i) readToken(values, text.substr(i, end - i), fontSize);
        i = end;
    }
}

// Adds the element's own outline before its children's, so a descendant's outline is drawn later
// and lies on top. It calls itself once for each level of the tree.
void collect(const litehtml::element::ptr& element, std::vector<ElementOutline>& outlines) {
    OutlineValues values;
    const int fontSize = element->get_font_size();
    // The shorthand has to be read first: the three calls after it overwrite only what their own
    // properties name. `false` asks for the element's own declaration, as outlines are not
    // inherited.
    readValue(values, element->get_style_property("outline", false, nullptr), fontSize);
    readValue(values, element->get_style_property("outline-style", false, nullptr), fontSize);
    readValue(values, element->get_style_property("outline-width", false, nullptr), fontSize);
    readValue(values, element->get_style_property("outline-color", false, nullptr), fontSize);
    if (values.style->style && values.width > 0) {
        litehtml::web_color colour = element->get_color("color", true);
        // `currentcolor` is the colour already taken from the element, so only another name or
        // value is parsed.
        if (!values.colour.empty() && !equalsIgnoringAsciiCase(values.colour, "currentcolor"))
            colour =
                litehtml::web_color::from_string(values.colour.c_str(), element->get_document()->container());
        const char* offset = element->get_style_property("outline-offset", false, nullptr);
        // A missing offset, or one that cannot be read, counts as 0.
        const std::optional<int> pixels = offset ? pixelsOf(offset, fontSize) : std::nullopt;
        outlines.push_back({element, values.width, pixels.value_or(0), *values.style->style, colour});
    }
    for (size_t i = 0, n = element->get_children_count(); i < n; ++i)
        collect(element->get_child(int(i)), outlines);
}

// --- drawing ----------------------------------------------------------------------

gfx::Rect inset(const gfx::Rect& r, float by) {
    // The far edges move in as well, so the size shrinks by twice `by`: 10 wide, inset by 2, is 6
    // wide.
    return gfx::Rect{{r.origin.x + by, r.origin.y + by}, {r.size.width - 2 * by, r.size.height - 2 * by}};
}

// A band `w` wide inside `r`: its top and left sides in one colour, its
// bottom and right in another.
void fillBand(gfx::BitmapContext& c, const gfx::Rect& r, float w, const gfx::Color& topLeft,
              const gfx::Color& bottomRight) {
    const float x = r.origin.x, y = r.origin.y, width = r.size.width, height = r.size.height;
    c.setFillColor(topLeft);
    // Top and bottom take the full width and the sides only the height between them, so no pixel
    // is painted twice and a translucent colour stays even. In a 10 by 10 band 2 wide, the sides
    // are 6 high.
    c.fillRect(gfx::Rect{{x, y}, {width, w}});
    c.fillRect(gfx::Rect{{x, y + w}, {w, height - 2 * w}});
    c.setFillColor(bottomRight);
    c.fillRect(gfx::Rect{{x, y + height - w}, {width, w}});
    c.fillRect(gfx::Rect{{x + width - w, y + w}, {w, height - 2 * w}});
}

// Dots (round) or dashes along each side of a band `w` wide inside `r`,
// `step` apart from the start of one to the next, each `length` long.
void fillMarks(gfx::BitmapContext& c, const gfx::Rect& r, float w, float length, float step, bool round) {
    // `across` is the thickness of the band and `along` the extent in the side's direction; the
    // two swap places for the vertical sides.
    const auto mark = [&](float x, float y, float across, float along, bool horizontal) {
        const gfx::Rect m =
            horizontal ? gfx::Rect{{x, y}, {along, across}} : gfx::Rect{{x, y}, {across, along}};
        if (round) {
            c.beginPath();
            c.addEllipseInRect(m);
            c.fillPath();
        } else {
            c.fillRect(m);
        }
    };
    const float x = r.origin.x, y = r.origin.y, width = r.size.width, height = r.size.height;
    // The step must be above 0 or the loop would not end; it is a multiple of the outline's width,
    // and collect keeps only widths above 0.
    for (float at = 0; at < width; at += step) {
        // The last mark is cut at the edge: with a width of 8, dashes 3 long and 6 apart run from
        // 0 to 3 and from 6 to 8.
        const float along = std::min(length, width - at);
        mark(x + at, y, w, along, true);
        mark(x + at, y + height - w, w, along, true);
    }
    // The corners were covered by the top and bottom marks, so the sides start and stop `w` short
    // of them.
    for (float at = w; at < height - w; at += step) {
        const float along = std::min(length, height - w - at);
        mark(x, y + at, w, along, false);
        mark(x + width - w, y + at, w, along, false);
    }
}

// The band of `style` and colour `colour`, `w` wide, inside `r`.
void drawBand(gfx::BitmapContext& c, const gfx::Rect& r, float w, OutlineStyle style,
              const litehtml::web_color& colour) {
    // The dark side of the shaded styles: each component halved.
    const litehtml::web_color shaded(litehtml::byte(colour.red / 2), litehtml::byte(colour.green / 2),
                                     litehtml::byte(colour.blue / 2), colour.alpha);
    const gfx::Color lit = colourOf(colour), dark = colourOf(shaded);
    // Rounded so that both halves cover whole pixels: a width of 3 splits into 2 outside and 1
    // inside, and a width of 1 leaves nothing for the inner half.
    const float half = std::round(w / 2);
    switch (style) {
        case OutlineStyle::Solid:
            return fillBand(c, r, w, lit, lit);
        case OutlineStyle::Double: {
            // At 2 pixels the two lines would touch, and at 1 a third rounds to 0 and nothing
            // would show.
            if (w < 3) return fillBand(c, r, w, lit, lit);
            // A width of 5 gives lines of 2, the inner one starting 3 in, with a gap of 1 between
            // them.
            const float line = std::round(w / 3);
            fillBand(c, r, line, lit, lit);
            return fillBand(c, inset(r, w - line), line, lit, lit);
        }
        case OutlineStyle::Dotted:
            // fillMarks sets no colour of its own, so it is set before the call.
            c.setFillColor(lit);
            return fillMarks(c, r, w, w, 2 * w, true);
        case OutlineStyle::Dashed:
            c.setFillColor(lit);
            return fillMarks(c, r, w, 3 * w, 6 * w, false);
        case OutlineStyle::Inset:
            return fillBand(c, r, w, dark, lit);
        case OutlineStyle::Outset:
            return fillBand(c, r, w, lit, dark);
        case OutlineStyle::Groove:
            fillBand(c, r, half, dark, lit);
            return fillBand(c, inset(r, half), w - half, lit, dark);
        case OutlineStyle::Ridge:
            fillBand(c, r, half, lit, dark);
            return fillBand(c, inset(r, half), w - half, dark, lit);
    }
}

}  // namespace

gfx::Color colourOf(const litehtml::web_color& c) {
    return gfx::Color{float(c.red) / 255, float(c.green) / 255, float(c.blue) / 255, float(c.alpha) / 255};
}

std::vector<ElementOutline> outlinesUnder(const litehtml::element::ptr& root) {
    std::vector<ElementOutline> outlines;
    if (root) collect(root, outlines);
    return outlines;
}

void drawOutlines(gfx::BitmapContext& context, const std::vector<ElementOutline>& outlines,
                  const gfx::Rect& clip) {
    for (const ElementOutline& outline : outlines) {
        const litehtml::element& el = *outline.element;
        // Visibility and placement are read at drawing time, not when the outlines were collected,
        // so a new layout of the same document needs no new list.
        if (!el.is_visible() || el.get_display() == litehtml::display_none) continue;
        const litehtml::position content = el.get_placement();
        const litehtml::margins padding = el.get_paddings(), borders = el.get_borders();
        const int out = outline.width + outline.offset;  // from the border box to the outline's outer edge
        // Content 100 wide, padding 10 and borders 1 on each side, outline 2 and offset 3: `out`
        // is 5 and the width 100 + 20 + 2 + 10 = 132.
        const float width = float(content.width + padding.width() + borders.width() + 2 * out);
        const float height = float(content.height + padding.height() + borders.height() + 2 * out);
        const float w = float(outline.width);
        // A content box 30 wide without padding or borders, with outline 2 and offset -20, comes
        // to 30 - 36 = -6, which is below 4 and not drawn.
        if (width < 2 * w || height < 2 * w) continue;  // drawn inwards past its own width
        const gfx::Rect around{{float(content.x - padding.left - borders.left - out),
                                float(content.y - padding.top - borders.top - out)},
                               {width, height}};
        // Only outlines wholly outside the clip are passed over; one that just touches its edge is
        // still drawn.
        if (around.origin.x > clip.origin.x + clip.size.width ||
            around.origin.y > clip.origin.y + clip.size.height ||
            around.origin.x + around.size.width < clip.origin.x ||
            around.origin.y + around.size.height < clip.origin.y)
            continue;
        context.saveGState();
        drawBand(context, around, w, outline.style, outline.colour);
        context.restoreGState();
    }
}

}  // namespace web
