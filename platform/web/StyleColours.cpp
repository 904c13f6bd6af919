// Declarations CSS drops as invalid (colours that are not colours, lengths
// below zero where none may be), dropped from a sheet's text in one pass
// (StyleColours.h).
//
// Sections: colours · declarations · the sheet's pass
#include "platform/web/StyleColours.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/web/AsciiText.h"

namespace web {
namespace {

// --- colours ---------------------------------------------------------------------

// CSS's named colours, sorted for a binary search.
constexpr std::array<std::string_view, 150> kNamedColours = {
    "aliceblue",
    "antiquewhite",
    "aqua",
    "aquamarine",
    "azure",
    "beige",
    "bisque",
    "black",
    "blanchedalmond",
    "blue",
    "blueviolet",
    "brown",
    "burlywood",
    "cadetblue",
    "chartreuse",
    "chocolate",
    "coral",
    "cornflowerblue",
    "cornsilk",
    "crimson",
    "currentcolor",
    "cyan",
    "darkblue",
    "darkcyan",
    "darkgoldenrod",
    "darkgray",
    "darkgreen",
    "darkgrey",
    "darkkhaki",
    "darkmagenta",
    "darkolivegreen",
    "darkorange",
    "darkorchid",
    "darkred",
    "darksalmon",
    "darkseagreen",
    "darkslateblue",
    "darkslategray",
    "darkslategrey",
    "darkturquoise",
    "darkviolet",
    "deeppink",
    "deepskyblue",
    "dimgray",
    "dimgrey",
    "dodgerblue",
    "firebrick",
    "floralwhite",
    "forestgreen",
    "fuchsia",
    "gainsboro",
    "ghostwhite",
    "gold",
    "goldenrod",
    "gray",
    "green",
    "greenyellow",
    "grey",
    "honeydew",
    "hotpink",
    "indianred",
    "indigo",
    "ivory",
    "khaki",
    "lavender",
    "lavenderblush",
    "lawngreen",
    "lemonchiffon",
    "lightblue",
    "lightcoral",
    "lightcyan",
    "lightgoldenrodyellow",
    "lightgray",
    "lightgreen",
    "lightgrey",
    "lightpink",
    "lightsalmon",
    "lightseagreen",
    "lightskyblue",
    "lightslategray",
    "lightslategrey",
    "lightsteelblue",
    "lightyellow",
    "lime",
    "limegreen",
    "linen",
    "magenta",
    "maroon",
    "mediumaquamarine",
    "mediumblue",
    "mediumorchid",
    "mediumpurple",
    "mediumseagreen",
    "mediumslateblue",
    "mediumspringgreen",
    "mediumturquoise",
    "mediumvioletred",
    "midnightblue",
    "mintcream",
    "mistyrose",
    "moccasin",
    "navajowhite",
    "navy",
    "oldlace",
    "olive",
    "olivedrab",
    "orange",
    "orangered",
    "orchid",
    "palegoldenrod",
    "palegreen",
    "paleturquoise",
    "palevioletred",
    "papayawhip",
    "peachpuff",
    "peru",
    "pink",
    "plum",
    "powderblue",
    "purple",
    "rebeccapurple",
    "red",
    "rosybrown",
    "royalblue",
    "saddlebrown",
    "salmon",
    "sandybrown",
    "seagreen",
    "seashell",
    "sienna",
    "silver",
    "skyblue",
    "slateblue",
    "slategray",
    "slategrey",
    "snow",
    "springgreen",
    "steelblue",
    "tan",
    "teal",
    "thistle",
    "tomato",
    "transparent",
    "turquoise",
    "violet",
    "wheat",
    "white",
    "whitesmoke",
    "yellow",
    "yellowgreen",
};

// The five characters CSS counts as white space. Unlike std::isspace this leaves out the vertical
// tab and does not depend on the locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Returns a view into the same text, so it is good only as long as the text behind `s` is; a value
// of nothing but blanks comes back empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A number, optionally followed by `suffix` (case aside; empty: none).
bool isNumber(std::string_view s, std::string_view suffix) {
    // The suffix is optional: `50` passes for `%` just as `50%` does. It is taken off only when
    // something stands before it, so a lone `%` stays and fails below.
    if (!suffix.empty() && s.size() > suffix.size() &&
        equalsIgnoringAsciiCase(s.substr(s.size() - suffix.size()), suffix))
        s.remove_suffix(suffix.size());
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    bool digits = false, point = false;
    for (const char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed, so `.`, `+` and an empty text fail while `.5` and `5.` pass.
    // An exponent such as `1e3` fails at its letter.
    return digits;
}

bool isHue(std::string_view s) {
    // isNumber also passes a text without the unit, so the second test here singles out one that
    // really carries it; a bare number is left to the last line. `100grad` fails for `rad`
    // (leaving `100g`) but passes for `grad`.
    for (const std::string_view unit : {"deg", "grad", "rad", "turn"})
        if (isNumber(s, unit) && !isNumber(s, "")) return true;
    return isNumber(s, "");
}

// Checks the form only, not the range: `300` and `-20%` both pass, and one function may mix
// numbers and percentages.
bool isComponent(std::string_view s) {
    return isNumber(s, "") || isNumber(s, "%");
}

// `rgb(…)`, `rgba(…)`, `hsl(…)`, `hsla(…)` with their arguments.
bool isColourFunction(std::string_view value) {
    const size_t open = value.find('(');
    // Finding a `(` proves the value is not empty, which back() needs. With the `)` at the end
    // there are at least two characters from `open` on, so the length taken for `inside` cannot
    // wrap below zero.
    if (open == std::string_view::npos || value.back() != ')') return false;
    const std::string name = asciiLowercase(value.substr(0, open));
    const bool hsl = name == "hsl" || name == "hsla";
    if (!hsl && name != "rgb" && name != "rgba") return false;
    const std::string_view inside = value.substr(open + 1, value.size() - open - 2);
    std::vector<std::string_view> parts;
    // One comma anywhere settles the syntax for all the arguments. Blanks and `/` then separate
    // nothing, so `1 2,3,4` has the part `1 2`, which fails as a number.
    bool commas = inside.find(',') != std::string_view::npos;
    size_t slash = std::string_view::npos;  // the index of the part after a `/`
    size_t start = 0;
    // Cuts the part from `start` up to the separator at `end` and moves `start` past that
    // separator, so calls must come in rising order of `end`.
    const auto take = [&](size_t end) {
        const std::string_view part = trimmed(inside.substr(start, end - start));
        start = end + 1;
        return part;
    };
    // Runs one step past the last character, where an imagined comma ends the last part. An empty
    // last part is so caught too: `1,2,3,` fails.
    for (size_t i = 0; i <= inside.size(); ++i) {
        const bool end = i == inside.size();
        const char c = end ? ',' : inside[i];
        if (commas ? (c == ',' || end) : (isBlank(c) || c == '/' || end)) {
            const std::string_view part = take(i);
            if (!part.empty()) {
                // With blanks as separators an empty part is only a run of them, as in `1  2` or
                // around a `/`, and is passed over.
                parts.push_back(part);
            } else if (commas) {
                return false;  // `rgb(1,,2)`
            }
            if (!commas && c == '/') {
                if (slash != std::string_view::npos) return false;
                // The part before the `/` is already in the list, so this is the number of parts
                // ahead of it: 3 for both `1 2 3/.5` and `1 2 3 / .5`.
                slash = parts.size();
            }
        }
    }
    if (parts.size() != 3 && parts.size() != 4) return false;
    // The `/` must stand between the third part and a fourth: `1 2 / 3` has it at 2, and `1 2 3 /`
    // has nothing after it. The next line refuses four parts by blanks without a `/`.
    if (!commas && slash != std::string_view::npos && (slash != 3 || parts.size() != 4)) return false;
    if (!commas && slash == std::string_view::npos && parts.size() == 4) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Only the first argument of hsl may carry an angle's unit; the alpha, when given, is
        // tested like the other components.
        const bool valid = i == 0 && hsl ? isHue(parts[i]) : isComponent(parts[i]);
        if (!valid) return false;
    }
    return true;
}

// --- declarations ----------------------------------------------------------------

// Whether a token of a shorthand claims to be a colour (a `#` or a colour function).
bool looksLikeColour(std::string_view token) {
    if (!token.empty() && token.front() == '#') return true;
    // Only the name before the first parenthesis is judged, so a colour inside another function,
    // as in `linear-gradient(rgb(…), …)`, does not make the token a colour.
    const size_t open = token.find('(');
    if (open == std::string_view::npos) return false;
    const std::string name = asciiLowercase(token.substr(0, open));
    return name == "rgb" || name == "rgba" || name == "hsl" || name == "hsla";
}

// The blank-separated tokens of a value, a parenthesised group kept whole.
std::vector<std::string_view> tokensOf(std::string_view value) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && isBlank(value[i])) ++i;
        const size_t start = i;
        int depth = 0;
        // Blanks inside parentheses do not end a token: `1px solid rgb(1, 2, 3)` gives three. A
        // `)` without its opening leaves the depth at zero, so later blanks still separate.
        while (i < value.size() && (depth > 0 || !isBlank(value[i]))) {
            if (value[i] == '(') ++depth;
            if (value[i] == ')' && depth > 0) --depth;
            ++i;
        }
        if (i > start) tokens.push_back(value.substr(start, i - start));
    }
    return tokens;
}

// Tested against the whole value, so one of these words among other tokens does not count.
bool isWideKeyword(std::string_view value) {
    const std::string v = asciiLowercase(value);
    return v == "inherit" || v == "initial" || v == "unset";
}

// How a property's value is judged: not for colours, as exactly one colour, as one to four
// colours, or as a mix where only the tokens that look like a colour are tested.
enum class ColourProperty { None, One, UpToFour, Shorthand };

ColourProperty colourPropertyOf(std::string_view name) {
    const std::string n = asciiLowercase(name);
    if (n == "color" || n == "background-color" || n == "outline-color" || n == "border-top-color" ||
        n == "border-right-color" || n == "border-bottom-color" || n == "border-left-color")
        return ColourProperty::One;
    if (n == "border-color") return ColourProperty::UpToFour;
    if (n == "background" || n == "border" || n == "outline" || n == "border-top" || n == "border-right" ||
        n == "border-bottom" || n == "border-left")
        return ColourProperty::Shorthand;
    return ColourProperty::None;
}

// `value` without a trailing `!important`.
std::string_view withoutImportance(std::string_view value) {
    value = trimmed(value);
    // The last `!` is the one looked at, and blanks may follow it, as in `red ! important`. When
    // another word follows, the value is returned with it and is judged as it stands.
    const size_t bang = value.rfind('!');
    if (bang != std::string_view::npos &&
        equalsIgnoringAsciiCase(trimmed(value.substr(bang + 1)), "important"))
        value = trimmed(value.substr(0, bang));
    return value;
}

// The properties whose lengths CSS forbids below zero: paddings, sizes,
// border widths (alone or in a border shorthand).
bool forbidsNegativeLengths(std::string_view name) {
    const std::string n = asciiLowercase(name);
    // `padding` has seven letters, so a first hyphen at index 7 means `padding-` and a side, while
    // a longer word that merely starts the same way is refused.
    if (n.rfind("padding", 0) == 0) return n == "padding" || n.find('-') == 7;
    for (const char* size : {"width", "height", "min-width", "min-height", "max-width", "max-height"})
        if (n == size) return true;
    if (n.rfind("border", 0) != 0) return false;
    // The empty side yields `border` and `border-width`. Names such as `border-radius` and
    // `border-left-color` match none of the ten built here.
    for (const char* side : {"", "-top", "-right", "-bottom", "-left"})
        if (n == std::string("border") + side || n == std::string("border") + side + "-width") return true;
    return false;
}

// A number below zero with a unit or a percentage (`-1cm`, `-.5em`, `-3%`; `-0px` is zero).
bool isNegativeLength(std::string_view token) {
    if (token.size() < 2 || token.front() != '-') return false;
    size_t unit = token.size();
    // Walks back over the unit but stops after the sign: `-.5em` leaves `-.5`. A token without a
    // unit is left whole, so `-1` counts as well.
    while (unit > 1 && (std::isalpha(static_cast<unsigned char>(token[unit - 1])) || token[unit - 1] == '%'))
        --unit;
    const std::string_view number = token.substr(0, unit);
    // isNumber goes first so that strtod reads the whole text and no form that only strtod knows.
    // The copy gives strtod the terminating zero a view lacks. Minus zero is not below zero, so
    // `-0px` is kept.
    return isNumber(number, "") && std::strtod(std::string(number).c_str(), nullptr) < 0;
}

// Whether a declaration (`name: value`, comments gone) should be dropped.
bool dropsDeclaration(std::string_view declaration) {
    const size_t colon = declaration.find(':');
    // Text without a colon, such as the blanks before a `}` or an `@import`, is no declaration and
    // is kept.
    if (colon == std::string_view::npos) return false;
    const std::string_view name = trimmed(declaration.substr(0, colon));
    const ColourProperty kind = colourPropertyOf(name);
    const bool lengths = forbidsNegativeLengths(name);
    if (kind == ColourProperty::None && !lengths) return false;
    const std::string_view value = withoutImportance(declaration.substr(colon + 1));
    if (isWideKeyword(value)) return false;
    const std::vector<std::string_view> tokens = tokensOf(value);
    // Comes before the colours because the border shorthands are judged for both: `border: -1px
    // solid red` goes here although its colour is good.
    if (lengths && std::any_of(tokens.begin(), tokens.end(), isNegativeLength)) return true;
    switch (kind) {
        case ColourProperty::One:
            return !isCssColour(value);
        case ColourProperty::UpToFour:
            // The test for no tokens is needed, since all_of is true of an empty list and
            // `border-color:` would be kept.
            return tokens.empty() || tokens.size() > 4 ||
                   !std::all_of(tokens.begin(), tokens.end(),
                                [](std::string_view t) { return isCssColour(t); });
        case ColourProperty::Shorthand:
            // Other words are not judged, because they may be a style, a width or a keyword:
            // `border: 1px solid #00` is dropped, `border: 1px solid bleu` is kept.
            return std::any_of(tokens.begin(), tokens.end(),
                               [](std::string_view t) { return looksLikeColour(t) && !isCssColour(t); });
        case ColourProperty::None:
            break;
    }
    return false;
}

}  // namespace

// --- the sheet's pass ------------------------------------------------------------

bool isCssColour(std::string_view value) {
    value = trimmed(value);
    if (value.empty()) return false;
    if (value.front() == '#') {
        const std::string_view digits = value.substr(1);
        const size_t n = digits.size();
        return (n == 3 || n == 4 || n == 6 || n == 8) &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    }
    if (value.find('(') != std::string_view::npos) return isColourFunction(value);
    // The table is in lower case and the search needs it sorted, so a new name must go in its
    // alphabetical place or lookups can miss it.
    return std::binary_search(kNamedColours.begin(), kNamedColours.end(), asciiLowercase(value));
}

std::string withInvalidDeclarationsDropped(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    // The declaration under way: where it starts in `css`, and its text without comments.
    size_t start = 0;
    // Decisions are made on this copy, while the output is cut from `css` itself, so a kept
    // declaration keeps its comments and spacing.
    std::string declaration;
    int depth = 0;
    // Ends the declaration at `end`: kept as written, or left out.
    const auto close = [&](size_t end) {
        // The terminator at `end` is not copied here; the loop adds it afterwards even when the
        // declaration goes. `color: red; color: #00; top: 0` becomes `color: red;; top: 0`, and
        // CSS allows the empty declaration.
        if (!dropsDeclaration(declaration)) out.append(css.substr(start, end - start));
        declaration.clear();
        start = end;
    };
    size_t i = 0;
    while (i < css.size()) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
            declaration.push_back(' ');
            continue;
        }
        if (c == '"' || c == '\'') {
            // A string is taken whole, so a `;`, brace or parenthesis in it has no effect. It also
            // ends at a line break, so one left open does not swallow the rest of the sheet.
            size_t j = i + 1;
            while (j < css.size() && css[j] != c && css[j] != '\n') j += css[j] == '\\' ? 2 : 1;
            // Steps past the closing quote. A backslash as the last character moves `j` beyond the
            // end, hence the limit.
            j = std::min(j + 1, css.size());
            declaration.append(css.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        // Inside parentheses these characters are plain text, as the `;` in
        // `url(data:image/png;base64,…)`.
        if (depth == 0 && (c == ';' || c == '}')) {
            close(i);
        } else if (depth == 0 && c == '{') {
            // A prelude (a selector, an at-rule's), never a declaration.
            declaration.clear();
            // Copied without being judged, since a selector can hold a colon: `a:hover` would
            // otherwise be split into a name and a value.
            out.append(css.substr(start, i - start));
            start = i;
        }
        // `start` equals `i` for these characters only when a branch above has just set it, which
        // tells a real terminator from one inside parentheses. The latter joins the declaration's
        // text.
        if (start == i && (c == ';' || c == '{' || c == '}')) {
            out.push_back(c);
            start = i + 1;
        } else {
            declaration.push_back(c);
        }
        ++i;
    }
    // The last declaration may have no terminator, as is usual in a `style` attribute.
    close(css.size());
    return out;
}

}  // namespace web
