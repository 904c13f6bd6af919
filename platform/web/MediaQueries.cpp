// Media lists decided for the page's viewport, and style sheet text
// rewritten with them in one pass (MediaQueries.h).
//
// Sections: values · features · queries · style sheet text
#include "platform/web/MediaQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/web/AsciiText.h"

namespace web {
namespace {

constexpr double kDeviceDpi = 96;
constexpr double kColourBits = 8;
constexpr double kFontPixels = 16;  // em and rem in a query: the initial font size
// Parentheses nested deeper in a query, or in a calc(), make it malformed
// (the readers recurse once a level).
constexpr int kMaxNesting = 32;

bool isCssSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string_view trimmedCss(std::string_view s) {
    while (!s.empty() && isCssSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isCssSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The first of `stops` in `s` outside parentheses (npos when none).
size_t findAtTopLevel(std::string_view s, std::string_view stops, size_t from = 0) {
    int depth = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && depth > 0) --depth;
        if (depth == 0 && stops.find(s[i]) != std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

// The parts of `s` between commas outside parentheses.
std::vector<std::string_view> splitAtTopLevelCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t comma = findAtTopLevel(s, ","); comma != std::string_view::npos;
         comma = findAtTopLevel(s, ",", start)) {
        parts.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

// --- values ---------------------------------------------------------------------

// How a feature's values read: the amount a unit stands for in the
// feature's own measure (pixels, dots per inch) on a viewport, none for a
// unit it does not take. A number without a unit is a plain number.
using UnitScale = std::optional<double> (*)(std::string_view unit, gfx::Size viewport);

std::optional<double> pixelsPerUnit(std::string_view unit, gfx::Size viewport) {
    struct Unit {
        std::string_view name;
        double pixels;
    };
    const double w = viewport.width / 100.0, h = viewport.height / 100.0;
    if (unit == "vw") return w;
    if (unit == "vh") return h;
    if (unit == "vmin") return std::min(w, h);
    if (unit == "vmax") return std::max(w, h);
    static constexpr Unit kUnits[] = {
        {"px", 1},
        {"em", kFontPixels},
        {"rem", kFontPixels},
        // The initial font's x-height and digit width are not known here: half an em.
        {"ex", kFontPixels / 2},
        {"ch", kFontPixels / 2},
        {"pt", kDeviceDpi / 72},
        {"pc", kDeviceDpi / 6},
        {"in", kDeviceDpi},
        {"cm", kDeviceDpi / 2.54},
        {"mm", kDeviceDpi / 25.4},
        {"q", kDeviceDpi / 101.6}};
    for (const Unit& u : kUnits)
        if (unit == u.name) return u.pixels;
    return std::nullopt;
}

std::optional<double> dotsPerInchPerUnit(std::string_view unit, gfx::Size) {
    if (unit == "dpi") return 1;
    if (unit == "dpcm") return 2.54;
    if (unit == "dppx" || unit == "x") return kDeviceDpi;
    return std::nullopt;
}

std::optional<double> noUnit(std::string_view, gfx::Size) {
    return std::nullopt;
}

// A value: its amount in the feature's measure, or a plain number.
struct Amount {
    double value;
    bool measured;  // has a unit (a length, a resolution); false: a plain number
};

// Reads a value, `calc(…)` included, from a copy of its text (so the number
// reader has its terminating null).
class ValueReader {
public:
    ValueReader(std::string_view text, UnitScale scale, gfx::Size viewport)
        : text_(text), scale_(scale), viewport_(viewport) {}

    // The whole text as one value; none when it is not one.
    std::optional<Amount> whole() {
        std::optional<Amount> a = term(0);
        skipSpaces();
        if (!a || at_ != text_.size() || !std::isfinite(a->value)) return std::nullopt;
        return a;
    }

private:
    void skipSpaces() {
        while (at_ < text_.size() && isCssSpace(text_[at_])) ++at_;
    }
    bool startsWith(std::string_view s) const { return text_.compare(at_, s.size(), s) == 0; }

    // A number with its unit, or calc( sum ).
    std::optional<Amount> term(int depth) {
        skipSpaces();
        if (startsWith("calc(")) {
            at_ += 5;
            return closedSum(depth);
        }
        return number();
    }

    // A sum and the parenthesis that closes it (the one that opens it read).
    std::optional<Amount> closedSum(int depth) {
        if (depth >= kMaxNesting) return std::nullopt;
        std::optional<Amount> a = sum(depth + 1);
        skipSpaces();
        if (!a || at_ >= text_.size() || text_[at_] != ')') return std::nullopt;
        ++at_;
        return a;
    }

    std::optional<Amount> number() {
        const char first = at_ < text_.size() ? text_[at_] : '\0';
        const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        const bool digitFirst = (first >= '0' && first <= '9') || first == '.';
        const bool signed_ = (first == '+' || first == '-') && ((next >= '0' && next <= '9') || next == '.');
        if (!digitFirst && !signed_) return std::nullopt;
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end == start || end[-1] == '.') return std::nullopt;  // `400.px` is a number, a `.`, a word
        for (const char* p = start; p < end; ++p)
            if (*p == 'x' || *p == 'X') return std::nullopt;  // not CSS: a hexadecimal number
        at_ += size_t(end - start);
        const size_t unitStart = at_;
        while (at_ < text_.size() && isIdentChar(text_[at_])) ++at_;
        const std::string_view unit = std::string_view(text_).substr(unitStart, at_ - unitStart);
        if (unit.empty()) return Amount{value, false};
        const std::optional<double> scale = scale_(unit, viewport_);
        if (!scale) return std::nullopt;
        return Amount{value * *scale, true};
    }

    // Inside calc(): sums and products of values and parenthesised sums.
    std::optional<Amount> sum(int depth) {
        std::optional<Amount> a = product(depth);
        for (;;) {
            if (!a) return std::nullopt;
            const size_t before = at_;
            skipSpaces();
            if (at_ >= text_.size() || (text_[at_] != '+' && text_[at_] != '-')) return a;
            // `+` and `-` between values have blanks on both sides (else they sign a number).
            if (at_ == before || at_ + 1 >= text_.size() || !isCssSpace(text_[at_ + 1])) return std::nullopt;
            const bool minus = text_[at_++] == '-';
            const std::optional<Amount> b = product(depth);
            if (!b || b->measured != a->measured) return std::nullopt;
            a->value += minus ? -b->value : b->value;
        }
    }

    std::optional<Amount> product(int depth) {
        std::optional<Amount> a = factor(depth);
        for (;;) {
            if (!a) return std::nullopt;
            const size_t before = at_;
            skipSpaces();
            if (at_ >= text_.size() || (text_[at_] != '*' && text_[at_] != '/')) {
                at_ = before;  // the blanks before a `+` or `-` are the sum's to see
                return a;
            }
            const bool divide = text_[at_++] == '/';
            const std::optional<Amount> b = factor(depth);
            if (!b) return std::nullopt;
            if (divide) {
                if (b->measured || b->value == 0) return std::nullopt;
                a->value /= b->value;
            } else {
                if (a->measured && b->measured) return std::nullopt;
                a = Amount{a->value * b->value, a->measured || b->measured};
            }
        }
    }

    std::optional<Amount> factor(int depth) {
        skipSpaces();
        if (at_ < text_.size() && text_[at_] == '(') {
            ++at_;
            return closedSum(depth);
        }
        return term(depth);
    }

    std::string text_;
    UnitScale scale_;
    gfx::Size viewport_;
    size_t at_ = 0;
};

// The value's amount when it is one and not negative (no feature of a
// device measures less than nothing: `(min-width: -1px)` is not a query).
std::optional<Amount> amountOf(std::string_view text, UnitScale scale, gfx::Size viewport) {
    const std::optional<Amount> a = ValueReader(trimmedCss(text), scale, viewport).whole();
    if (!a || a->value < 0) return std::nullopt;
    return a;
}

// A length in pixels (a bare 0 is one).
std::optional<double> pixelsOf(std::string_view text, gfx::Size viewport) {
    const std::optional<Amount> a = amountOf(text, pixelsPerUnit, viewport);
    if (!a || (!a->measured && a->value != 0)) return std::nullopt;
    return a->value;
}

std::optional<double> dotsPerInchOf(std::string_view text, gfx::Size viewport) {
    const std::optional<Amount> a = amountOf(text, dotsPerInchPerUnit, viewport);
    if (!a || !a->measured) return std::nullopt;
    return a->value;
}

std::optional<double> plainNumberOf(std::string_view text, gfx::Size viewport) {
    const std::optional<Amount> a = amountOf(text, noUnit, viewport);
    if (!a) return std::nullopt;
    return a->value;
}

// A whole number (`8`, `calc(4 + 4)`; not `8.0`).
std::optional<double> integerOf(std::string_view text, gfx::Size viewport) {
    const std::optional<double> n = plainNumberOf(text, viewport);
    const bool calculated = trimmedCss(text).substr(0, 5) == "calc(";
    if (!n || std::floor(*n) != *n || (!calculated && text.find_first_of(".e") != std::string_view::npos))
        return std::nullopt;
    return n;
}

// `grid` is 0 or 1.
std::optional<double> zeroOrOneOf(std::string_view text, gfx::Size viewport) {
    const std::optional<double> n = integerOf(text, viewport);
    if (!n || *n > 1) return std::nullopt;
    return n;
}

// "16/9", or one number.
std::optional<double> ratioOf(std::string_view text, gfx::Size viewport) {
    const size_t slash = findAtTopLevel(text, "/");
    if (slash == std::string_view::npos) return plainNumberOf(text, viewport);
    const std::optional<double> a = plainNumberOf(text.substr(0, slash), viewport);
    const std::optional<double> b = plainNumberOf(text.substr(slash + 1), viewport);
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

// --- features -----------------------------------------------------------------------

// What a query or a part of one comes to. A feature the device does not
// know, or a value it does not take, is unknown, and so is what `not` makes
// of it; `and` and `or` decide around it where they can (`(x) or (color)`
// holds); a query that comes to unknown does not hold.
enum class Truth { False, True, Unknown };

Truth truthOf(bool holds) {
    return holds ? Truth::True : Truth::False;
}

Truth negated(Truth t) {
    return t == Truth::Unknown ? t : truthOf(t == Truth::False);
}

Truth joined(Truth a, Truth b, bool both) {
    const Truth decides = both ? Truth::False : Truth::True;
    if (a == decides || b == decides) return decides;
    if (a == Truth::Unknown || b == Truth::Unknown) return Truth::Unknown;
    return negated(decides);
}

// A feature with a number on the device, how a query's value for it reads,
// and whether it compares (min-/max-, the range form) or only equals.
struct NumericFeature {
    double device;
    std::optional<double> (*read)(std::string_view, gfx::Size);
    bool ranged = true;
};

std::optional<NumericFeature> numericFeature(std::string_view name, gfx::Size viewport) {
    const double w = viewport.width, h = viewport.height;
    if (name == "width" || name == "device-width") return NumericFeature{w, pixelsOf};
    if (name == "height" || name == "device-height") return NumericFeature{h, pixelsOf};
    if (name == "aspect-ratio" || name == "device-aspect-ratio")
        return NumericFeature{h > 0 ? w / h : 0, ratioOf};
    if (name == "color") return NumericFeature{kColourBits, integerOf};
    if (name == "color-index" || name == "monochrome") return NumericFeature{0, integerOf};
    if (name == "grid") return NumericFeature{0, zeroOrOneOf, false};
    if (name == "resolution") return NumericFeature{kDeviceDpi, dotsPerInchOf};
    return std::nullopt;
}

// A feature with a keyword on the device: its value there and every value
// it can have. In a query without a value it holds unless the device's is
// `none` or `no-preference`.
struct KeywordFeature {
    std::string_view name;
    std::string_view device;
    std::string_view values;  // blank-separated
};

// A desktop's light colour screen, read with a mouse, without scripts.
constexpr KeywordFeature kKeywordFeatures[] = {
    {"prefers-color-scheme", "light", "light dark"},
    {"hover", "hover", "none hover"},
    {"any-hover", "hover", "none hover"},
    {"pointer", "fine", "none coarse fine"},
    {"any-pointer", "fine", "none coarse fine"},
    {"prefers-reduced-motion", "no-preference", "no-preference reduce"},
    {"prefers-reduced-transparency", "no-preference", "no-preference reduce"},
    {"prefers-contrast", "no-preference", "no-preference less more custom"},
    {"forced-colors", "none", "none active"},
    {"inverted-colors", "none", "none inverted"},
    {"color-gamut", "srgb", "srgb p3 rec2020"},
    {"dynamic-range", "standard", "standard high"},
    {"video-dynamic-range", "standard", "standard high"},
    {"update", "fast", "none slow fast"},
    {"overflow-block", "scroll", "none scroll paged"},
    {"overflow-inline", "scroll", "none scroll"},
    {"scan", "progressive", "interlace progressive"},
    {"scripting", "none", "none initial-only enabled"},
};

bool isOneOf(std::string_view value, std::string_view values) {
    for (size_t start = 0; start <= values.size();) {
        size_t end = values.find(' ', start);
        if (end == std::string_view::npos) end = values.size();
        if (values.substr(start, end - start) == value) return true;
        start = end + 1;
    }
    return false;
}

// `orientation` or one of kKeywordFeatures, on this viewport.
std::optional<KeywordFeature> keywordFeature(std::string_view name, gfx::Size viewport) {
    if (name == "orientation")
        return KeywordFeature{name, viewport.height >= viewport.width ? "portrait" : "landscape",
                              "portrait landscape"};
    for (const KeywordFeature& f : kKeywordFeatures)
        if (f.name == name) return f;
    return std::nullopt;
}

Truth holdsInRange(double left, std::string_view op, double right) {
    constexpr double kSlack = 1e-9;
    if (op == "<") return truthOf(left < right - kSlack);
    if (op == "<=") return truthOf(left <= right + kSlack);
    if (op == ">") return truthOf(left > right + kSlack);
    if (op == ">=") return truthOf(left >= right - kSlack);
    if (op == "=") return truthOf(std::fabs(left - right) <= kSlack);
    return Truth::Unknown;
}

// `name: value` or `name` alone.
Truth featureHolds(std::string_view name, std::optional<std::string_view> value, gfx::Size viewport) {
    if (const std::optional<KeywordFeature> f = keywordFeature(name, viewport)) {
        if (!value) return truthOf(f->device != "none" && f->device != "no-preference");
        return isOneOf(*value, f->values) ? truthOf(*value == f->device) : Truth::Unknown;
    }
    std::string_view op = "=";
    if (name.substr(0, 4) == "min-") op = ">=", name.remove_prefix(4);
    if (name.substr(0, 4) == "max-" && op == "=") op = "<=", name.remove_prefix(4);
    const std::optional<NumericFeature> feature = numericFeature(name, viewport);
    if (!feature || (op != "=" && (!value || !feature->ranged))) return Truth::Unknown;
    if (!value) return truthOf(feature->device != 0);
    const std::optional<double> asked = feature->read(*value, viewport);
    return asked ? holdsInRange(feature->device, op, *asked) : Truth::Unknown;
}

// The range form: `width >= 600px`, `600px <= width`, `400px < width <= 800px`.
Truth rangeHolds(std::string_view expression, gfx::Size viewport) {
    std::vector<std::string_view> operands, ops;
    size_t start = 0;
    for (size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (c != '<' && c != '>' && c != '=') {
            ++i;
            continue;
        }
        const size_t length = (c != '=' && i + 1 < expression.size() && expression[i + 1] == '=') ? 2 : 1;
        operands.push_back(trimmedCss(expression.substr(start, i - start)));
        ops.push_back(expression.substr(i, length));
        i += length;
        start = i;
    }
    operands.push_back(trimmedCss(expression.substr(start)));
    // The operator facing the other way, for a value written before the name.
    auto flipped = [](std::string_view op) -> std::string_view {
        if (op == "<") return ">";
        if (op == "<=") return ">=";
        if (op == ">") return "<";
        if (op == ">=") return "<=";
        return op;
    };
    const auto ranged = [&](std::string_view name) {
        std::optional<NumericFeature> f = numericFeature(name, viewport);
        if (f && !f->ranged) f.reset();
        return f;
    };
    if (operands.size() == 2) {
        if (const std::optional<NumericFeature> f = ranged(operands[0])) {
            const std::optional<double> v = f->read(operands[1], viewport);
            return v ? holdsInRange(f->device, ops[0], *v) : Truth::Unknown;
        }
        if (const std::optional<NumericFeature> f = ranged(operands[1])) {
            const std::optional<double> v = f->read(operands[0], viewport);
            return v ? holdsInRange(f->device, flipped(ops[0]), *v) : Truth::Unknown;
        }
        return Truth::Unknown;
    }
    if (operands.size() == 3) {
        const std::optional<NumericFeature> f = ranged(operands[1]);
        if (!f || ops[0].front() != ops[1].front() || ops[0].front() == '=') return Truth::Unknown;
        const std::optional<double> low = f->read(operands[0], viewport),
                                    high = f->read(operands[2], viewport);
        if (!low || !high) return Truth::Unknown;
        return joined(holdsInRange(f->device, flipped(ops[0]), *low), holdsInRange(f->device, ops[1], *high),
                      true);
    }
    return Truth::Unknown;
}

// What lies between one pair of parentheses that is not a condition: a
// feature, in either form, or anything else (unknown).
Truth featureExpressionHolds(std::string_view inner, gfx::Size viewport) {
    inner = trimmedCss(inner);
    const size_t colon = inner.find(':');
    if (colon != std::string_view::npos)
        return featureHolds(trimmedCss(inner.substr(0, colon)), trimmedCss(inner.substr(colon + 1)),
                            viewport);
    if (inner.find_first_of("<>=") != std::string_view::npos) return rangeHolds(inner, viewport);
    for (const char c : inner)
        if (!isIdentChar(c)) return Truth::Unknown;  // not a name: `(a b)`, `()`
    return featureHolds(inner, std::nullopt, viewport);
}

// --- queries ------------------------------------------------------------------------

// One query, read left to right once:
//   query     = condition | [not | only] type [and condition-without-or]
//   condition = not in-parens | in-parens [and in-parens]* | in-parens [or in-parens]*
//   in-parens = ( condition ) | ( feature ) | ( anything ) | name( anything )
// A keyword written against its `(` (`and(`) is a function's name, not the
// keyword. Each answer is none when the text is malformed; the last two
// forms of in-parens are unknown.
class QueryReader {
public:
    QueryReader(std::string_view text, gfx::Size viewport) : text_(text), viewport_(viewport) {}

    std::optional<Truth> query() {
        std::optional<Truth> holds;
        const std::string_view first = peekWord();
        if (atParenthesis() || atFunction(first) || (first == "not" && parenthesisAfter(first))) {
            holds = condition(true, 0);
        } else {
            const bool negated_ = first == "not";
            if (first == "not" || first == "only") at_ += first.size();
            const std::string_view type = takeWord();
            if (type.empty() || !isIdentStart(type) || type == "not" || type == "only" || type == "and" ||
                type == "or" || type == "layer")
                return std::nullopt;
            holds = truthOf(type == "all" || type == "screen");
            if (peekWord() == "and") {
                if (atFunction("and")) return std::nullopt;
                at_ += 3;
                const std::optional<Truth> rest = condition(false, 0);
                holds = rest ? std::optional<Truth>(joined(*holds, *rest, true)) : std::nullopt;
            }
            if (holds && negated_) holds = negated(*holds);
        }
        skipSpaces();
        if (at_ != text_.size()) return std::nullopt;
        return holds;
    }

private:
    // A media type is a name: it starts with a letter, `_` or `-` and a letter.
    static bool isIdentStart(std::string_view word) {
        const char c = word.front();
        const char next = word.size() > 1 ? word[1] : '\0';
        return (c >= 'a' && c <= 'z') || c == '_' || (c == '-' && !(next >= '0' && next <= '9'));
    }
    void skipSpaces() {
        while (at_ < text_.size() && isCssSpace(text_[at_])) ++at_;
    }
    bool atParenthesis() {
        skipSpaces();
        return at_ < text_.size() && text_[at_] == '(';
    }
    std::string_view peekWord() {
        skipSpaces();
        size_t end = at_;
        while (end < text_.size() && isIdentChar(text_[end])) ++end;
        return text_.substr(at_, end - at_);
    }
    std::string_view takeWord() {
        const std::string_view w = peekWord();
        at_ += w.size();
        return w;
    }
    // Whether `word` (just peeked) is followed by a parenthesis.
    bool parenthesisAfter(std::string_view word) const {
        size_t i = at_ + word.size();
        while (i < text_.size() && isCssSpace(text_[i])) ++i;
        return i < text_.size() && text_[i] == '(';
    }
    // Whether `word` (just peeked) is a function's name: its `(` right after it.
    bool atFunction(std::string_view word) const {
        return !word.empty() && at_ + word.size() < text_.size() && text_[at_ + word.size()] == '(';
    }

    std::optional<Truth> condition(bool orAllowed, int depth) {
        const std::string_view first = peekWord();
        if (first == "not" && !atFunction(first)) {
            at_ += 3;
            const std::optional<Truth> inner = inParens(depth);
            if (!inner) return std::nullopt;
            return negated(*inner);
        }
        std::optional<Truth> holds = inParens(depth);
        const std::string_view joiner = peekWord();
        if (joiner != "and" && (joiner != "or" || !orAllowed)) return holds;
        while (holds && peekWord() == joiner) {
            if (atFunction(joiner)) return std::nullopt;
            at_ += joiner.size();
            const std::optional<Truth> next = inParens(depth);
            if (!next) return std::nullopt;
            holds = joined(*holds, *next, joiner == "and");
        }
        return holds;  // a different joiner after it: malformed (the caller finds text left)
    }

    // Just past the parenthesis that closes the one before `at_`, or none.
    std::optional<size_t> closing() const {
        int open = 1;
        for (size_t i = at_; i < text_.size(); ++i) {
            if (text_[i] == '(') ++open;
            if (text_[i] == ')' && --open == 0) return i;
        }
        return std::nullopt;
    }

    std::optional<Truth> inParens(int depth) {
        const std::string_view name = peekWord();
        if (atFunction(name)) {  // name( anything ): unknown
            at_ += name.size() + 1;
            const std::optional<size_t> end = closing();
            if (!end) return std::nullopt;
            at_ = *end + 1;
            return Truth::Unknown;
        }
        if (!atParenthesis() || depth >= kMaxNesting) return std::nullopt;
        ++at_;
        const std::string_view first = peekWord();
        if (atParenthesis() || (first == "not" && parenthesisAfter(first))) {
            const size_t start = at_;
            std::optional<Truth> inner = condition(true, depth + 1);
            skipSpaces();
            if (!inner || at_ >= text_.size() || text_[at_] != ')') {
                // Not a condition: anything else in parentheses, unknown.
                at_ = start;
                const std::optional<size_t> end = closing();
                if (!end) return std::nullopt;
                at_ = *end;
                inner = Truth::Unknown;
            }
            ++at_;
            return inner;
        }
        // A feature: up to the parenthesis that closes it (calc() nests inside).
        const size_t start = at_;
        const std::optional<size_t> end = closing();
        if (!end) return std::nullopt;
        at_ = *end + 1;
        return featureExpressionHolds(text_.substr(start, *end - start), viewport_);
    }

    std::string_view text_;
    gfx::Size viewport_;
    size_t at_ = 0;
};

// Whether `list` (lowercased, comments gone) holds.
bool listHolds(std::string_view list, gfx::Size viewport) {
    list = trimmedCss(list);
    if (list.empty()) return true;
    for (std::string_view query : splitAtTopLevelCommas(list))
        if (QueryReader(query, viewport).query() == Truth::True) return true;
    return false;
}

// --- style sheet text ---------------------------------------------------------------------

// A style sheet's text as the rewriting reads it. Every character read goes
// through it and is counted in `read` (when given): one at a time, by a look
// for a character (memchr: each byte it passes), or handed out as a stretch
// to copy. No view of the whole text leaves it, so whatever code reads the
// text again shows in the count.
class SheetText {
public:
    static constexpr size_t npos = std::string_view::npos;

    explicit SheetText(std::string_view text, size_t* read = nullptr) : text_(text), read_(read) {}

    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](size_t i) const {
        counted(1);
        return text_[i];
    }
    // The characters from `from`, `length` of them (fewer at the end).
    std::string_view stretch(size_t from, size_t length = npos) const {
        const std::string_view s = text_.substr(from, length);
        counted(s.size());
        return s;
    }
    // The characters from `from`, `length` of them, read through a text of
    // their own counted alike (nothing is read yet).
    SheetText part(size_t from, size_t length = npos) const {
        return SheetText(text_.substr(from, length), read_);
    }
    // Without the blanks at either end.
    SheetText trimmed() const {
        size_t begin = 0, end = size();
        while (begin < end && isCssSpace((*this)[begin])) ++begin;
        while (end > begin && isCssSpace((*this)[end - 1])) --end;
        return part(begin, end - begin);
    }
    // Where `c` first is in [from, to), or npos.
    size_t find(char c, size_t from, size_t to) const {
        const void* at = std::memchr(text_.data() + from, c, to - from);
        const size_t found = at ? size_t(static_cast<const char*>(at) - text_.data()) : npos;
        counted((found == npos ? to : found + 1) - from);
        return found;
    }
    // Where `s` next starts at or after `from`, or npos.
    size_t find(std::string_view s, size_t from) const {
        const size_t found = text_.find(s, from);
        counted((found == npos ? size() : found + s.size()) - std::min(from, size()));
        return found;
    }

private:
    void counted(size_t n) const {
        if (read_) *read_ += n;
    }

    std::string_view text_;
    size_t* read_;
};

// Where the comment or string starting at `at` ends (just past it), or `at`
// when none starts there.
size_t pastCommentOrString(const SheetText& css, size_t at) {
    const char first = css[at];
    if (first == '/') {
        if (at + 1 >= css.size() || css[at + 1] != '*') return at;
        const size_t end = css.find("*/", at + 2);
        return end == SheetText::npos ? css.size() : end + 2;
    }
    if (first != '"' && first != '\'') return at;
    size_t i = at + 1;
    while (i < css.size()) {
        const char c = css[i];
        if (c == first || c == '\n') break;
        i += c == '\\' ? 2 : 1;
    }
    return std::min(css.size(), i + 1);
}

// The next place at or after a position that holds one of a few
// characters, found by memchr. What a look found is kept: a character's
// next place until it is passed, and how far it is known to be absent; and
// a character is looked for only up to the nearest place found so far. So,
// over positions that only go forward, no character is looked for twice in
// one stretch of text: a scan that meets nothing of interest costs a few
// passes of memchr, not a step a character.
class NextOfChars {
public:
    NextOfChars(const SheetText& text, std::string_view chars)
        : text_(text), chars_(chars), found_(chars.size(), kNone), absentTo_(chars.size(), 0) {}

    // `from` never less than in the call before.
    size_t operator()(size_t from) {
        size_t nearest = text_.size();
        for (size_t k = 0; k < chars_.size(); ++k) {
            if (found_[k] != kNone && found_[k] >= from) {
                nearest = std::min(nearest, found_[k]);
                continue;
            }
            const size_t start = std::max(from, absentTo_[k]);
            if (start >= nearest) continue;
            const size_t at = text_.find(chars_[k], start, nearest);
            if (at != kNone) {
                found_[k] = nearest = at;
            } else {
                found_[k] = kNone;
                absentTo_[k] = nearest;
            }
        }
        return nearest;
    }

private:
    static constexpr size_t kNone = SheetText::npos;
    const SheetText& text_;
    std::string_view chars_;
    std::vector<size_t> found_;     // a character's next place; kNone when not known
    std::vector<size_t> absentTo_;  // a character is not in text_ before this place (from the last look on)
};

// What a prelude's end is looked for by: comments, strings, parentheses
// and the ends of rules and blocks.
constexpr std::string_view kPreludeChars = "/\"'(){};";
// The same with the blanks, for the end of an @import's address.
constexpr std::string_view kAddressChars = "/\"'(){}; \t\n\r\f";

// The first of `stops` at `from` or after it outside comments, strings and
// parentheses (npos when there is none); `next` finds the characters of
// interest (at least those of kPreludeChars and `stops`).
size_t findOutside(const SheetText& css, NextOfChars& next, size_t from, std::string_view stops) {
    int depth = 0;
    for (size_t i = next(from); i < css.size(); i = next(i)) {
        const size_t past = pastCommentOrString(css, i);
        if (past != i) {
            i = past;
            continue;
        }
        const char c = css[i];
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (depth == 0 && stops.find(c) != std::string_view::npos) return i;
        ++i;
    }
    return SheetText::npos;
}

// Just past the block whose `{` is at `open` (the sheet's end when it never closes).
size_t pastBlock(const SheetText& css, NextOfChars& next, size_t open) {
    int depth = 0;
    for (size_t i = next(open); i < css.size(); i = next(i)) {
        const size_t past = pastCommentOrString(css, i);
        if (past != i) {
            i = past;
            continue;
        }
        const char c = css[i];
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) return i + 1;
        ++i;
    }
    return css.size();
}

// The prelude's text with comments turned into spaces, lowercased.
std::string preludeText(const SheetText& prelude) {
    std::string out;
    for (size_t i = 0; i < prelude.size();) {
        const char c = prelude[i];
        if (c != '/' && c != '"' && c != '\'') {
            out += c;
            ++i;
            continue;
        }
        const size_t past = pastCommentOrString(prelude, i);
        if (past == i) {
            out += c;
            ++i;
        } else if (c == '/') {
            out += ' ';
            i = past;
        } else {
            out += c;
            out.append(prelude.stretch(i + 1, past - i - 1));
            i = past;
        }
    }
    return asciiLowercase(out);
}

// The sheet's address at the start of an `@import` prelude (a string or
// url(…)), as written, and the media list after it.
std::pair<std::string_view, SheetText> importParts(const SheetText& prelude) {
    size_t addressEnd = prelude.empty() ? 0 : pastCommentOrString(prelude, 0);
    if (addressEnd == 0) {
        NextOfChars next(prelude, kAddressChars);
        const size_t stop = findOutside(prelude, next, 0, " \t\n\r\f");
        addressEnd = stop == SheetText::npos ? prelude.size() : stop;
    }
    return {prelude.stretch(0, addressEnd), prelude.part(addressEnd).trimmed()};
}

// withMediaDecided over `css`, each media list decided by `decide` (given
// it lowercased, comments gone).
template <class Decide>
std::string withMediaDecidedBy(const SheetText& css, Decide&& decide) {
    std::string out;
    out.reserve(css.size());
    // One pass: `i` only goes forward, the text between the places of
    // interest (comments, strings, at-rules) copied a run at a time, and a
    // prelude's text is read by findOutside once, then passed.
    NextOfChars nextInText(css, "/\"'@");
    NextOfChars nextInPrelude(css, kPreludeChars);
    size_t i = 0;
    while (i < css.size()) {
        const size_t interesting = nextInText(i);
        if (interesting != i) {
            out.append(css.stretch(i, interesting - i));
            i = interesting;
            continue;
        }
        const size_t past = pastCommentOrString(css, i);
        if (past != i) {
            out.append(css.stretch(i, past - i));
            i = past;
            continue;
        }
        if (const char c = css[i]; c != '@') {
            out += c;
            ++i;
            continue;
        }
        size_t nameEnd = i + 1;
        while (nameEnd < css.size() && isIdentChar(css[nameEnd])) ++nameEnd;
        const std::string_view written = css.stretch(i + 1, nameEnd - i - 1);
        const std::string name = asciiLowercase(written);
        if (name != "media" && name != "import") {
            out.append("@").append(written);
            i = nameEnd;
            continue;
        }
        const size_t stop = findOutside(css, nextInPrelude, nameEnd, "{;}");
        const char ends = stop == SheetText::npos ? '\0' : css[stop];
        const SheetText prelude = css.part(nameEnd, (ends ? stop : css.size()) - nameEnd);
        if (name == "media" && ends == '{') {
            out.append(decide(preludeText(prelude)) ? "@media all " : "@media not all ");
            i = stop;
        } else if (name == "import" && ends == ';') {
            const auto [address, media] = importParts(prelude.trimmed());
            if (media.empty() || decide(preludeText(media)))
                out.append("@import ").append(address).append(";");
            i = stop + 1;
        } else if (!ends) {
            i = css.size();  // the rest is the rule's prelude: left out
        } else if (ends == '{') {
            i = pastBlock(css, nextInPrelude, stop);  // an @import with a block: left out, block and all
        } else {
            i = ends == ';' ? stop + 1 : stop;  // an @media without its block; a `}` stays
        }
    }
    return out;
}

}  // namespace

bool mediaListMatches(std::string_view list, gfx::Size viewport) {
    return listHolds(preludeText(SheetText(list)), viewport);
}

std::string withMediaDecided(std::string_view css, gfx::Size viewport) {
    return MediaDecisions(viewport).decided(css);
}

bool MediaDecisions::decide(std::string list) {
    const bool holds = listHolds(list, viewport_);
    lists_.insert(std::move(list));
    return holds;
}

bool MediaDecisions::matches(std::string_view list) {
    return decide(preludeText(SheetText(trimmedCss(list))));
}

bool MediaDecisions::decideAlikeOn(gfx::Size other) const {
    if (other == viewport_) return true;
    for (const std::string& list : lists_)
        if (listHolds(list, viewport_) != listHolds(list, other)) return false;
    return true;
}

std::string MediaDecisions::decided(std::string_view css) {
    return withMediaDecidedBy(SheetText(css, &charactersRead_),
                              [this](std::string list) { return decide(std::move(list)); });
}

}  // namespace web
