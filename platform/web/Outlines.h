#pragma once
// Outlines, which the layout engine keeps as declarations but never draws:
// found once a page is built (one walk of its tree) and drawn after the
// page, outside each element's border box, without moving anything.
//
// Read: `outline` (a width, a style and a colour in any order) and then
// `outline-width`, `outline-style` and `outline-color`, which win over
// the shorthand whatever order the sheet gave them. A width is `thin` (1),
// `medium` (3), `thick` (5) or pixels; the colour, the element's `color`
// unless given. Every style but `none` and `hidden` is drawn solid, and
// `outline-offset` is not read.
//
// Main thread, with the document they were found in.
#include <litehtml.h>

#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Geometry.h"

namespace web {

struct ElementOutline {
    litehtml::element::ptr element;
    int width = 0;
    litehtml::web_color colour;
};

// The outlines of the elements under `root` (itself included), in tree order.
std::vector<ElementOutline> outlinesUnder(const litehtml::element::ptr& root);

// Each outline that meets `clip` drawn into `context` (page pixels, y down).
void drawOutlines(gfx::BitmapContext& context, const std::vector<ElementOutline>& outlines,
                  const gfx::Rect& clip);

}  // namespace web
