#pragma once
// Tab and Shift-Tab between a form's fields, and the first field a page
// opens with at a desktop: the text inputs that take typed text a window
// shows and a click reaches (isShownOnTop, and able to become first
// responder), in reading order: top to bottom, then left to right, by their
// frames in the window.
// A field that only decorates another (a rounded frame drawn under a text
// view, taking no interaction) or lies under another view is never one.
//
// Main thread only.
#include <vector>

namespace ui {

class Responder;
class View;
class Window;

// Whether `view` is seen and on top where it shows: it and every ancestor
// shown, not transparent and taking interaction, part of it inside its
// window, and the frontmost such view at the middle of that part (by the
// views' places: a scroll view that takes a touch itself does not hide
// what it holds) the view or one of its subviews. A text input that takes
// keys is one.
bool isShownOnTop(View& view);
// Whether the keys `view` takes as first responder go where the player
// sees: it is shown on top, or it takes keys only (no typed text: a page's
// Return, a list's arrows) and stands for what holds it, so it must be
// shown, with some of it in the window, and its superview on top.
bool keysGoWhereSeen(View& view);
// The window's fields in reading order.
std::vector<Responder*> fieldsInReadingOrder(Window& window);
// Makes the field after (or, `backward`, before) the window's first
// responder the first responder, wrapping around at either end; false when
// the window has no other field to go to.
bool focusNextField(Window& window, bool backward);
// At a desktop (no on-screen keyboard: Keyboard::panelsEnabled() false),
// makes the first of the window's fields in reading order that lies in
// `page` the first responder, unless a field is being edited already: a
// page with a form or a search box opens ready for typing, as desktop
// programs do. False when it focused none.
bool focusFirstFieldAtADesktop(View& page);

}  // namespace ui
