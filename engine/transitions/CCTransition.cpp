// Sections: CCTransitionScene · CCOrientedTransitionScene · motion · flips · fades and tiles

#include "engine/transitions/CCTransition.h"

#include "engine/actions/CCCameraAction.h"
#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/actions/CCIntervalActionVisual.h"
#include "engine/director/CCDirector.h"
#include "engine/director/TouchDispatcherInterface.h"
#include "engine/effects/CCGridAction.h"
#include "engine/effects/CCRenderTexture.h"
#include "engine/effects/CCTiledGridAction.h"
#include "engine/nodes/CCCamera.h"
#include "engine/touch/CCLayer.h"

using core::Ref;

namespace {

// Without a shared dispatcher there is nothing to switch, and the call does nothing.
void setDispatch(bool on) {
    if (engine::TouchDispatcherInterface* dispatcher = engine::TouchDispatcherInterface::shared())
        dispatcher->setDispatchEvents(on);
}

// Position (0, 0), scale 1, rotation 0, camera restored.
void resetScene(CCScene* scene, bool visible) {
    // Undoes what the effects change on a scene while they run, so that neither scene carries a
    // leftover offset, scale, turn or camera angle beyond the transition.
    scene->setVisible(visible);
    scene->setPosition(gfx::kPointZero);
    scene->setScale(1.0f);
    scene->setRotation(0);
    scene->camera()->restore();
}

// The list holds raw pointers. Callers pass .get() of temporary Refs, which live until the end of
// the full expression, so the actions still exist while the sequence is built.
Ref<CCFiniteTimeAction> seq(std::initializer_list<CCFiniteTimeAction*> actions) {
    return CCSequence::actions(actions);
}

Ref<CCFiniteTimeAction> spawn(std::initializer_list<CCFiniteTimeAction*> actions) {
    return CCSpawn::actions(actions);
}

// Sequences are typed as finite time actions, while the easing methods take interval actions. The
// parameter keeps the action alive until the returned Ref holds it.
Ref<CCIntervalAction> asInterval(Ref<CCFiniteTimeAction> action) {
    CCIntervalAction* interval = dynamic_cast<CCIntervalAction*>(action.get());
    CORE_ASSERT(interval != nullptr, "transition: expected an interval action");
    return Ref<CCIntervalAction>(interval);
}

}  // namespace

// ---------------------------------------------------------------------------
// CCTransitionScene

Ref<CCTransitionScene> CCTransitionScene::transitionWithDuration(float duration, CCScene* scene) {
    return core::makeInitialised(new CCTransitionScene,
                                 [&](CCTransitionScene& t) { return t.initWithDuration(duration, scene); });
}

// The out scene is whatever the director is running at this moment, so a transition has to be
// created while the scene it replaces is still running. With no running scene outScene_ is null,
// which is why later uses test it. Touches go off here, before the transition is entered, and come
// back in setNewScene.
bool CCTransitionScene::initWithDuration(float duration, CCScene* scene) {
    CORE_ASSERT(scene != nullptr, "Argument scene must be non-nil");
    if (!CCScene::init()) return false;
    duration_ = duration;
    inScene_ = Ref<CCScene>(scene);
    outScene_ = Ref<CCScene>(CCDirector::sharedDirector()->runningScene());
    CORE_ASSERT(inScene_ != outScene_, "Incoming scene must be different from the outgoing scene");
    setDispatch(false);
    // Called from the initialiser and not from the constructor, so that a subclass's override
    // takes effect.
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() {
    inSceneOnTop_ = true;
}

void CCTransitionScene::draw() {
    // The scene drawn second covers the first. inSceneOnTop_ therefore decides which one hides the
    // other where they overlap.
    CCScene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    CCScene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    if (first) first->visit();
    if (second) second->visit();
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    // Only the in scene is entered here: the out scene was already running. The effects call this
    // method first and then start their actions on the scenes.
    inScene_->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    // The out scene's onExit is held back until the transition itself leaves, since the scene is
    // drawn up to then. The in scene was entered in onEnter and now only learns that the
    // transition is over.
    if (outScene_) outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    // The flag is set in setNewScene, before the director is asked to replace the transition, so
    // it is ready by the time this runs.
    if (sendCleanupToScene_ && outScene_) outScene_->cleanup();
}

void CCTransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    if (outScene_) outScene_->setVisible(false);
}

// The last step of every effect's timeline, reached through finishAction. It runs inside an
// action, so the change of scene is not made here but left to the scheduler, with interval 0 for
// the next tick.
void CCTransitionScene::finish() {
    resetScene(inScene_.get(), true);
    if (outScene_) resetScene(outScene_.get(), false);
    schedule(CORE_SELECTOR(CCTransitionScene, setNewScene), 0);
}

void CCTransitionScene::setNewScene(float) {
    // An interval of 0 would fire on every frame; unscheduling first makes this run once.
    unschedule(CORE_SELECTOR(CCTransitionScene, setNewScene));
    // The scene that the director replaces with the in scene is this
    // transition: whether the out scene is cleaned up depends on how the
    // transition itself was installed.
    CCDirector* director = CCDirector::sharedDirector();
    sendCleanupToScene_ = director->sendCleanupToScene();
    director->replaceScene(inScene_.get());
    // Touches return only after the director has been given the in scene, which ends the block
    // begun in initWithDuration.
    setDispatch(true);
    // finish() hid the out scene. It is made visible again because the scene object may outlive
    // the transition and be shown another time.
    if (outScene_) outScene_->setVisible(true);
}

gfx::Size CCTransitionScene::winSize() {
    return CCDirector::sharedDirector()->winSize();
}

ccGridSize CCTransitionScene::tileGridSize() {
    const gfx::Size s = winSize();
    // Twelve rows, with as many columns as keep the tiles about square. The cast drops the
    // fraction: 480 x 320 gives 18 columns, 568 x 320 gives 21.3 and so 21.
    return ccg(int32_t(s.width / s.height * 12.0f), 12);
}

Ref<CCFiniteTimeAction> CCTransitionScene::finishAction() {
    return CCCallFunc::actionWithTarget(this, CORE_SELECTOR(CCTransitionScene, finish));
}

// Each effect attaches finish to just one of its actions, the one that lasts for the whole
// transition. A second one would reset the scenes and schedule the change again.
Ref<CCFiniteTimeAction> CCTransitionScene::thenFinish(CCFiniteTimeAction* action) {
    return seq({action, finishAction().get()});
}

// ---------------------------------------------------------------------------
// CCOrientedTransitionScene

Ref<CCOrientedTransitionScene> CCOrientedTransitionScene::transitionWithDuration(float duration,
                                                                                 CCScene* scene,
                                                                                 int32_t orientation) {
    return core::makeInitialised(new CCOrientedTransitionScene, [&](CCOrientedTransitionScene& t) {
        return t.initWithDuration(duration, scene, orientation);
    });
}

bool CCOrientedTransitionScene::initWithDuration(float duration, CCScene* scene, int32_t orientation) {
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    // flip() compares this value with its selectA to choose the direction of the turn.
    orientation_ = orientation;
    return true;
}

// ---------------------------------------------------------------------------
// Motion

void CCRotoZoomTransition::onEnter() {
    CCTransitionScene::onEnter();
    const float d = duration_;
    // Tiny but not 0: the reversed CCScaleBy below multiplies by 1 / 0.001 = 1000, which brings
    // 0.001 back to 1. A scale of 0 could never grow that way.
    inScene_->setScale(0.001f);
    inScene_->setAnchorPoint({0.5f, 0.5f});
    if (outScene_) {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint({0.5f, 0.5f});
    }
    // The out scene shrinks and spins two full turns during the first half, then waits. Reversed,
    // the same sequence waits first and then grows and spins back, so the two halves never
    // overlap: with d = 2 the out scene moves in second 0 to 1 and the in scene in second 1 to 2.
    Ref<CCFiniteTimeAction> rotozoom = seq({spawn({CCScaleBy::actionWithDuration(d / 2, 0.001f).get(),
                                                   CCRotateBy::actionWithDuration(d / 2, 720).get()})
                                                .get(),
                                            CCDelayTime::actionWithDuration(d / 2).get()});
    if (outScene_) outScene_->runAction(rotozoom.get());
    inScene_->runAction(thenFinish(rotozoom->reverse().get()).get());
}

void CCJumpZoomTransition::onEnter() {
    CCTransitionScene::onEnter();
    const float d = duration_;
    const gfx::Size s = winSize();
    // The in scene waits at half size, one window width to the right; its jump by -width then
    // lands it at x = 0.
    inScene_->setScale(0.5f);
    inScene_->setPosition({s.width, 0});
    inScene_->setAnchorPoint({0.5f, 0.5f});
    if (outScene_) outScene_->setAnchorPoint({0.5f, 0.5f});
    Ref<CCJumpBy> jump = CCJumpBy::actionWithDuration(d / 4, {-s.width, 0}, s.width / 4, 2);
    // Each scene gets its own jump: one object shared by both sequences would
    // be restarted on the in scene while the out sequence still drives it.
    Ref<CCJumpBy> jumpIn = copyOf(jump.get());
    if (outScene_)
        outScene_->runAction(seq({CCScaleTo::actionWithDuration(d / 4, 0.5f).get(), jump.get()}).get());
    // Four quarters, for d = 4: the out scene shrinks in second 0 to 1 and jumps away in 1 to 2,
    // while the in scene waits; the in scene jumps in during 2 to 3 and grows to full size in 3 to
    // 4.
    inScene_->runAction(seq({CCDelayTime::actionWithDuration(d / 2).get(),
                             seq({jumpIn.get(), CCScaleTo::actionWithDuration(d / 4, 1.0f).get()}).get(),
                             finishAction().get()})
                            .get());
}

void CCMoveInLTransition::onEnter() {
    CCTransitionScene::onEnter();
    // The start position must be set before the move runs. The out scene stays where it is and is
    // covered by the in scene.
    initScenes();
    Ref<CCIntervalAction> a = action();
    inScene_->runAction(thenFinish(easeActionWithAction(a.get()).get()).get());
}

void CCMoveInLTransition::initScenes() {
    inScene_->setPosition({-winSize().width, 0});
}

Ref<CCIntervalAction> CCMoveInLTransition::action() {
    // The target is absolute, so the right, top and bottom variants need to override only the
    // start position.
    return CCMoveTo::actionWithDuration(duration_, gfx::kPointZero);
}

Ref<CCIntervalAction> CCMoveInLTransition::easeActionWithAction(CCIntervalAction* action) {
    // Fast at first, then slowing down: with rate 2 the progress is the square root of the time,
    // so a quarter of the time covers half of the way.
    return CCEaseOut::actionWithAction(action, 2.0f);
}

void CCMoveInRTransition::initScenes() {
    inScene_->setPosition({winSize().width, 0});
}
void CCMoveInTTransition::initScenes() {
    inScene_->setPosition({0, winSize().height});
}
void CCMoveInBTransition::initScenes() {
    inScene_->setPosition({0, -winSize().height});
}

// The slides move both scenes by the window's size less half a point, so the
// two overlap by half a point while they slide.
namespace {
constexpr float kSlideOverlap = 0.5f;
}

void CCSlideInLTransition::sceneOrder() {
    // With the in scene underneath, the out scene's edge covers the half point where the two
    // overlap.
    inSceneOnTop_ = false;
}

void CCSlideInLTransition::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
    // action() is called twice because each scene needs a move of its own; a running action keeps
    // the state of one target. Both moves have the same offset, duration and easing, so the scenes
    // travel edge to edge.
    Ref<CCIntervalAction> in = action();
    Ref<CCIntervalAction> out = action();
    inScene_->runAction(easeActionWithAction(in.get()).get());
    Ref<CCFiniteTimeAction> outAction = thenFinish(easeActionWithAction(out.get()).get());
    // Without an out scene the in scene's move ends the transition.
    (outScene_ ? outScene_.get() : static_cast<CCScene*>(this))->runAction(outAction.get());
}

void CCSlideInLTransition::initScenes() {
    // For a width of 480 the in scene starts at -479.5 and the move of +479.5 takes it to exactly
    // 0, while the out scene ends at 479.5. Start and offset must cancel out in each variant.
    inScene_->setPosition({-(winSize().width - kSlideOverlap), 0});
}
Ref<CCIntervalAction> CCSlideInLTransition::action() {
    return CCMoveBy::actionWithDuration(duration_, {winSize().width - kSlideOverlap, 0});
}
Ref<CCIntervalAction> CCSlideInLTransition::easeActionWithAction(CCIntervalAction* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

void CCSlideInRTransition::sceneOrder() {
    inSceneOnTop_ = true;
}
void CCSlideInRTransition::initScenes() {
    inScene_->setPosition({winSize().width - kSlideOverlap, 0});
}
Ref<CCIntervalAction> CCSlideInRTransition::action() {
    return CCMoveBy::actionWithDuration(duration_, {-(winSize().width - kSlideOverlap), 0});
}

void CCSlideInTTransition::sceneOrder() {
    inSceneOnTop_ = false;
}
void CCSlideInTTransition::initScenes() {
    inScene_->setPosition({0, winSize().height - kSlideOverlap});
}
Ref<CCIntervalAction> CCSlideInTTransition::action() {
    // The move is relative and shared by both scenes: the in scene comes down to 0 while the out
    // scene leaves through the bottom.
    return CCMoveBy::actionWithDuration(duration_, {0, -(winSize().height - kSlideOverlap)});
}

void CCSlideInBTransition::sceneOrder() {
    inSceneOnTop_ = true;
}
void CCSlideInBTransition::initScenes() {
    inScene_->setPosition({0, -(winSize().height - kSlideOverlap)});
}
Ref<CCIntervalAction> CCSlideInBTransition::action() {
    return CCMoveBy::actionWithDuration(duration_, {0, winSize().height - kSlideOverlap});
}

void CCShrinkGrowTransition::onEnter() {
    CCTransitionScene::onEnter();
    inScene_->setScale(0.001f);
    // Scaling works around the anchor point, so the in scene grows out of a point at two thirds of
    // the width, and the out scene shrinks towards one at a third.
    inScene_->setAnchorPoint({2 / 3.0f, 0.5f});
    Ref<CCIntervalAction> grow = easeActionWithAction(CCScaleTo::actionWithDuration(duration_, 1.0f).get());
    // Both scalings last the full duration and run side by side, so finish can hang on the
    // shrinking one.
    Ref<CCFiniteTimeAction> shrink =
        thenFinish(easeActionWithAction(CCScaleTo::actionWithDuration(duration_, 0.01f).get()).get());
    inScene_->runAction(grow.get());
    if (outScene_) {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint({1 / 3.0f, 0.5f});
        outScene_->runAction(shrink.get());
    } else {
        runAction(shrink.get());
    }
}

Ref<CCIntervalAction> CCShrinkGrowTransition::easeActionWithAction(CCIntervalAction* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// ---------------------------------------------------------------------------
// Flips

template <class Self>
void CCOrientedTransitionClass<Self>::flip(int32_t selectA, float inAngleX, float outAngleX, bool zoom) {
    // Each scene turns for half the duration. The out scene turns from 0 to 90 degrees, edge-on to
    // the viewer, and is hidden; the in scene is then shown edge-on and turns the remaining 90
    // degrees to face front.
    CCTransitionScene::onEnter();
    const float d = duration_ / 2;
    const bool a = orientation_ == selectA;
    // When the orientation equals selectA the in scene turns from 270 to 360 and the out scene
    // from 0 to 90; otherwise the in scene turns from 90 to 0 and the out scene from 0 to -90.
    // Either way the second turn carries on in the direction of the first.
    const float inAngleZ = a ? 270 : 90, inDeltaZ = a ? 90 : -90, outDeltaZ = a ? 90 : -90;
    // Kept hidden until CCShow at half time; otherwise it would be drawn together with the turning
    // out scene.
    inScene_->setVisible(false);
    if (zoom) inScene_->setScale(0.5f);
    Ref<CCOrbitCamera> inOrbit = CCOrbitCamera::actionWithDuration(d, 1, 0, inAngleZ, inDeltaZ, inAngleX, 0);
    Ref<CCOrbitCamera> outOrbit = CCOrbitCamera::actionWithDuration(d, 1, 0, 0, outDeltaZ, outAngleX, 0);
    Ref<CCFiniteTimeAction> inAction, outAction;
    if (zoom) {
        // The scaling is spawned with the turn: the out scene shrinks to half size as it turns
        // away, and the in scene starts at that half size and grows to 1.
        inAction =
            seq({CCDelayTime::actionWithDuration(d).get(),
                 spawn({inOrbit.get(), CCScaleTo::actionWithDuration(d, 1.0f).get(), CCShow::action().get()})
                     .get(),
                 finishAction().get()});
        outAction = seq({spawn({outOrbit.get(), CCScaleTo::actionWithDuration(d, 0.5f).get()}).get(),
                         CCHide::action().get(), CCDelayTime::actionWithDuration(d).get()});
    } else {
        inAction = seq({CCDelayTime::actionWithDuration(d).get(), CCShow::action().get(), inOrbit.get(),
                        finishAction().get()});
        outAction = seq({outOrbit.get(), CCHide::action().get(), CCDelayTime::actionWithDuration(d).get()});
    }
    // The in scene's sequence covers the whole duration and carries finish, so the transition also
    // ends when there is no out scene.
    inScene_->runAction(inAction.get());
    if (outScene_) outScene_->runAction(outAction.get());
}

void CCFlipXTransition::onEnter() {
    // The arguments are selectA, the in and out tilt of the orbit, and whether to zoom. With
    // orientation 0 this flip takes the "otherwise" angles, whereas the Y flip, whose selectA is
    // 0, takes the first set.
    flip(1, 0, 0, false);
}
void CCFlipYTransition::onEnter() {
    flip(0, 90, 90, false);
}
void CCFlipAngularTransition::onEnter() {
    // The two halves tilt by opposite angles, which makes the turn run along a diagonal.
    flip(1, -45, 45, false);
}
void CCZoomFlipXTransition::onEnter() {
    flip(1, 0, 0, true);
}
void CCZoomFlipYTransition::onEnter() {
    flip(0, 90, 90, true);
}
void CCZoomFlipAngularTransition::onEnter() {
    flip(1, -45, 45, true);
}

// ---------------------------------------------------------------------------
// Fades and tiles

Ref<CCFadeTransition> CCFadeTransition::transitionWithDuration(float duration, CCScene* scene) {
    return core::makeInitialised(new CCFadeTransition,
                                 [&](CCFadeTransition& t) { return t.initWithDuration(duration, scene); });
}

Ref<CCFadeTransition> CCFadeTransition::transitionWithDuration(float duration, CCScene* scene,
                                                               ccColor3B color) {
    return core::makeInitialised(new CCFadeTransition, [&](CCFadeTransition& t) {
        return t.initWithDuration(duration, scene, color);
    });
}

bool CCFadeTransition::initWithDuration(float duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccc3(0, 0, 0));
}

bool CCFadeTransition::initWithDuration(float duration, CCScene* scene, ccColor3B color) {
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    // Alpha starts at 0 so that the layer is invisible until CCFadeIn raises it; only the colour's
    // three channels come from the caller.
    color_ = ccColor4B{color.r, color.g, color.b, 0};
    return true;
}

void CCFadeTransition::onEnter() {
    CCTransitionScene::onEnter();
    Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(color_);
    // The out scene alone is seen through the layer until the swap at half time.
    inScene_->setVisible(false);
    // The positive z order draws the layer after draw() has put down both scenes, and so over
    // them. onExit finds it again by the tag.
    addChild(layer.get(), 2, kCCTransitionFadeTag);
    layer->runAction(
        seq({CCFadeIn::actionWithDuration(duration_ / 2).get(),
             CCCallFunc::actionWithTarget(this, CORE_SELECTOR(CCTransitionScene, hideOutShowIn)).get(),
             CCFadeOut::actionWithDuration(duration_ / 2).get(), finishAction().get()})
            .get());
}

void CCFadeTransition::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kCCTransitionFadeTag, false);
}

void CCCrossFadeTransition::onEnter() {
    CCTransitionScene::onEnter();
    const gfx::Size s = winSize();
    Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(ccColor4B{0, 0, 0, 0});
    // Draws a scene once into a window-sized texture placed at the centre. The fade then works on
    // these still pictures and not on the scenes, which change no opacity themselves.
    auto snapshot = [&](CCScene* scene) {
        Ref<CCRenderTexture> texture =
            CCRenderTexture::renderTextureWithWidth(int32_t(s.width), int32_t(s.height));
        texture->sprite()->setAnchorPoint({0.5f, 0.5f});
        texture->setPosition({s.width / 2, s.height / 2});
        texture->setAnchorPoint({0.5f, 0.5f});
        texture->begin();
        // A missing out scene still yields a texture with nothing drawn into it, so the code below
        // needs no special case.
        if (scene) scene->visit();
        texture->end();
        return texture;
    };
    Ref<CCRenderTexture> inTexture = snapshot(inScene_.get());
    Ref<CCRenderTexture> outTexture = snapshot(outScene_.get());
    // The in picture is added to what lies below it, and the out picture is blended over it by its
    // alpha. As the out picture's opacity falls from 255 to 0, the in picture shows through.
    inTexture->sprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // Children of equal z order are drawn in the order they were added, so the in picture must go
    // first to lie under the out picture.
    layer->addChild(inTexture.get());
    layer->addChild(outTexture.get());
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);
    outTexture->sprite()->runAction(
        seq({CCFadeTo::actionWithDuration(duration_, 0).get(),
             CCCallFunc::actionWithTarget(this, CORE_SELECTOR(CCTransitionScene, hideOutShowIn)).get(),
             finishAction().get()})
            .get());
    addChild(layer.get(), 2, kCCTransitionFadeTag);
}

void CCCrossFadeTransition::onExit() {
    removeChildByTag(kCCTransitionFadeTag, false);
    CCTransitionScene::onExit();
}

void CCTurnOffTilesTransition::sceneOrder() {
    // The tiles vanish from the out scene, so the in scene has to lie below it to appear in the
    // gaps.
    inSceneOnTop_ = false;
}

void CCTurnOffTilesTransition::onEnter() {
    CCTransitionScene::onEnter();
    Ref<CCIntervalAction> toff = CCTurnOffTiles::actionWithSize(tileGridSize(), duration_);
    // finish only schedules the change of scene, so CCStopGrid can follow it in the sequence and
    // switch the tile grid off.
    Ref<CCFiniteTimeAction> a =
        seq({easeActionWithAction(toff.get()).get(), finishAction().get(), CCStopGrid::action().get()});
    (outScene_ ? outScene_.get() : static_cast<CCScene*>(this))->runAction(a.get());
}

Ref<CCIntervalAction> CCTurnOffTilesTransition::easeActionWithAction(CCIntervalAction* action) {
    // No easing by default: the same action is handed back. A subclass can override this to shape
    // the timing.
    return Ref<CCIntervalAction>(action);
}

void CCSplitColsTransition::onEnter() {
    CCTransitionScene::onEnter();
    // The split runs on the transition itself, whose drawing includes both scenes, so only one of
    // them may be visible at a time.
    inScene_->setVisible(false);
    Ref<CCIntervalAction> split = action();
    // The columns split apart with the out scene, the scenes are swapped, and the reversed split
    // closes again with the in scene. The cast is needed because the easing takes an interval
    // action.
    Ref<CCIntervalAction> inner = asInterval(
        seq({split.get(),
             CCCallFunc::actionWithTarget(this, CORE_SELECTOR(CCTransitionScene, hideOutShowIn)).get(),
             split->reverse().get()}));
    runAction(seq({easeActionWithAction(inner.get()).get(), finishAction().get(), CCStopGrid::action().get()})
                  .get());
}

Ref<CCIntervalAction> CCSplitColsTransition::action() {
    // Half the duration, since onEnter plays the split forwards and then backwards.
    return CCSplitCols::actionWithCols(3, duration_ / 2.0f);
}

Ref<CCIntervalAction> CCSplitColsTransition::easeActionWithAction(CCIntervalAction* action) {
    // Slow at both ends and fast in the middle: with rate 3 a quarter of the time gives 0.5 *
    // 0.5^3 = 0.0625 of the progress. The curve passes 0.5 at half time, so the swap of the scenes
    // stays in the middle.
    return CCEaseInOut::actionWithAction(action, 3.0f);
}

Ref<CCIntervalAction> CCSplitRowsTransition::action() {
    // Only the split differs from the column version; the swap, easing and finish come from the
    // inherited onEnter.
    return CCSplitRows::actionWithRows(3, duration_ / 2.0f);
}

void CCFadeTRTransition::sceneOrder() {
    inSceneOnTop_ = false;
}

void CCFadeTRTransition::onEnter() {
    CCTransitionScene::onEnter();
    // The subclasses change the direction of the fade by overriding actionWithSize alone; the
    // grid, the finish and the grid's removal are shared.
    Ref<CCIntervalAction> fade = actionWithSize(tileGridSize());
    Ref<CCFiniteTimeAction> a =
        seq({easeActionWithAction(fade.get()).get(), finishAction().get(), CCStopGrid::action().get()});
    (outScene_ ? outScene_.get() : static_cast<CCScene*>(this))->runAction(a.get());
}

Ref<CCIntervalAction> CCFadeTRTransition::actionWithSize(ccGridSize size) {
    // Lasts the full duration, because finish follows directly after it in onEnter.
    return CCFadeOutTRTiles::actionWithSize(size, duration_);
}
Ref<CCIntervalAction> CCFadeTRTransition::easeActionWithAction(CCIntervalAction* action) {
    return Ref<CCIntervalAction>(action);
}
Ref<CCIntervalAction> CCFadeBLTransition::actionWithSize(ccGridSize size) {
    return CCFadeOutBLTiles::actionWithSize(size, duration_);
}
Ref<CCIntervalAction> CCFadeUpTransition::actionWithSize(ccGridSize size) {
    return CCFadeOutUpTiles::actionWithSize(size, duration_);
}
Ref<CCIntervalAction> CCFadeDownTransition::actionWithSize(ccGridSize size) {
    return CCFadeOutDownTiles::actionWithSize(size, duration_);
}
