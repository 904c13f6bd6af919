#pragma once
// Shared by the suites that tap the engine's menus through a stage: a target
// that counts a menu item's activations, and a scene of one such item.
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

namespace enginetest {

// Counts the activations of the menu items (and controls) aimed at it.
class Presses : public core::Object {
public:
    static core::Ref<Presses> make() { return core::Ref<Presses>(new Presses); }
    void press(core::Object*) { ++count; }
    int count = 0;
};

// A scene with a menu at the origin holding one item of `size`, centred at
// `position` (GL points, y up), that presses `presses`.
inline core::Ref<CCScene> sceneWithOneMenuItem(Presses* presses, gfx::Size size, gfx::Point position) {
    core::Ref<CCMenuItem> item = CCMenuItem::itemWithTarget(presses, CORE_SELECTOR(Presses, press));
    item->setContentSize(size);
    item->setPosition(position);
    core::Ref<CCMenu> menu = CCMenu::menuWithItems({item.get()});
    menu->setPosition({0, 0});
    core::Ref<CCScene> scene = CCScene::node();
    scene->addChild(menu);
    return scene;
}

}  // namespace enginetest
