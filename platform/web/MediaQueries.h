#pragma once
// Media queries decided by the web view itself, for the device pages are
// drawn on: a colour screen (8 bits a component, 96 dpi) of the view's size,
// light, never print. The layout engine's own reading counts features it
// does not know as true (`prefers-color-scheme: dark` would hold) and
// ignores the media of `style` elements, `link` style sheets and `@import`;
// so every media list is decided here, once per parse (a document's
// viewport does not change), and the engine sees only the answer.
//
//   mediaListMatches("screen and (max-width: 480px)", {320, 480})   // true
//   mediaListMatches("(prefers-color-scheme: dark)", {320, 480})    // false
//   withMediaDecided("@media print { p { color: red } }", {320, 480})
//       // "@media not all { p { color: red } }"
//
// Answered: the types `all` and `screen` (every other type is false); width,
// height, device-width, device-height (the view), aspect-ratio and
// device-aspect-ratio, orientation, color (8), color-index and monochrome
// (0), resolution (96 dpi, 1 dppx), grid (0), each with min-/max- where it
// has them and in the range form (`width >= 600px`); prefers-color-scheme
// (`light`). Any other feature, and any malformed query, is false.
// Lengths in px, em and rem (16 px), pt, pc, in, cm, mm and Q.
//
// Pure functions; any thread.
#include <string>
#include <string_view>

#include "platform/gfx/Geometry.h"

namespace web {

// Whether a comma-separated media query list holds ("" holds).
bool mediaListMatches(std::string_view list, gfx::Size viewport);

// Style sheet text with the prelude of each `@media` rule replaced by `all`
// or `not all` as it holds, and each `@import` with a media list kept
// without it where the list holds and left out where it does not. Comments
// and strings are left alone; nothing else changes.
std::string withMediaDecided(std::string_view css, gfx::Size viewport);

}  // namespace web
