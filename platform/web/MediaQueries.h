#pragma once
// Media queries decided by the web view itself, for the device pages are
// drawn on: a colour screen (8 bits a component, 96 dpi) of the page's
// viewport, light, never print. The layout engine's own reading counts
// features it does not know as true (`prefers-color-scheme: dark` would
// hold) and ignores the media of `style` elements, `link` style sheets and
// `@import`; so every media list is decided here, and the engine sees only
// the answer. A document remembers the lists it was built with
// (MediaDecisions), so a view of another size can tell whether they still
// decide alike or the page must be built again.
//
//   mediaListMatches("screen and (max-width: 480px)", {320, 480})   // true
//   mediaListMatches("(prefers-color-scheme: dark)", {320, 480})    // false
//   withMediaDecided("@media print { p { color: red } }", {320, 480})
//       // "@media not all { p { color: red } }"
//
// Answered: the types `all` and `screen` (every other type is false); width,
// height, device-width, device-height (the viewport), aspect-ratio and
// device-aspect-ratio, orientation, color (8), color-index and monochrome
// (0), resolution (96 dpi, 1 dppx), grid (0), each with min-/max- where it
// has them and in the range form (`width >= 600px`, `400px < width <=
// 800px`); the keyword features of a desktop's light screen read with a
// mouse, without scripts (prefers-color-scheme `light`, hover `hover`,
// pointer `fine`, scripting `none`, … : kKeywordFeatures). Conditions nest
// in parentheses and join with `and` or `or` (not both at one level),
// `not (…)` negates one; a value may be `calc(…)` (+ - * / and parentheses
// over lengths, resolutions or numbers). Lengths in px, em and rem (16 px),
// ex and ch (8 px), vw, vh, vmin and vmax of the viewport, pt, pc, in, cm,
// mm and Q; no value below 0, whole numbers for the colour features, 0 or 1
// for grid.
//
// An unknown feature or value, and anything else in parentheses or a
// function, is unknown: it does not hold, nor does `not` of it, while `or`
// and `and` decide around it where they can (`(x) or (color)` holds). A
// malformed query (`not or`, `and` and `or` mixed, a type `or`, `and(`
// against its parenthesis) does not hold, `not` or no `not`; the rest of
// its list still applies.
//
// Style sheet text is read in one pass: each `@media` or `@import` prelude
// is read once, up to its `{`, `;` or `}` outside parentheses, comments and
// strings, and the text after it is never read again; so the work is
// linear in the sheet's length, whatever it holds. The text between the
// characters that matter is passed by memchr, not a character at a time:
// 512 KB of `@media ` is decided faster than a comment of that size is
// copied and read by the layout engine.
//
// Pure functions and a plain value; any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/gfx/Geometry.h"

namespace web {

// Whether a comma-separated media query list holds ("" holds).
bool mediaListMatches(std::string_view list, gfx::Size viewport);

// Style sheet text with the prelude of each `@media` rule replaced by `all`
// or `not all` as it holds, and each `@import` with a media list kept
// without it where the list holds and left out where it does not. An
// `@media` or `@import` that is not a rule (an `@media` ended by `;`, `}`
// or the sheet's end before its block; an `@import` ended by anything but
// `;`) is left out up to its end, as CSS drops it: the engine never reads a
// media list. Comments and strings are left alone; nothing else changes.
std::string withMediaDecided(std::string_view css, gfx::Size viewport);

// The media lists one document was decided on (its `style` and `link`
// elements' media, its sheets' `@media` and `@import` preludes), each once,
// at the viewport it was built for; and the characters of sheet text read
// deciding them.
class MediaDecisions {
public:
    explicit MediaDecisions(gfx::Size viewport) : viewport_(viewport) {}

    gfx::Size viewport() const { return viewport_; }
    // mediaListMatches on the viewport, the list remembered.
    bool matches(std::string_view list);
    // withMediaDecided on the viewport, its lists remembered.
    std::string decided(std::string_view css);
    // Whether every list remembered holds on `other` as it does on the viewport.
    bool decideAlikeOn(gfx::Size other) const;
    // The distinct lists remembered.
    size_t lists() const { return lists_.size(); }
    // Characters of sheet text `decided` read so far, by whatever code:
    // the text reaches the pass only through a reader that counts each
    // character read, each stretch copied, and every byte each look for one
    // of the characters of interest (memchr) passed, which passes each
    // stretch of text at most once for each of those characters (4 in the
    // text, 8 in a prelude). Each byte is copied or read about once, its
    // prelude's again: at most 14 times the text given it.
    size_t charactersRead() const { return charactersRead_; }

private:
    // `list` lowercased, comments gone: decided and remembered.
    bool decide(std::string list);

    gfx::Size viewport_;
    std::unordered_set<std::string> lists_;
    size_t charactersRead_ = 0;
};

}  // namespace web
