#pragma once
// What a player reads, checked on the views of the composed screen (their
// places only, nothing drawn): for the scene checks (app/tests/ScreenChecks.h)
// and the crawler, which checks every screen it reaches once it has settled.
//
// cutOrOverdrawn lists, a line each naming the view and the rectangles:
// every seen control, picture or text cut left or right by a clipping
// ancestor (a list's edge), the window or the screen (a text by the
// rectangle it draws in); every text or control cut across its foot by a
// clipping ancestor with no scroll view between them to bring the rest in
// (heads are left alone: the dashboard's content frame runs under its bar
// by design); every text whose label reaches past the left or right edge of
// the view it sits in (a scroll view's content aside); every text whose
// drawn rectangle a seen control drawn after it overlaps, or a picture that
// does not hold the whole text (a backdrop or frame does), or a sibling
// label's text drawn after it; and every text within 7 points of either end
// of the small picture it sits on (a tab's face), on its rim. An empty list
// passes.
//
// Main thread.
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/View.h"

namespace ui {
class Label;
}

namespace app::layout {

// The seen views under `view` (it included), back to front: neither hidden
// nor at alpha ≤ 0.01.
template <class Visit>
void eachSeenView(const ui::View& view, Visit&& visit) {
    if (view.isHidden() || view.alpha() <= 0.01f) return;
    visit(view);
    for (const auto& subview : view.subviews()) eachSeenView(*subview, visit);
}

// The seen views of the visible windows, back to front.
template <class Visit>
void eachSeenViewOnScreen(const ui::Application& application, Visit&& visit) {
    for (const ui::Window* window : application.windows()) eachSeenView(*window, visit);
}

// The view as a label with text, else null.
const ui::Label* textLabel(const ui::View& view);
// `rect` of the view's bounds in screen points.
gfx::Rect onScreen(const ui::View& view, const gfx::Rect& rect);
// What the view may show of itself: the screen within its window and every
// clipping ancestor (the lists it scrolls in), in screen points.
gfx::Rect visibleArea(const ui::View& view, gfx::Size screen);
// The rectangle the label's text takes, in screen points, within what it may show.
gfx::Rect drawnTextRect(const ui::Label& label, gfx::Size screen);
// The view's class, its debug name and the text it shows, for a failure's line.
std::string named(const ui::View& view);

// Only the views under `only` (it included) are judged when it is given
// (the dashboard's, over a game banner it hides); every seen view covers.
std::vector<std::string> cutOrOverdrawn(const ui::Application& application, gfx::Size screen,
                                        const ui::View* only = nullptr);

// The key window's first responder, when a view whose keys do not go where
// the player sees (ui::keysGoWhereSeen: hidden, transparent, taking no
// interaction, outside the window or under another view), as one line.
// Empty when none.
std::vector<std::string> hiddenFocus(const ui::Application& application);

// cutOrOverdrawn of the online dashboard's views as shown now (its root's,
// else the first-run flow's), on the main screen, then hiddenFocus; none
// when neither shows. Only its views are judged: a game banner it opened
// over lies hidden under it.
std::vector<std::string> dashboardFaults();

}  // namespace app::layout
