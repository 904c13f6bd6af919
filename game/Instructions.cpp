#include "game/Instructions.h"

#include "engine/director/CCDirector.h"
#include "game/Menu.h"
#include "game/ScreenParts.h"
#include "game/Sound.h"
#include "game/Transitions.h"

namespace game {

core::Ref<Instructions> Instructions::node() {
    return core::makeInitialised(new Instructions, [](Instructions& layer) { return layer.init(); });
}

core::Ref<CCScene> Instructions::scene() {
    core::Ref<CCScene> scene = CCScene::node();
    if (core::Ref<Instructions> layer = node()) scene->addChild(layer);
    return scene;
}

bool Instructions::init() {
    if (!CCLayer::init()) return false;
    instructions_ = addSprite(this, "instruction.png", {160, 240});
    menu_ = menuOfButtons(
        {{"back2.PNG", "back1.PNG", {this, CORE_SELECTOR(Instructions, goBackToMenu)}, {-130, 220}}});
    addChild(menu_);
    return true;
}

void Instructions::goBackToMenu() {
    sound().playEffect(kButtonEffect);
    CCDirector::sharedDirector()->replaceScene(transitionTo(drawMenuReturnTransition(), Menu::scene()));
}

}  // namespace game
