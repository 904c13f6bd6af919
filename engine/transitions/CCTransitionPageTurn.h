#pragma once
// CCPageTurnTransition: the out scene's page curls away to uncover the in
// scene, or (backwards) the in scene's page uncurls back over the out scene.
// The grid is 12 × 16 in portrait (and square) windows, 16 × 12 when wider
// than high.
#include "engine/transitions/CCTransition.h"

class CCPageTurnTransition : public CCTransitionScene {
public:
    static core::Ref<CCPageTurnTransition> transitionWithDuration(float duration, CCScene* scene,
                                                                  bool backwards);
    // Stores the direction before the base init, whose sceneOrder reads it.
    bool initWithDuration(float duration, CCScene* scene, bool backwards);
    using CCTransitionScene::initWithDuration;

    // The in scene on top when turning backwards.
    void sceneOrder() override;
    void onEnter() override;
    // The page-turn effect for `size`, reversed when turning backwards.
    virtual core::Ref<CCIntervalAction> actionWithSize(ccGridSize size);

protected:
    CCPageTurnTransition() = default;

private:
    bool back_ = false;
};
