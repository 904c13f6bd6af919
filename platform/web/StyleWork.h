#pragma once
// Internal to platform/web (PageContainer): the bound on the work of the
// layout engine's style pass, counted while the pass runs, and stopped.
//
// Why here: the pinned engine matches every selector of the page's sheets
// against every element, and for each compound left of a combinator walks
// the ancestors or earlier siblings with no memo and full backtracking
// (`x div div div div span` over 240 nested divs: hours; `p~p` over 19,000
// paragraphs: a loop over all earlier siblings for each). How many
// (selector, element) pairs a sheet keeps (StyleMatches.h) says nothing of
// that work. The engine's matching goes through virtual calls on its
// elements, so every element the container makes is one of the engine's
// own classes wrapped by `CountedStyle`, which counts each call's work in
// the page's `StyleWork`; once the budget is spent every later call answers
// at once (no match, no sibling, no element below styled) and the page is
// refused. This is the one place that works around the engine's matching.
//
// Steps: a selector tried on an element 1; a compound 1, and 1 for each of
// its conditions and classes, twice the length of each pseudo-class's text
// (the engine parses it again at every try: `:not(…)` inside `:not(…)`), and
// the element's siblings for a pseudo-class of its place (`:nth-child`: the
// engine counts the siblings before it); a walk over a parent's children for
// a sibling combinator that parent's children (`+` and `~` scan from the
// first child to the element); a rule matched, 1 and three steps for each
// byte of its declarations (the engine parses their text again into every
// element it matches). The selector's classes are each looked up among the
// element's: a step for each pair. A step is some tens of nanoseconds of
// the engine's at most, so the budget bounds the pass's time.
//
// Apart from the pass, and always: the elements reached from above, the
// children the elements have handed out (`get_child`), each element a
// selector query (`select_one`, `select_all`) visited, and the children of
// an element changed in place (childrenToChange: all of them, as a change
// may move them all). The engine's own `children()` (and `m_children`),
// which would pass by the count, are used by code of ours only in
// childrenToChange (scripts/checks/enginewalks.py), so the count is of the
// elements any walk or change of ours visited, by whatever code
// (WebDocument::elementsReached).
//
// The page's document owns its StyleWork (in the container); the elements
// refer to it for their life, which ends with the document's. One thread at
// a time.
#include <litehtml.h>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace web {

class StyleWork {
public:
    // Unarmed: nothing is counted until arm().
    StyleWork() = default;

    // Counts from now on, up to `budget` steps.
    void arm(size_t budget) {
        armed_ = true;
        budget_ = budget;
    }
    // Stops counting (the pass is over; later matching, such as a query of ours, is not bounded).
    void disarm() { armed_ = false; }
    // Counts `steps` (when armed); false when the budget is spent, so the caller does no more.
    bool spend(size_t steps) {
        if (!armed_) return true;
        spent_ += steps;
        return spent_ <= budget_;
    }
    bool overBudget() const { return spent_ > budget_; }
    size_t spent() const { return spent_; }

    // A child handed out by an element, armed or not.
    void childReached() { ++childrenReached_; }
    size_t childrenReached() const { return childrenReached_; }

private:
    bool armed_ = false;
    size_t budget_ = 0;
    size_t spent_ = 0;
    size_t childrenReached_ = 0;
};

// What an element made by the container counts its work in.
class CountedElement {
public:
    explicit CountedElement(StyleWork& work) : work_(work) {}
    StyleWork& work() const { return work_; }

protected:
    ~CountedElement() = default;

    StyleWork& work_;
};

// The children of `parent` to be changed in place (words split or made
// whole), each counted as reached in its StyleWork; null when `parent`
// holds no children of its own (not one of the engine's tags).
litehtml::elements_vector* childrenToChange(const litehtml::element::ptr& parent);

// The steps of trying compound `selector` on `element` (see above).
// `classes` is how many the element has: the engine looks each of the
// selector's up among them.
size_t compoundSteps(const litehtml::element& element, const litehtml::css_element_selector& selector,
                     bool applyPseudo, size_t classes);

// The steps of copying a rule's declarations into an element: the engine
// parses their text again for every element the rule matches.
size_t declarationSteps(const litehtml::tstring& declarations);

// One of the engine's element classes with its matching, and the children
// it hands out, counted in `work`. Made with the class's own constructor
// arguments after the work.
template <class Element>
class CountedStyle : public Element, public CountedElement {
public:
    template <class... Args>
    explicit CountedStyle(StyleWork& work, Args&&... args)
        : Element(std::forward<Args>(args)...), CountedElement(work) {}

    void apply_stylesheet(const litehtml::css& stylesheet) override {
        if (!work_.spend(1)) return;
        Element::apply_stylesheet(stylesheet);
    }
    int select(const litehtml::css_selector& selector, bool applyPseudo = true) override {
        if (!work_.spend(1)) return litehtml::select_no_match;
        return Element::select(selector, applyPseudo);
    }
    int select(const litehtml::css_element_selector& selector, bool applyPseudo = true) override {
        if (!work_.spend(compoundSteps(*this, selector, applyPseudo, classCount())))
            return litehtml::select_no_match;
        return Element::select(selector, applyPseudo);
    }
    // A matched rule's declarations, copied into the element.
    void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override {
        if (!work_.spend(declarationSteps(style))) return;
        Element::add_style(style, baseurl);
    }
    litehtml::element::ptr find_adjacent_sibling(const litehtml::element::ptr& el,
                                                 const litehtml::css_selector& selector,
                                                 bool applyPseudo = true, bool* isPseudo = nullptr) override {
        if (!work_.spend(this->get_children_count())) return nullptr;
        return Element::find_adjacent_sibling(el, selector, applyPseudo, isPseudo);
    }
    litehtml::element::ptr find_sibling(const litehtml::element::ptr& el,
                                        const litehtml::css_selector& selector, bool applyPseudo = true,
                                        bool* isPseudo = nullptr) override {
        if (!work_.spend(this->get_children_count())) return nullptr;
        return Element::find_sibling(el, selector, applyPseudo, isPseudo);
    }
    litehtml::element::ptr get_child(int idx) const override {
        work_.childReached();
        return Element::get_child(idx);
    }
    // A selector query visits each element below through these.
    litehtml::element::ptr select_one(const litehtml::css_selector& selector) override {
        work_.childReached();
        return Element::select_one(selector);
    }

protected:
    void select_all(const litehtml::css_selector& selector, litehtml::elements_vector& res) override {
        work_.childReached();
        Element::select_all(selector, res);
    }

private:
    // The element's classes (a tag's; other elements have none).
    size_t classCount() const {
        if constexpr (std::is_base_of_v<litehtml::html_tag, Element>)
            return this->m_class_values.size();
        else
            return 0;
    }
};

// An element of the engine's class `Element` made with `args`, its
// matching counted against `work`.
template <class Element, class... Args>
std::shared_ptr<litehtml::element> counted(StyleWork& work, Args&&... args) {
    return std::make_shared<CountedStyle<Element>>(work, std::forward<Args>(args)...);
}

}  // namespace web
