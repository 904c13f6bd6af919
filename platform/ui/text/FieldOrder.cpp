/*
 * Walks a window's view tree to find the fields that typed text can go to, sorts them by place,
 * and moves first responder status among them. collectFields gathers the candidates and asks
 * isShownOnTop about each, which probes the tree again from the window down with frontmostViewAt.
 * Nothing is cached, so each call sees the layout as it stands. focusNextField and
 * focusFirstFieldAtADesktop both build on fieldsInReadingOrder, whose raw pointers hold nothing
 * alive.
 */
#include "platform/ui/text/FieldOrder.h"

#include <algorithm>

#include "platform/core/Ref.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

struct PlacedField {
    Responder* field;
    gfx::Rect frame;  // in the window
};

void collectFields(View& view, Window& window, std::vector<PlacedField>& found) {
    if (view.isHidden() || view.alpha() <= 0.01f || !view.isUserInteractionEnabled()) return;
    if (auto* input = dynamic_cast<TextInput*>(&view);
        input && input->takesTypedText() && view.canBecomeFirstResponder()) {
        if (isShownOnTop(view)) found.push_back({&view, view.convertRectToView(view.bounds(), &window)});
        return;  // a field's own subviews are its parts
    }
    for (const core::Ref<View>& child : view.subviews()) collectFields(*child, window, found);
}

// The frontmost view under `point` (in `view`'s bounds) that is shown and
// takes interaction, by the views' places alone: unlike hitTest, a scroll
// view or a list that takes a touch for itself does not hide what it holds.
View* frontmostViewAt(View& view, gfx::Point point) {
    if (view.isHidden() || view.alpha() <= 0.01f || !view.isUserInteractionEnabled() ||
        !view.pointInside(point, nullptr))
        return nullptr;
    const std::vector<core::Ref<View>>& subviews = view.subviews();
    // Later subviews are drawn over earlier ones, so the walk runs from the back of the list and
    // the first hit is the frontmost.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (View* front = frontmostViewAt(**it, view.convertPointToView(point, it->get()))) return front;
    return &view;
}

}  // namespace

bool isShownOnTop(View& view) {
    Window* window = view.window();
    if (!window) return false;
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0.01f || !v->isUserInteractionEnabled()) return false;
    // The probe uses the middle of the visible part: a view 100 wide at x = 280 in a 320-wide
    // window shows 280 to 320 and is probed at 300, not at its own middle, 330.
    const gfx::Rect shown = view.convertRectToView(view.bounds(), window).intersection(window->bounds());
    if (shown.isEmpty()) return false;
    View* top = frontmostViewAt(*window, {shown.midX(), shown.midY()});
    return top && (top == &view || top->isDescendantOfView(&view));
}

bool keysGoWhereSeen(View& view) {
    if (isShownOnTop(view)) return true;
    auto* input = dynamic_cast<TextInput*>(&view);
    View* holder = view.superview();
    Window* window = view.window();
    // The view's own interaction flag is left out on purpose of this test, since a keys-only view
    // may take no touches; its ancestors still need theirs, through isShownOnTop(*holder).
    if (!input || input->takesTypedText() || !holder || !window || view.isHidden() || view.alpha() <= 0.01f)
        return false;
    return !view.convertRectToView(view.bounds(), window).intersection(window->bounds()).isEmpty() &&
           isShownOnTop(*holder);
}

std::vector<Responder*> fieldsInReadingOrder(Window& window) {
    std::vector<PlacedField> found;
    collectFields(window, window, found);
    std::stable_sort(found.begin(), found.end(), [](const PlacedField& a, const PlacedField& b) {
        // Tops are compared exactly, so a field at (200, 10) comes before one at (10, 11). Equal
        // places keep tree order, as the sort is stable.
        if (a.frame.minY() != b.frame.minY()) return a.frame.minY() < b.frame.minY();
        return a.frame.minX() < b.frame.minX();
    });
    std::vector<Responder*> fields;
    for (const PlacedField& f : found) fields.push_back(f.field);
    return fields;
}

bool focusNextField(Window& window, bool backward) {
    const std::vector<Responder*> fields = fieldsInReadingOrder(window);
    if (fields.empty()) return false;
    const core::Ref<Responder> current = window.firstResponder();
    const auto at = std::find(fields.begin(), fields.end(), current.get());
    if (at != fields.end() && fields.size() == 1) return false;
    const size_t n = fields.size();
    size_t next = 0;
    if (at == fields.end()) {
        next = backward ? n - 1 : 0;
    } else {
        const size_t i = static_cast<size_t>(at - fields.begin());
        // Adding n first keeps the unsigned index from wrapping below zero: from field 0 of 3,
        // backward gives (0 + 3 - 1) % 3 = 2.
        next = backward ? (i + n - 1) % n : (i + 1) % n;
    }
    // Held because becoming first responder can run code that removes the field from its window.
    const core::Ref<Responder> keep(fields[next]);
    return keep->becomeFirstResponder();
}

bool focusFirstFieldAtADesktop(View& page) {
    Window* window = page.window();
    if (!window || Keyboard::panelsEnabled() || TextInput::active()) return false;
    for (Responder* field : fieldsInReadingOrder(*window)) {
        auto* view = dynamic_cast<View*>(field);
        if (!view || !view->isDescendantOfView(&page)) continue;
        const core::Ref<Responder> keep(field);
        // The first field in the page decides the result; if it declines, later ones are not
        // tried.
        return keep->becomeFirstResponder();
    }
    return false;
}

}  // namespace ui
