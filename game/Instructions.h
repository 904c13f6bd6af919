#pragma once
// The one-picture help screen, run as the scene's root, left through a back
// button to the menu.
//
// Main thread.
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/Ref.h"

namespace game {

class Instructions : public CCLayer {
public:
    static core::Ref<Instructions> node();
    static core::Ref<CCScene> scene();
    bool init() override;

    // The back button's action: the menu, through a transition.
    void goBackToMenu();

protected:
    Instructions() = default;

private:
    core::Ref<CCSprite> instructions_;
    core::Ref<CCMenu> menu_;
};

}  // namespace game
