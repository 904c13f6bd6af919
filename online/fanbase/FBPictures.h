#pragma once
// The connector's pictures, drawn in code at the screen's scale: the
// network's mark for the dialog's title bar, the close cross, and the login
// button's faces (connect, wide connect, log out; each with a pressed
// variant). Each call draws a new picture (they are small).
//
// Main thread only.
#include "platform/core/Ref.h"

namespace ui {
class Image;
}

namespace fbpictures {

core::Ref<ui::Image> icon();
core::Ref<ui::Image> closeCross();
enum class ButtonFace { Login, WideLogin, Logout };
core::Ref<ui::Image> button(ButtonFace face, bool pressed);

}  // namespace fbpictures
