#pragma once
// Colour declarations that are not colours, left out of a style sheet
// before the layout engine reads it. The engine reads a colour leniently
// (`#00fg00` as some green, `#00` as black) where CSS drops the
// declaration, so the earlier one for the property stays in force:
//
//   withInvalidColoursDropped("p { color: green; color: #00fg00 }")
//       // "p { color: green; }"
//
// Checked: `color`, `background-color`, `outline-color`, `border-color`
// (one to four colours) and `border-<side>-color` hold only colours;
// the shorthands `background`, `border`, `border-<side>` and `outline`
// are dropped for a token that would be a colour and is not one (a `#`
// token, an `rgb[a]()` or `hsl[a]()`). A colour is `#` and 3, 4, 6 or 8
// hex digits, a named colour, `transparent`, `currentcolor`, or
// `rgb[a]()`/`hsl[a]()` of three numbers (percentages; a hue's angle)
// and an optional alpha, by commas or by blanks with `/` before the alpha;
// `inherit`, `initial` and `unset` are kept. `!important` is read past.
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

// `css` without the colour declarations whose value is not a colour (above).
std::string withInvalidColoursDropped(std::string_view css);

}  // namespace web
