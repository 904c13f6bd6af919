// Outlines found in a built page and drawn after it (Outlines.h).
#include "platform/web/Outlines.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/web/AsciiText.h"
#include "platform/web/StyleColours.h"

namespace web {
namespace {

bool isOutlineStyle(std::string_view token) {
    for (const std::string_view style : {"none", "hidden", "dotted", "dashed", "solid", "double", "groove",
                                         "ridge", "inset", "outset", "auto"})
        if (equalsIgnoringAsciiCase(token, style)) return true;
    return false;
}

// A width in pixels, or -1 when `token` is none.
int outlineWidth(std::string_view token) {
    if (equalsIgnoringAsciiCase(token, "thin")) return 1;
    if (equalsIgnoringAsciiCase(token, "medium")) return 3;
    if (equalsIgnoringAsciiCase(token, "thick")) return 5;
    const std::string text(token);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || value < 0) return -1;
    const std::string_view unit(end);
    if (unit.empty() ? value == 0 : equalsIgnoringAsciiCase(unit, "px")) return int(value + 0.5);
    return -1;
}

struct OutlineValues {
    std::string style = "none";
    int width = 3;
    std::string colour;  // empty: the element's colour
};

void readToken(OutlineValues& values, std::string_view token) {
    if (isOutlineStyle(token)) {
        values.style = asciiLowercase(token);
    } else if (const int width = outlineWidth(token); width >= 0) {
        values.width = width;
    } else if (isCssColour(token)) {
        values.colour = std::string(token);
    }
}

void readValue(OutlineValues& values, const char* value) {
    if (!value) return;
    const std::string_view text(value);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t end = i;
        int depth = 0;
        while (end < text.size() && (depth > 0 || text[end] != ' ')) {
            depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
            ++end;
        }
        if (end > i) readToken(values, text.substr(i, end - i));
        i = end;
    }
}

void collect(const litehtml::element::ptr& element, std::vector<ElementOutline>& outlines) {
    OutlineValues values;
    readValue(values, element->get_style_property("outline", false, nullptr));
    readValue(values, element->get_style_property("outline-style", false, nullptr));
    readValue(values, element->get_style_property("outline-width", false, nullptr));
    readValue(values, element->get_style_property("outline-color", false, nullptr));
    if (values.style != "none" && values.style != "hidden" && values.width > 0) {
        litehtml::web_color colour = element->get_color("color", true);
        if (!values.colour.empty() && !equalsIgnoringAsciiCase(values.colour, "currentcolor"))
            colour =
                litehtml::web_color::from_string(values.colour.c_str(), element->get_document()->container());
        outlines.push_back({element, values.width, colour});
    }
    for (size_t i = 0, n = element->get_children_count(); i < n; ++i)
        collect(element->get_child(int(i)), outlines);
}

}  // namespace

std::vector<ElementOutline> outlinesUnder(const litehtml::element::ptr& root) {
    std::vector<ElementOutline> outlines;
    if (root) collect(root, outlines);
    return outlines;
}

void drawOutlines(gfx::BitmapContext& context, const std::vector<ElementOutline>& outlines,
                  const gfx::Rect& clip) {
    for (const ElementOutline& outline : outlines) {
        const litehtml::element& el = *outline.element;
        if (!el.is_visible() || el.get_display() == litehtml::display_none) continue;
        const litehtml::position content = el.get_placement();
        const litehtml::margins padding = el.get_paddings(), borders = el.get_borders();
        const int w = outline.width;
        const float left = float(content.x - padding.left - borders.left - w);
        const float top = float(content.y - padding.top - borders.top - w);
        const float width = float(content.width + padding.width() + borders.width() + 2 * w);
        const float height = float(content.height + padding.height() + borders.height() + 2 * w);
        const gfx::Rect around{{left, top}, {width, height}};
        if (around.origin.x > clip.origin.x + clip.size.width ||
            around.origin.y > clip.origin.y + clip.size.height ||
            around.origin.x + around.size.width < clip.origin.x ||
            around.origin.y + around.size.height < clip.origin.y)
            continue;
        const litehtml::web_color& c = outline.colour;
        context.setFillColor(
            gfx::Color{float(c.red) / 255, float(c.green) / 255, float(c.blue) / 255, float(c.alpha) / 255});
        const float side = float(w);
        context.fillRect(gfx::Rect{{left, top}, {width, side}});
        context.fillRect(gfx::Rect{{left, top + height - side}, {width, side}});
        context.fillRect(gfx::Rect{{left, top + side}, {side, height - 2 * side}});
        context.fillRect(gfx::Rect{{left + width - side, top + side}, {side, height - 2 * side}});
    }
}

}  // namespace web
