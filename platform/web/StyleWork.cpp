// The style pass's work, counted while it runs (StyleWork.h).
#include "platform/web/StyleWork.h"

#include <algorithm>
#include <string_view>

namespace web {
namespace {

// A pseudo-class the engine decides by counting the element's siblings (`nth-child(2n+1)`, `first-of-type`).
bool countsSiblings(std::string_view pseudoClass) {
    return pseudoClass.find("child") != std::string_view::npos ||
           pseudoClass.find("of-type") != std::string_view::npos;
}

}  // namespace

litehtml::elements_vector* childrenToChange(const litehtml::element::ptr& parent) {
    auto* tag = dynamic_cast<litehtml::html_tag*>(parent.get());
    if (!tag) return nullptr;
    litehtml::elements_vector& children = tag->children();
    if (const auto* counted = dynamic_cast<const CountedElement*>(parent.get()))
        for (size_t i = 0; i < children.size(); ++i) counted->work().childReached();
    return &children;
}

size_t compoundSteps(const litehtml::element& element, const litehtml::css_element_selector& selector,
                     bool applyPseudo, size_t classes) {
    size_t steps = 1;
    for (const litehtml::css_attribute_selector& condition : selector.m_attrs) {
        // Each of the selector's classes looked for among the element's.
        steps += 1 + condition.class_val.size() * std::max<size_t>(classes, 1);
        if (condition.condition != litehtml::select_pseudo_class || !applyPseudo) continue;
        steps += 2 * condition.val.size();  // read into a new selector of its own, allocating
        if (countsSiblings(condition.val))
            if (const litehtml::element::ptr parent = element.parent()) steps += parent->get_children_count();
    }
    return steps;
}

size_t declarationSteps(const litehtml::tstring& declarations) {
    // Measured: some 250 nanoseconds a byte parsed and kept.
    return 1 + 3 * declarations.size();
}

}  // namespace web
