// The style pass's work, counted while it runs (StyleWork.h).
#include "platform/web/StyleWork.h"

#include <string_view>

namespace web {
namespace {

// A pseudo-class the engine decides by counting the element's siblings (`nth-child(2n+1)`, `first-of-type`).
bool countsSiblings(std::string_view pseudoClass) {
    return pseudoClass.find("child") != std::string_view::npos ||
           pseudoClass.find("of-type") != std::string_view::npos;
}

}  // namespace

size_t compoundSteps(const litehtml::element& element, const litehtml::css_element_selector& selector,
                     bool applyPseudo) {
    size_t steps = 1;
    for (const litehtml::css_attribute_selector& condition : selector.m_attrs) {
        steps += 1 + condition.class_val.size();
        if (condition.condition != litehtml::select_pseudo_class || !applyPseudo) continue;
        steps += 2 * condition.val.size();  // read into a new selector of its own, allocating
        if (countsSiblings(condition.val))
            if (const litehtml::element::ptr parent = element.parent()) steps += parent->get_children_count();
    }
    return steps;
}

}  // namespace web
