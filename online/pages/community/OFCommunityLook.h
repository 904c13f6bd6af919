#pragma once
// What the forum, announcement and chat pages share: their labels made in
// code, text measuring for rows that grow with their text, the player line
// of a post or chat message ("Name" alone, or "Name | " before the game the
// player last played), the alerts they show, and how a pushed page reaches
// the stack. Main thread only.
#include <string>

#include "online/client/resource/OFUser.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/ViewController.h"

namespace OFCommunityLook {

// Texts on the dashboard's dark rows: main, secondary, a link, a full room.
inline constexpr gfx::Color kInk{0.96f, 0.97f, 0.99f, 1};
inline constexpr gfx::Color kMutedInk{0.72f, 0.76f, 0.83f, 1};
inline constexpr gfx::Color kLinkInk{1.0f, 0.8f, 0.25f, 1};
inline constexpr gfx::Color kFullRoomInk{1.0f, 0.42f, 0.38f, 1};

// A label of the system font (bold or not) in `color`, added to `parent`.
core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold,
                              gfx::Color color = kInk);
// The height of `text` wrapped within `width` (unbounded height).
float textHeight(const std::string& text, const gfx::SystemFont* font, float width);
// The width of `text` on one line.
float textWidth(const std::string& text, const gfx::SystemFont* font);
// "Name" when the player's last played game name is empty, else "Name | ".
std::string playerText(const OFUser& user);
// An alert with one button and no delegate.
void showAlert(const std::string& title, const std::string& message, const std::string& button);
// Pushes `page` (animated) on the stack of `from`; false when either is missing.
bool pushOnStackOf(ui::ViewController& from, ui::ViewController* page);
// An error screen is on the stack of `page` or on its way there.
bool isShowingErrorScreen(ui::ViewController& page);
// Pushes the dead end with `message` on the stack of `page`, unless an
// error screen already shows there.
void pushDeadEndUnlessShowingError(ui::ViewController& page, const std::string& message);

}  // namespace OFCommunityLook
