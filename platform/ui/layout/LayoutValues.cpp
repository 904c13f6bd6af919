/*
 * Turns attribute text into typed values and refuses text that does not fit as a whole.
 * Rectangles, fonts and caps are split by words() and their piece count is checked before any
 * piece is read. Fractional numbers go through parseNumber(), while caps, enums and flags read
 * integers with from_chars directly. No state is kept between calls.
 */
#include "platform/ui/layout/LayoutValues.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace ui::layout {
namespace {

// The pieces are views into `text`, so they must not outlive it. Only the space character
// separates: runs of spaces collapse, but a tab stays inside its word and makes a later number
// parse fail.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<int> hexByte(std::string_view two) {
    // from_chars accepts a leading minus even in base 16, so "-f" would read as -15 without this
    // check on the first character.
    if (two.empty() || !std::isxdigit(static_cast<unsigned char>(two[0]))) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
    if (ec != std::errc() || end != two.data() + two.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end check refuses trailing text: "0x10" stops after the 0. from_chars also reads "inf"
    // and "nan", which isfinite() turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<gfx::Rect> parseRect(std::string_view text) {
    auto parts = words(text);
    if (parts.size() != 4) return std::nullopt;
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        auto n = parseNumber(parts[i]);
        // The bound is tested on the double, before narrowing to float.
        if (!n || std::fabs(*n) > 1e7) return std::nullopt;
        v[i] = float(*n);
    }
    if (v[2] < 0 || v[3] < 0) return std::nullopt;
    return gfx::Rect{{v[0], v[1]}, {v[2], v[3]}};
}

std::optional<Color> parseColor(std::string_view text) {
    if (text.size() == 7 || text.size() == 9) {
        if (text[0] != '#') return std::nullopt;
        // Alpha starts at 1 and is overwritten only by a fourth byte. "#ff8000" runs the loop for
        // i = 0 to 2 and gives 1, 128/255, 0 with alpha 1.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            auto b = hexByte(text.substr(1 + i * 2, 2));
            if (!b) return std::nullopt;
            c[i] = float(*b) / 255.0f;
        }
        return Color::colorWithRed(c[0], c[1], c[2], c[3]);
    }
    if (text.starts_with("white:")) {
        auto rest = text.substr(6);
        auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        auto w = parseNumber(rest.substr(0, slash));
        auto a = parseNumber(rest.substr(slash + 1));
        if (!w || !a || *w < 0 || *w > 1 || *a < 0 || *a > 1) return std::nullopt;
        return Color::colorWithWhite(float(*w), float(*a));
    }
    return std::nullopt;
}

std::optional<std::string> patternImageName(std::string_view text) {
    // The prefix is 8 characters long, so a bare "pattern:" with no image name is refused.
    if (!text.starts_with("pattern:") || text.size() == 8) return std::nullopt;
    return std::string(text.substr(8));
}

std::optional<FontSpec> parseFont(std::string_view text) {
    auto parts = words(text);
    // Exactly two words means a font name cannot contain a space.
    if (parts.size() != 2) return std::nullopt;
    auto size = parseNumber(parts[1]);
    if (!size || *size <= 0 || *size > 1000) return std::nullopt;
    return FontSpec{std::string(parts[0]), float(*size)};
}

std::optional<std::pair<int, int>> parseCaps(std::string_view text) {
    auto parts = words(text);
    if (parts.size() != 2) return std::nullopt;
    int v[2];
    for (size_t i = 0; i < 2; ++i) {
        auto [end, ec] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), v[i]);
        // "12.5" stops at the point and is refused, as is a value too large for int.
        if (ec != std::errc() || end != parts[i].data() + parts[i].size() || v[i] < 0) return std::nullopt;
    }
    return std::pair{v[0], v[1]};
}

std::optional<int64_t> parseEnum(std::string_view text, const EnumNames& names) {
    for (const auto& [name, value] : names)
        if (name == text) return value;
    int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // A number passes only if the table lists it, so with kTextAlignmentNames "2" is accepted and
    // "3" is not.
    for (const auto& entry : names)
        if (entry.second == number) return number;
    return std::nullopt;
}

std::optional<int64_t> parseFlags(std::string_view text, const EnumNames& names) {
    int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Unlike parseEnum(), a whole number is taken without a look at the table; only negative ones
    // are refused.
    if (ec == std::errc() && end == text.data() + text.size())
        return number >= 0 ? std::optional(number) : std::nullopt;
    int64_t flags = 0;
    // Text without words, such as an empty string, skips this loop and answers 0. One unknown word
    // refuses the whole list.
    for (auto word : words(text)) {
        bool found = false;
        for (const auto& [name, value] : names)
            if (name == word) flags |= value, found = true;
        if (!found) return std::nullopt;
    }
    return flags;
}

// The result says whether the text was understood, and the value itself goes to `out`, which stays
// untouched on failure.
bool parseBool(std::string_view text, bool& out) {
    if (text == "true" || text == "yes" || text == "1") return out = true, true;
    if (text == "false" || text == "no" || text == "0") return out = false, true;
    return false;
}

}  // namespace ui::layout
