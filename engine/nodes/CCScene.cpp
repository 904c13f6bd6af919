#include "engine/nodes/CCScene.h"

#include "engine/director/DirectorInterface.h"

core::Ref<CCScene> CCScene::node() {
    core::Ref<CCScene> scene(new CCScene);
    if (!scene->init()) return nullptr;
    return scene;
}

bool CCScene::init() {
    if (!CCNode::init()) return false;
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    const gfx::Size size = director ? director->winSize() : gfx::kSizeZero;
    setIsRelativeAnchorPoint(false);
    anchorPoint_ = {0.5f, 0.5f};  // directly: setContentSize computes the anchor in pixels
    setContentSize(size);
    return true;
}
