// The bound on the style pass's pairs (StyleMatches.h).
#include "platform/web/StyleMatches.h"

#include <algorithm>
#include <vector>

#include "platform/web/AsciiText.h"

namespace web {
namespace {

bool isBlankOrCombinator(char c) {
    return isHtmlBlank(c) || c == '>' || c == '+' || c == '~';
}

// `text` with its comments taken out (one left open runs to the end).
std::string withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find("/*", at);
        // With no comment left, the count is npos and the whole remainder is copied.
        out.append(text.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos) break;
        const size_t close = text.find("*/", open + 2);
        if (close == std::string_view::npos) break;
        at = close + 2;
    }
    return out;
}

// The name after a `#` or `.` at `from` in a compound.
std::string_view nameAt(std::string_view compound, size_t from) {
    // The name ends where the next part of the compound begins: in `#a.b:hover`, from 1, it is
    // `a`.
    const size_t end = compound.find_first_of("#.[:()]", from);
    return compound.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

void StyleMatches::addElement(std::string_view tag, std::string_view id, std::string_view classes) {
    ++elements_;
    // Names are tallied in lower case and looked up the same way, so `.Note` and `.note` share a
    // count. That can only raise a result, which suits an upper bound.
    ++tags_[asciiLowercase(tag)];
    if (!id.empty()) ++ids_[asciiLowercase(id)];
    std::vector<std::string> seen;
    for (size_t at = 0; at < classes.size();) {
        while (at < classes.size() && isHtmlBlank(classes[at])) ++at;
        size_t end = at;
        while (end < classes.size() && !isHtmlBlank(classes[end])) ++end;
        if (end > at) {
            std::string name = asciiLowercase(classes.substr(at, end - at));
            // The tally is of elements, not of names, so `class="a a"` adds one to `a`. The count
            // is raised before the name is moved away into `seen`.
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                ++classes_[name];
                seen.push_back(std::move(name));
            }
        }
        at = end;
    }
}

// Uses find rather than the index operator, so asking about an unknown name adds no entry; the
// answer is then zero.
size_t StyleMatches::countOf(const std::unordered_map<std::string, size_t>& tally, std::string_view key) {
    const auto at = tally.find(asciiLowercase(key));
    return at == tally.end() ? 0 : at->second;
}

size_t StyleMatches::elementsMatching(std::string_view piece) const {
    while (!piece.empty() && isHtmlBlank(piece.back())) piece.remove_suffix(1);
    // Quotes and escapes can hide brackets and separators from the scan below, so such a selector
    // counts as matching every element, the highest answer possible.
    if (piece.find_first_of("\"'\\") != std::string_view::npos) return elements_;
    // The last compound: after the last blank or combinator outside brackets.
    size_t compoundFrom = 0;
    int depth = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (depth < 0) return elements_;
        // Blanks and combinators inside `:not(a > b)` or `[x~=y]` do not split. In `div > p.note`
        // the compound becomes `p.note`.
        if (depth == 0 && isBlankOrCombinator(c)) compoundFrom = i + 1;
    }
    if (depth != 0) return elements_;
    const std::string_view compound = piece.substr(compoundFrom);
    if (compound.empty()) return elements_;
    std::string_view id, className;
    depth = 0;
    for (size_t i = 0; i < compound.size(); ++i) {
        const char c = compound[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        // Names in brackets are not required of the element: `:not(.a)` must not be counted as
        // class `a`.
        if (depth != 0) continue;
        if (c == '#' && id.empty()) id = nameAt(compound, i + 1);
        if (c == '.' && className.empty()) className = nameAt(compound, i + 1);
    }
    // An element must meet all parts of the compound, so the tally of any one of them is a bound.
    // `p.note` gives the count for `note`, and a bare `:hover` gives all elements.
    if (!id.empty()) return countOf(ids_, id);
    if (!className.empty()) return countOf(classes_, className);
    const std::string_view tag = compound.substr(0, compound.find_first_of("#.[:("));
    if (!tag.empty() && tag != "*") return countOf(tags_, tag);
    return elements_;
}

size_t StyleMatches::pairsOf(std::string_view css) const {
    const std::string text = withoutComments(css);
    const std::string_view all(text);
    size_t pairs = 0, from = 0;
    for (size_t at = all.find_first_of("{};"); at != std::string_view::npos;
         at = all.find_first_of("{};", at + 1)) {
        if (all[at] == '{') {
            // A prelude runs from the last brace or semicolon to this `{`, so a rule nested in an
            // at-rule's block is read on its own.
            const std::string_view prelude = all.substr(from, at - from);
            for (size_t start = 0; start <= prelude.size();) {
                // Commas in brackets split too. `:is(a, b)` gives `:is(a` and `b)`, both
                // unbalanced, so each counts all elements: 200 for a page of 100.
                size_t comma = prelude.find(',', start);
                if (comma == std::string_view::npos) comma = prelude.size();
                std::string_view piece = prelude.substr(start, comma - start);
                while (!piece.empty() && isHtmlBlank(piece.front())) piece.remove_prefix(1);
                // Each selector of a list adds its own count: with 10 `p` and 3 `.note` elements,
                // `p, div .note` adds 13.
                if (!piece.empty()) pairs += elementsMatching(piece);
                start = comma + 1;
            }
        }
        from = at + 1;
    }
    return pairs;
}

}  // namespace web
