#pragma once
// Declarations CSS drops as invalid, left out of a style sheet before the
// layout engine reads it, so the earlier one for the property stays in
// force: colours that are not colours, and lengths below zero where CSS
// allows none. The engine reads a colour leniently (`#00fg00` as some
// green, `#00` as black) and applies a negative padding, size or border
// width (`max-height: -1cm` made a box vanish):
//
//   withInvalidDeclarationsDropped("p { color: green; color: #00fg00 }")
//       // "p { color: green; }"
//
// Colours: `color`, `background-color`, `outline-color`, `border-color`
// (one to four colours) and `border-<side>-color` hold only colours;
// the shorthands `background`, `border`, `border-<side>` and `outline`
// are dropped for a token that would be a colour and is not one (a `#`
// token, an `rgb[a]()` or `hsl[a]()`). A colour is `#` and 3, 4, 6 or 8
// hex digits, a named colour, `transparent`, `currentcolor`, or
// `rgb[a]()`/`hsl[a]()` of three numbers (percentages; a hue's angle)
// and an optional alpha, by commas or by blanks with `/` before the alpha;
// `inherit`, `initial` and `unset` are kept. `!important` is read past.
//
// Lengths: `padding` and `padding-<side>`, `width`, `height`, `min-*`,
// `max-*`, `border-width`, `border-<side>-width` and the shorthands
// `border` and `border-<side>` are dropped for a token that is a number
// below zero with a unit or a percentage (`calc()` is left to the engine).
//
// The same pass reads a `style` attribute's declarations (text with no
// `{`: a list of declarations).
//
// One pass: a declaration is the text between `{`, `;` or `}` and the next
// `;` or `}` outside comments, strings and parentheses, and is read once;
// the work is linear in the sheet. Nothing else changes.
//
// Pure functions; any thread.
#include <string>
#include <string_view>

namespace web {

// Whether `value` (blanks around it allowed) is one CSS colour.
bool isCssColour(std::string_view value);

// `css` without the declarations above that CSS drops as invalid.
std::string withInvalidDeclarationsDropped(std::string_view css);

}  // namespace web
