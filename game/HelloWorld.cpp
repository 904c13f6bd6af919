#include "game/HelloWorld.h"

#include "game/Random.h"

namespace game {

core::Ref<HelloWorld> HelloWorld::node() {
    return core::makeInitialised(new HelloWorld, [](HelloWorld& layer) { return layer.init(); });
}

core::Ref<CCScene> HelloWorld::scene() {
    core::Ref<CCScene> scene = CCScene::node();
    if (core::Ref<HelloWorld> layer = node()) scene->addChild(layer);
    return scene;
}

bool HelloWorld::init() {
    if (!CCLayer::init()) return false;
    seedRandom();
    return true;
}

}  // namespace game
