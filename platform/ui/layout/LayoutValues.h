#pragma once
// Parsers for the attribute values of interface files (.layout). Each answers
// nullopt for text it does not accept; numbers are read in the C locale
// whatever the process locale is. Pure functions, any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Color.h"

namespace ui::layout {

// A plain decimal number ("12", "-0.5", "1e3"); no spaces, no hex.
std::optional<double> parseNumber(std::string_view text);
// "x y w h", four numbers separated by spaces; sizes must not be negative.
std::optional<gfx::Rect> parseRect(std::string_view text);
// "#rrggbb", "#rrggbbaa" or "white:W/A". Pattern colours ("pattern:x.png")
// are answered by patternImageName, since they need the bundle.
std::optional<Color> parseColor(std::string_view text);
std::optional<std::string> patternImageName(std::string_view text);

struct FontSpec {
    std::string name;  // e.g. "system-bold"
    float size = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};
// "name size", size > 0.
std::optional<FontSpec> parseFont(std::string_view text);

// "left top" caps of a stretchable image, whole non-negative numbers.
std::optional<std::pair<int, int>> parseCaps(std::string_view text);

using EnumNames = std::vector<std::pair<std::string_view, int64_t>>;
// A name of `names` or a whole number that is one of their values.
std::optional<int64_t> parseEnum(std::string_view text, const EnumNames& names);
// The names of gfx::TextAlignment (labels, fields, text views).
inline const EnumNames kTextAlignmentNames = {{"left", 0}, {"center", 1}, {"right", 2}};
// Space-separated names of `names`, or-ed together ("width height"), or a number.
std::optional<int64_t> parseFlags(std::string_view text, const EnumNames& names);

bool parseBool(std::string_view text, bool& out);

}  // namespace ui::layout
