#pragma once
// Tab and Shift-Tab between a form's fields, and the first field a page
// opens with at a desktop: the text inputs a window shows
// (shown views with every ancestor shown and not transparent, inside the
// window's bounds, that can become first responder), in reading order: top
// to bottom, then left to right, by their frames in the window.
//
// Main thread only.
#include <vector>

namespace ui {

class Responder;
class View;
class Window;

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
