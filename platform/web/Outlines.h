#pragma once
// Outlines, which the layout engine keeps as declarations but never draws:
// found once a page is built (one walk of its tree) and drawn after the
// page, outside each element's border box, without moving anything.
//
// Read: `outline` (a width, a style and a colour in any order) and then
// `outline-width`, `outline-style` and `outline-color`, which win over
// the shorthand whatever order the sheet gave them; and `outline-offset`,
// the gap between the border box and the outline (px or em; below 0 it is
// drawn over the box). A width is `thin` (1), `medium` (3), `thick` (5) or
// pixels; the colour, the element's `color` unless given. Styles: solid and
// `auto` as one band; dotted (round dots a width across, a width apart),
// dashed (dashes three widths long, as far apart), double (two lines of a
// third of the width each, with the rest between them; solid below 3
// pixels), inset and outset (the top and left sides shaded, or the bottom
// and right), groove and ridge (each half of the band shaded the other way
// round); `none` and `hidden` draw nothing.
//
// Main thread, with the document they were found in.
#include <litehtml.h>

#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Geometry.h"

namespace web {

enum class OutlineStyle { Solid, Dotted, Dashed, Double, Inset, Outset, Groove, Ridge };

struct ElementOutline {
    litehtml::element::ptr element;
    int width = 0;
    int offset = 0;  // from the border box outwards; below 0, inwards
    OutlineStyle style = OutlineStyle::Solid;
    litehtml::web_color colour;
};

// The engine's colour as the drawing context takes it (also the page's
// other drawing: PageContainer).
gfx::Color colourOf(const litehtml::web_color& colour);

// The outlines of the elements under `root` (itself included), in tree order.
std::vector<ElementOutline> outlinesUnder(const litehtml::element::ptr& root);

// Each outline that meets `clip` drawn into `context` (page pixels, y down).
void drawOutlines(gfx::BitmapContext& context, const std::vector<ElementOutline>& outlines,
                  const gfx::Rect& clip);

}  // namespace web
