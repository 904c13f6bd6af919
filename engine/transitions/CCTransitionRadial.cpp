/*
 * Draws the out scene once into a render texture, then wipes that still picture away with a
 * progress timer running from 100 to 0. The scenes are swapped between those two steps, so the
 * live in scene lies under the timer. onExit finds the timer again by its tag, and the clockwise
 * class changes only the radial type.
 */
#include "engine/transitions/CCTransitionRadial.h"

#include "engine/effects/CCProgressTimer.h"
#include "engine/effects/CCProgressTimerActions.h"
#include "engine/effects/CCRenderTexture.h"

void CCRadialCCWTransition::sceneOrder() {
    inSceneOnTop_ = false;
}

int32_t CCRadialCCWTransition::radialType() {
    return kCCProgressTimerTypeRadialCCW;
}

int32_t CCRadialCWTransition::radialType() {
    return kCCProgressTimerTypeRadialCW;
}

void CCRadialCCWTransition::onEnter() {
    CCTransitionScene::onEnter();
    const gfx::Size s = winSize();
    core::Ref<CCRenderTexture> outTexture =
        CCRenderTexture::renderTextureWithWidth(int32_t(s.width), int32_t(s.height));
    outTexture->sprite()->setAnchorPoint({0.5f, 0.5f});
    outTexture->setPosition({s.width / 2, s.height / 2});
    outTexture->setAnchorPoint({0.5f, 0.5f});
    // Opaque black, so the in scene does not show through where the out scene draws nothing, or
    // when there is none.
    outTexture->clear(0, 0, 0, 1);
    outTexture->begin();
    if (outScene_) outScene_->visit();
    outTexture->end();
    // Must follow the capture, since visiting a hidden scene draws nothing.
    hideOutShowIn();

    core::Ref<CCProgressTimer> timer = CCProgressTimer::progressWithTexture(outTexture->sprite()->texture());
    // The render texture's picture is stored upside down.
    timer->sprite()->setFlipY(true);
    timer->setType(radialType());
    timer->setPercentage(100);
    timer->setPosition({s.width / 2, s.height / 2});
    timer->setAnchorPoint({0.5f, 0.5f});
    timer->runAction(CCSequence::actions({CCProgressFromTo::actionWithDuration(duration_, 100, 0).get(),
                                          finishAction().get()})
                         .get());
    addChild(timer.get(), 2, kCCTransitionRadialTag);
}

void CCRadialCCWTransition::onExit() {
    removeChildByTag(kCCTransitionRadialTag, false);
    CCTransitionScene::onExit();
}
