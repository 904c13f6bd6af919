/*
 * Sets up a scene by sizing a plain node to the director's window and anchoring it at the centre.
 */
#include "engine/nodes/CCScene.h"

#include "engine/director/DirectorInterface.h"

core::Ref<CCScene> CCScene::node() {
    return core::makeInitialised(new CCScene, [&](CCScene& scene) { return scene.init(); });
}

bool CCScene::init() {
    if (!CCNode::init()) return false;
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    const gfx::Size size = director ? director->winSize() : gfx::kSizeZero;
    setIsRelativeAnchorPoint(false);
    anchorPoint_ = {0.5f, 0.5f};  // directly: setContentSize computes the anchor in pixels
    // A 480 × 320 window puts the anchor at (240, 160) pixels.
    setContentSize(size);
    return true;
}
