#pragma once
// Finds where a tap lands on the control that shows a text, for the command
// line's --tap-text (FrameScript.h): scripts tap "Leaderboards" rather than a
// point that moves whenever a page's layout does.
//
// A view shows `text` when the text it draws (a label's text, a button's
// title, a field's contents: what View::describeForDump reports; never a
// secure field's) or its accessibility label equals it. Only views that can be
// seen count (neither they nor an ancestor hidden or at alpha ≤ 0.01), in the
// visible windows, the topmost window first and, within a window, the
// frontmost view first. The tap goes to the middle of the first such view that
// a tap there would reach: the hit view is the view itself, one inside it, one
// it sits in (a label in its row), or one drawn behind it (a title over its
// button). A view under another one that takes the touch, or scrolled out of
// its clipping parent, is passed over.
//
// Main thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Application.h"

namespace app {

struct TapTarget {
    // In screen points, as the window's pointer events; nullopt when no view
    // a tap would reach shows the text.
    std::optional<gfx::Point> point;
    // When there is no point: every text the windows show, in search order,
    // once each, for the error that says what was there instead.
    std::vector<std::string> shown;
};

TapTarget findTapTarget(const ui::Application& application, std::string_view text);

// Whether a tap at `point` (window points) reaches what `view` shows: the
// hit view is it, inside it or holding it, or lies behind it; never when a
// clipping ancestor cuts the point away.
bool tapReaches(const ui::Application& application, gfx::Point point, const ui::View& view);

// A press and a release at `point` (screen points) through the window's
// pointer entry (gl::Display::deliverPointerEvent), as a finger's tap.
void tapAt(gfx::Point point);

// Whether a seen activity indicator spins in a visible window: a page still
// loading (or its loading screen still fading), whose picture is not the
// page a player reads yet.
bool screenShowsSpinner(const ui::Application& application);

// The text a person reads on `view` (its text, title or field contents, as
// for a tap by text), else its accessibility label; nullopt for neither.
std::optional<std::string> shownTextOf(const ui::View& view);

// Whether neither `view` nor an ancestor is hidden or at alpha ≤ 0.01.
bool isSeenWithAncestors(const ui::View& view);
// Whether `a` is drawn after (over) `b`, neither holding the other: a later
// window, or a later subview of the first ancestor they share.
bool drawsOver(const ui::Application& application, const ui::View& a, const ui::View& b);

}  // namespace app
