#pragma once
// Internal to platform/web (PageContainer): a bound, counted before the
// layout engine's style pass runs, on the (rule, element) pairs that pass
// keeps. The engine tries every selector of the page's sheets on every
// element and keeps, with the element, a record of each selector whose last
// compound it matches (some 38 bytes, and the rule's properties copied in),
// whether the rule's media holds or not: a thousand one-word rules over
// twenty thousand paragraphs made it keep 19 million records, near a
// gigabyte, over half a minute.
//
// The bound: each selector (each comma-separated piece of a rule's
// prelude, in `@media` blocks too) counts the elements its last compound
// may match by its most telling part: its id, else its first class, else
// its tag, else every element. Compared lowercased, so it holds whatever
// case the engine compares in. Sheet text is read the way a simple parser
// may read it, so that no reading of it finds more: comments are taken out
// first, and every `{` ends a prelude that starts after the last `{`, `}`
// or `;`, strings or not; a piece holding a quote, a backslash or an
// unbalanced bracket counts every element. Linear in the sheet's length.
//
// A plain value; one thread at a time.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace web {

class StyleMatches {
public:
    // An element the engine made, with its `id` and `class` attributes ("" without).
    void addElement(std::string_view tag, std::string_view id, std::string_view classes);
    size_t elements() const { return elements_; }

    // The most (selector, element) pairs the rules of `css` can match over
    // the elements added.
    size_t pairsOf(std::string_view css) const;

private:
    // The elements the selector `piece` (one of a prelude's comma-separated pieces) may match.
    size_t elementsMatching(std::string_view piece) const;
    static size_t countOf(const std::unordered_map<std::string, size_t>& tally, std::string_view key);

    size_t elements_ = 0;
    std::unordered_map<std::string, size_t> tags_, ids_, classes_;
};

}  // namespace web
