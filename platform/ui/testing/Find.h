#pragma once
// Finding views in a tree, for tests:
//
//   ui::View* ok = find(root, By::text("OK") & By::cls("Button"));
//   auto labels = findAll(root, By::cls("Label"));
//
// By::text matches the text the dump shows (never a secure field's), cls
// the class name, tag the tag, name the debug name. `a & b` needs both,
// `a | b` either. find gives the first visible match depth-first (the view
// itself first, subviews in order), findAll every visible match. Visible:
// neither it nor an ancestor is hidden or has alpha ≤ 0.01.
//
// Threads: main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui::testing {

class By {
public:
    static By text(std::string text);
    static By cls(std::string className);
    static By tag(int32_t tag);
    static By name(std::string name);

    bool matches(const View& view) const { return predicate_(view); }
    friend By operator&(By a, By b);
    friend By operator|(By a, By b);

private:
    explicit By(std::function<bool(const View&)> predicate) : predicate_(std::move(predicate)) {}
    std::function<bool(const View&)> predicate_;
};

View* find(const View* root, const By& by);
std::vector<View*> findAll(const View* root, const By& by);

}  // namespace ui::testing
