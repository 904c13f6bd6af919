/*
 * Builds predicates over single views and runs them over a tree. Both searches share one walk that
 * visits a view before its subviews, and they differ in when they stop: the first match ends one,
 * while the other goes on and gathers matches in visiting order.
 */
#include "platform/ui/testing/Find.h"

namespace ui::testing {
namespace {

bool isShown(const View& v) {
    return !v.isHidden() && v.alpha() > 0.01f;
}

// Visits the visible views depth-first until `visit` answers false.
template <class Visit>
bool walk(const View& v, Visit&& visit) {
    // True means carry on: this subtree is skipped but its siblings are still visited. False from
    // any level ends the whole walk.
    if (!isShown(v)) return true;
    if (!visit(v)) return false;
    for (const auto& child : v.subviews())
        if (!walk(*child, visit)) return false;
    return true;
}

}  // namespace

By By::text(std::string text) {
    return By([text = std::move(text)](const View& v) {
        DumpInfo info;
        v.describeForDump(info);
        // A view that reports no text never matches, whatever is searched for.
        return info.text && *info.text == text;
    });
}

By By::cls(std::string className) {
    return By([name = std::move(className)](const View& v) { return v.className() == name; });
}

By By::tag(int32_t tag) {
    return By([tag](const View& v) { return v.tag() == tag; });
}

By By::name(std::string name) {
    return By([name = std::move(name)](const View& v) { return v.debugName() == name; });
}

By operator&(By a, By b) {
    return By([a = std::move(a), b = std::move(b)](const View& v) { return a.matches(v) && b.matches(v); });
}

By operator|(By a, By b) {
    return By([a = std::move(a), b = std::move(b)](const View& v) { return a.matches(v) || b.matches(v); });
}

// Gives null for a null root as well as for no match.
View* find(const View* root, const By& by) {
    const View* found = nullptr;
    if (root)
        walk(*root, [&](const View& v) {
            if (!by.matches(v)) return true;
            found = &v;
            return false;
        });
    return const_cast<View*>(found);
}

std::vector<View*> findAll(const View* root, const By& by) {
    std::vector<View*> all;
    if (root)
        walk(*root, [&](const View& v) {
            if (by.matches(v)) all.push_back(const_cast<View*>(&v));
            return true;
        });
    return all;
}

}  // namespace ui::testing
