#pragma once
// What every screen builds its picture from: sprites and image-button menus,
// placed as the screens give them. A picture missing from the bundle is
// logged with its name (here for sprites; by the menu item for buttons) and
// left out (no node), so a screen without its art still runs.
//
// Main thread.
#include <string>
#include <vector>

#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCNode.h"
#include "engine/sprites/CCSprite.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace game {

// An image button: its two pictures, its action and its place relative to
// the menu, which the engine centres on the screen.
struct ImageButton {
    std::string normal;
    std::string selected;
    CCMenuItemCallback action;
    gfx::Point position;
};

// Adds a sprite of `file` at `position` to `parent`; null when the picture is missing.
core::Ref<CCSprite> addSprite(CCNode* parent, const std::string& file, gfx::Point position);
// A menu of the buttons, in order (buttons whose pictures are missing are left out).
core::Ref<CCMenu> menuOfButtons(const std::vector<ImageButton>& buttons);

}  // namespace game
