/*
 * Plays a page-turn grid effect on one scene and chains the transition's finish behind it. The
 * direction stored at creation decides the rest. It sets which scene is on top, whether the effect
 * runs reversed, and which scene carries the grid in onEnter.
 */
#include "engine/transitions/CCTransitionPageTurn.h"

#include "engine/actions/CCInstantAction.h"
#include "engine/director/CCDirector.h"
#include "engine/effects/CCGridAction.h"
#include "engine/effects/CCPageTurn3DAction.h"

core::Ref<CCPageTurnTransition> CCPageTurnTransition::transitionWithDuration(float duration, CCScene* scene,
                                                                             bool backwards) {
    return core::makeInitialised(new CCPageTurnTransition, [&](CCPageTurnTransition& t) {
        return t.initWithDuration(duration, scene, backwards);
    });
}

bool CCPageTurnTransition::initWithDuration(float duration, CCScene* scene, bool backwards) {
    back_ = backwards;
    return CCTransitionScene::initWithDuration(duration, scene);
}

void CCPageTurnTransition::sceneOrder() {
    inSceneOnTop_ = back_;
}

core::Ref<CCIntervalAction> CCPageTurnTransition::actionWithSize(ccGridSize size) {
    core::Ref<CCIntervalAction> turn = CCPageTurn3D::actionWithSize(size, duration_);
    if (back_) return CCReverseTime::actionWithAction(turn.get());
    return turn;
}

void CCPageTurnTransition::onEnter() {
    CCTransitionScene::onEnter();
    const gfx::Size s = winSize();
    const ccGridSize grid = s.width > s.height ? ccg(16, 12) : ccg(12, 16);
    core::Ref<CCIntervalAction> turn = actionWithSize(grid);
    if (!back_) {
        // With no out scene the transition runs the sequence itself, so finish is still reached.
        // finish only schedules the scene change for the next tick, which leaves CCStopGrid its
        // turn in the sequence.
        core::Ref<CCFiniteTimeAction> a =
            CCSequence::actions({turn.get(), finishAction().get(), CCStopGrid::action().get()});
        (outScene_ ? outScene_.get() : static_cast<CCScene*>(this))->runAction(a.get());
    } else {
        // Hidden until CCShow starts the sequence: the in scene is on top here and would otherwise
        // show flat before the curl begins.
        inScene_->setVisible(false);
        inScene_->runAction(CCSequence::actions({CCShow::action().get(), turn.get(), finishAction().get(),
                                                 CCStopGrid::action().get()})
                                .get());
    }
}
