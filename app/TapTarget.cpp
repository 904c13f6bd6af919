/*
 * Finds the point on screen where a tap reaches a view showing a given text, and sends taps. The
 * search goes through the windows from last to first and each view tree front to back, so the
 * match nearest the player wins. A match counts only if the middle of the view is not clipped away
 * and a hit test there leads to the view or to something it draws over. When no match can be
 * tapped, the result lists the texts on screen instead. The same walk tells whether a spinner is
 * turning.
 */
#include "app/TapTarget.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/gl/Display.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

// Judges the view alone, not its ancestors. An alpha of 0.01 or less counts as invisible, so a
// view faded to 0.005 is skipped while one at 0.02 is seen.
bool isSeen(const ui::View& view) {
    return !view.isHidden() && view.alpha() > 0.01f;
}

}  // namespace

// The view's own text comes before its accessibility label, and an empty text falls through to the
// label. With neither, there is no value.
std::optional<std::string> shownTextOf(const ui::View& view) {
    ui::DumpInfo info;
    view.describeForDump(info);
    if (info.text && !info.text->empty()) return info.text;
    if (!view.accessibilityLabel().empty()) return view.accessibilityLabel();
    return std::nullopt;
}

namespace {

// Compares the whole text exactly, against both the text and the label. A view with text "OK" and
// label "Confirm" matches either, though shownTextOf reports only "OK".
bool showsText(const ui::View& view, std::string_view text) {
    ui::DumpInfo info;
    view.describeForDump(info);
    return (info.text && *info.text == text) || view.accessibilityLabel() == text;
}

// `view` and its ancestors, the root first.
std::vector<const ui::View*> lineOf(const ui::View& view) {
    std::vector<const ui::View*> line;
    for (const ui::View* v = &view; v; v = v->superview()) line.push_back(v);
    std::reverse(line.begin(), line.end());
    return line;
}

}  // namespace

// Neither view may be the other or its ancestor, since the lines must part at some child;
// tapReaches settles those cases before calling. Views in different windows are ordered by their
// windows' places in the application's list, the later one in front.
bool drawsOver(const ui::Application& application, const ui::View& a, const ui::View& b) {
    const std::vector<const ui::View*> lineA = lineOf(a), lineB = lineOf(b);
    if (lineA.front() != lineB.front()) {
        const std::vector<ui::Window*>& windows = application.windows();
        const auto rank = [&](const ui::View* root) {
            return std::find(windows.begin(), windows.end(), root);
        };
        return rank(lineA.front()) > rank(lineB.front());
    }
    // Walks down to the deepest common ancestor. For lines window, panel, title and window, panel,
    // button, it stops at index 1, the panel, and the order of title and button among the panel's
    // subviews decides.
    size_t shared = 0;
    while (shared + 1 < lineA.size() && shared + 1 < lineB.size() && lineA[shared + 1] == lineB[shared + 1])
        ++shared;
    const auto& siblings = lineA[shared]->subviews();
    const auto indexOf = [&](const ui::View* v) {
        return std::find_if(siblings.begin(), siblings.end(), [v](const auto& s) { return s.get() == v; });
    };
    return indexOf(lineA[shared + 1]) > indexOf(lineB[shared + 1]);
}

// A view that is itself visible still fails here if a single ancestor is hidden or faded out.
bool isSeenWithAncestors(const ui::View& view) {
    for (const ui::View* v = &view; v; v = v->superview())
        if (!isSeen(*v)) return false;
    return true;
}

namespace {

// Whether `point` (window coordinates) is cut off by a clipping ancestor of
// `view` (a row scrolled out of its list).
bool clippedAway(const ui::View& view, gfx::Point point) {
    // Starts at the superview, so the view's own clipping plays no part. The point is converted
    // into each ancestor's coordinates before the test: for a list with bounds from 0 to 300 high,
    // a point that converts to 340 is cut off.
    for (const ui::View* v = view.superview(); v; v = v->superview())
        if (v->clipsToBounds() && !v->bounds().containsPoint(v->convertPointFromWindow(point))) return true;
    return false;
}

}  // namespace

// A title drawn over its button takes no touches itself: the hit view is
// the button behind it.
bool tapReaches(const ui::Application& application, gfx::Point point, const ui::View& view) {
    if (clippedAway(view, point)) return false;
    const ui::View* hit = application.hitTest(point);
    if (!hit) return false;
    // The hit may be a part of the view, or a container that takes touches for it, such as the
    // button around a label.
    if (hit == &view || hit->isDescendantOfView(&view) || view.isDescendantOfView(hit)) return true;
    // For unrelated views, the tap counts if this view draws over the hit one, like a title in
    // front of its button. If a sheet covers the view, the hit lies in the sheet, which draws
    // later, so the answer is false.
    return drawsOver(application, view, *hit);
}

// Press and release share one position and one timestamp, with no move between them. The press
// must be delivered first.
void tapAt(gfx::Point point) {
    gl::PointerEvent event;
    event.x = point.x;
    event.y = point.y;
    event.timestamp = core::Clock::current().now();
    event.phase = gl::PointerEvent::Phase::Began;
    gl::Display::deliverPointerEvent(event);
    event.phase = gl::PointerEvent::Phase::Ended;
    gl::Display::deliverPointerEvent(event);
}

namespace {

// Visits the seen views under `view`, front to back (the later subviews, which
// draw over the earlier ones, first; a view's subviews before the view),
// until `visit` answers true.
template <class Visit>
bool frontToBack(const ui::View& view, Visit&& visit) {
    // An unseen view ends the walk for its whole subtree, so visitors never meet a view inside a
    // hidden parent.
    if (!isSeen(view)) return false;
    const auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (frontToBack(**it, visit)) return true;
    return visit(view);
}

}  // namespace

TapTarget findTapTarget(const ui::Application& application, std::string_view text) {
    TapTarget target;
    const std::vector<ui::Window*> windows = application.windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !target.point; ++it) {
        frontToBack(**it, [&](const ui::View& view) {
            // Returning false keeps the search going, also after a match that cannot be tapped, so
            // a covered copy of the text does not hide a reachable one further back.
            if (!showsText(view, text)) return false;
            const gfx::Rect bounds = view.bounds();
            const gfx::Point middle = view.convertPointToWindow({bounds.midX(), bounds.midY()});
            if (tapReaches(application, middle, view)) target.point = middle;
            return target.point.has_value();
        });
    }
    if (target.point) return target;
    // Reached only when nothing could be tapped. The visitor always answers false, so every seen
    // view is visited and each distinct text is listed once, front to back. The wanted text may be
    // among them, if it is shown but out of reach.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        frontToBack(**it, [&](const ui::View& view) {
            const std::optional<std::string> shown = shownTextOf(view);
            if (shown && std::find(target.shown.begin(), target.shown.end(), *shown) == target.shown.end())
                target.shown.push_back(*shown);
            return false;
        });
    return target;
}

// An animating indicator inside a hidden or faded parent does not count, because frontToBack skips
// it. One that is covered or scrolled out of view does, as neither is checked here.
bool screenShowsSpinner(const ui::Application& application) {
    for (const ui::Window* window : application.windows()) {
        const bool spins = frontToBack(*window, [](const ui::View& view) {
            const auto* indicator = dynamic_cast<const ui::ActivityIndicator*>(&view);
            return indicator && indicator->isAnimating();
        });
        if (spins) return true;
    }
    return false;
}

}  // namespace app
