#include "platform/web/MediaQueries.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/web/AsciiText.h"

namespace web {
namespace {

constexpr double kDeviceDpi = 96;
constexpr double kColourBits = 8;
constexpr double kFontPixels = 16;  // em and rem in a query: the initial font size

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

// The parts of `s` between commas outside parentheses.
std::vector<std::string_view> splitAtTopLevelCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
        if (s[i] == ',' && depth == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

// --- values ---------------------------------------------------------------------

struct Quantity {
    double number;
    std::string_view unit;
};

std::optional<Quantity> quantityOf(std::string_view text) {
    text = trimmedCss(text);
    if (text.empty() || text.size() > 64) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double number = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || !std::isfinite(number)) return std::nullopt;
    const std::string_view unit = text.substr(size_t(end - copy.c_str()));
    for (char c : unit)
        if (!isIdentChar(c)) return std::nullopt;
    return Quantity{number, unit};
}

std::optional<double> pixelsOf(std::string_view text) {
    const std::optional<Quantity> q = quantityOf(text);
    if (!q) return std::nullopt;
    struct Unit {
        std::string_view name;
        double pixels;
    };
    static constexpr Unit kUnits[] = {{"px", 1},
                                      {"em", kFontPixels},
                                      {"rem", kFontPixels},
                                      {"pt", kDeviceDpi / 72},
                                      {"pc", kDeviceDpi / 6},
                                      {"in", kDeviceDpi},
                                      {"cm", kDeviceDpi / 2.54},
                                      {"mm", kDeviceDpi / 25.4},
                                      {"q", kDeviceDpi / 101.6}};
    if (q->unit.empty()) return q->number == 0 ? std::optional<double>(0) : std::nullopt;
    for (const Unit& u : kUnits)
        if (q->unit == u.name) return q->number * u.pixels;
    return std::nullopt;
}

std::optional<double> dotsPerInchOf(std::string_view text) {
    const std::optional<Quantity> q = quantityOf(text);
    if (!q) return std::nullopt;
    if (q->unit == "dpi") return q->number;
    if (q->unit == "dpcm") return q->number * 2.54;
    if (q->unit == "dppx" || q->unit == "x") return q->number * kDeviceDpi;
    return std::nullopt;
}

std::optional<double> plainNumberOf(std::string_view text) {
    const std::optional<Quantity> q = quantityOf(text);
    if (!q || !q->unit.empty()) return std::nullopt;
    return q->number;
}

// "16/9", or one number.
std::optional<double> ratioOf(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return plainNumberOf(text);
    const std::optional<double> a = plainNumberOf(text.substr(0, slash));
    const std::optional<double> b = plainNumberOf(text.substr(slash + 1));
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

// --- features -----------------------------------------------------------------------

// A feature with a number on the device, and how a query's value for it reads.
struct NumericFeature {
    double device;
    std::optional<double> (*read)(std::string_view);
};

std::optional<NumericFeature> numericFeature(std::string_view name, gfx::Size viewport) {
    const double w = viewport.width, h = viewport.height;
    if (name == "width" || name == "device-width") return NumericFeature{w, pixelsOf};
    if (name == "height" || name == "device-height") return NumericFeature{h, pixelsOf};
    if (name == "aspect-ratio" || name == "device-aspect-ratio")
        return NumericFeature{h > 0 ? w / h : 0, ratioOf};
    if (name == "color") return NumericFeature{kColourBits, plainNumberOf};
    if (name == "color-index" || name == "monochrome" || name == "grid")
        return NumericFeature{0, plainNumberOf};
    if (name == "resolution") return NumericFeature{kDeviceDpi, dotsPerInchOf};
    return std::nullopt;
}

bool holdsInRange(double left, std::string_view op, double right) {
    constexpr double kSlack = 1e-9;
    if (op == "<") return left < right - kSlack;
    if (op == "<=") return left <= right + kSlack;
    if (op == ">") return left > right + kSlack;
    if (op == ">=") return left >= right - kSlack;
    if (op == "=") return std::fabs(left - right) <= kSlack;
    return false;
}

// `name: value` or `name` alone.
bool featureHolds(std::string_view name, std::optional<std::string_view> value, gfx::Size viewport) {
    if (name == "orientation") {
        const std::string_view shape = viewport.height >= viewport.width ? "portrait" : "landscape";
        return !value || *value == shape;
    }
    if (name == "prefers-color-scheme") return !value || *value == "light";
    std::string_view op = "=";
    if (name.substr(0, 4) == "min-") op = ">=", name.remove_prefix(4);
    if (name.substr(0, 4) == "max-" && op == "=") op = "<=", name.remove_prefix(4);
    const std::optional<NumericFeature> feature = numericFeature(name, viewport);
    if (!feature) return false;
    if (!value) return op == "=" && feature->device != 0;
    const std::optional<double> asked = feature->read(*value);
    return asked && holdsInRange(feature->device, op, *asked);
}

// The range form: `width >= 600px`, `600px <= width`, `400px < width <= 800px`.
bool rangeHolds(std::string_view expression, gfx::Size viewport) {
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
    if (operands.size() == 2) {
        if (const std::optional<NumericFeature> f = numericFeature(operands[0], viewport)) {
            const std::optional<double> v = f->read(operands[1]);
            return v && holdsInRange(f->device, ops[0], *v);
        }
        if (const std::optional<NumericFeature> f = numericFeature(operands[1], viewport)) {
            const std::optional<double> v = f->read(operands[0]);
            return v && holdsInRange(f->device, flipped(ops[0]), *v);
        }
        return false;
    }
    if (operands.size() == 3) {
        const std::optional<NumericFeature> f = numericFeature(operands[1], viewport);
        if (!f || ops[0].front() != ops[1].front() || ops[0].front() == '=') return false;
        const std::optional<double> low = f->read(operands[0]), high = f->read(operands[2]);
        return low && high && holdsInRange(f->device, flipped(ops[0]), *low) &&
               holdsInRange(f->device, ops[1], *high);
    }
    return false;
}

// What lies between one pair of parentheses.
bool expressionHolds(std::string_view inner, gfx::Size viewport) {
    inner = trimmedCss(inner);
    const size_t colon = inner.find(':');
    if (colon != std::string_view::npos)
        return featureHolds(trimmedCss(inner.substr(0, colon)), trimmedCss(inner.substr(colon + 1)),
                            viewport);
    if (inner.find_first_of("<>=") != std::string_view::npos) return rangeHolds(inner, viewport);
    return featureHolds(inner, std::nullopt, viewport);
}

// One query: [not|only] [type] [and (expression)]*, or (expression) [and (expression)]*.
// A malformed query does not hold, `not` or no `not`.
bool queryHolds(std::string_view query, gfx::Size viewport) {
    size_t at = 0;
    auto skipSpaces = [&] {
        while (at < query.size() && isCssSpace(query[at])) ++at;
    };
    auto word = [&] {
        skipSpaces();
        const size_t start = at;
        while (at < query.size() && isIdentChar(query[at])) ++at;
        return query.substr(start, at - start);
    };
    // The next parenthesised expression; false when there is none or it nests.
    auto expression = [&](bool& holds) {
        skipSpaces();
        if (at >= query.size() || query[at] != '(') return false;
        const size_t close = query.find_first_of("()", at + 1);
        if (close == std::string_view::npos || query[close] != ')') return false;
        holds = holds && expressionHolds(query.substr(at + 1, close - at - 1), viewport);
        at = close + 1;
        return true;
    };
    bool negated = false, holds = true;
    std::string_view first = word();
    if (first == "not" || first == "only") {
        negated = first == "not";
        first = word();
    }
    if (first.empty()) {
        if (!expression(holds)) return false;
    } else if (first == "and" || first == "not" || first == "only") {
        return false;
    } else {
        holds = first == "all" || first == "screen";
    }
    for (;;) {
        skipSpaces();
        if (at >= query.size()) break;
        if (word() != "and" || !expression(holds)) return false;
    }
    return negated ? !holds : holds;
}

// --- style sheet text ---------------------------------------------------------------------

// Where the comment or string starting at `at` ends (just past it), or `at`
// when none starts there.
size_t pastCommentOrString(std::string_view css, size_t at) {
    if (css.compare(at, 2, "/*") == 0) {
        const size_t end = css.find("*/", at + 2);
        return end == std::string_view::npos ? css.size() : end + 2;
    }
    const char quote = css[at];
    if (quote != '"' && quote != '\'') return at;
    size_t i = at + 1;
    while (i < css.size() && css[i] != quote && css[i] != '\n') i += css[i] == '\\' ? 2 : 1;
    return std::min(css.size(), i + 1);
}

// The first of `stops` at `from` or after it outside comments, strings and
// parentheses (npos when there is none).
size_t findOutside(std::string_view css, size_t from, std::string_view stops) {
    int depth = 0;
    for (size_t i = from; i < css.size();) {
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
    return std::string_view::npos;
}

// The prelude's text with comments turned into spaces, lowercased.
std::string preludeText(std::string_view prelude) {
    std::string out;
    for (size_t i = 0; i < prelude.size();) {
        const size_t past = pastCommentOrString(prelude, i);
        if (past != i && prelude[i] == '/') {
            out += ' ';
            i = past;
        } else if (past != i) {
            out.append(prelude.substr(i, past - i));
            i = past;
        } else {
            out += prelude[i++];
        }
    }
    return asciiLowercase(out);
}

// `@import` at `at` (the prelude starts at `from`): where the rule ends, and
// what it becomes.
size_t decideImport(std::string_view css, size_t at, size_t from, gfx::Size viewport, std::string& out) {
    const size_t end = findOutside(css, from, ";{");
    if (end == std::string_view::npos || css[end] != ';') {
        out.append(css.substr(at, from - at));  // not an import the engine reads: as it stands
        return from;
    }
    const std::string_view prelude = trimmedCss(css.substr(from, end - from));
    // The sheet's address: a string or url(…), then the media list.
    size_t addressEnd = pastCommentOrString(prelude, 0);
    if (addressEnd == 0) {
        const size_t stop = findOutside(prelude, 0, " \t\n\r\f");
        addressEnd = stop == std::string_view::npos ? prelude.size() : stop;
    }
    const std::string_view media = trimmedCss(prelude.substr(addressEnd));
    if (media.empty() || mediaListMatches(preludeText(media), viewport))
        out.append("@import ").append(prelude.substr(0, addressEnd)).append(";");
    return end + 1;
}

}  // namespace

bool mediaListMatches(std::string_view list, gfx::Size viewport) {
    const std::string text = asciiLowercase(trimmedCss(list));
    if (text.empty()) return true;
    for (std::string_view query : splitAtTopLevelCommas(text))
        if (queryHolds(trimmedCss(query), viewport)) return true;
    return false;
}

std::string withMediaDecided(std::string_view css, gfx::Size viewport) {
    std::string out;
    out.reserve(css.size());
    for (size_t i = 0; i < css.size();) {
        const size_t past = pastCommentOrString(css, i);
        if (past != i) {
            out.append(css.substr(i, past - i));
            i = past;
            continue;
        }
        if (css[i] != '@') {
            out += css[i++];
            continue;
        }
        size_t nameEnd = i + 1;
        while (nameEnd < css.size() && isIdentChar(css[nameEnd])) ++nameEnd;
        const std::string name = asciiLowercase(css.substr(i + 1, nameEnd - i - 1));
        if (name == "import") {
            i = decideImport(css, i, nameEnd, viewport, out);
            continue;
        }
        const size_t brace = name == "media" ? findOutside(css, nameEnd, "{;") : std::string_view::npos;
        if (brace == std::string_view::npos || css[brace] != '{') {
            out.append(css.substr(i, nameEnd - i));
            i = nameEnd;
            continue;
        }
        const bool holds = mediaListMatches(preludeText(css.substr(nameEnd, brace - nameEnd)), viewport);
        out.append(holds ? "@media all " : "@media not all ");
        i = brace;
    }
    return out;
}

}  // namespace web
