#pragma once
// Scene transitions: temporary scenes that the director runs between the
// scene that was running (the out scene) and the one to run (the in scene).
// A transition draws both for its duration while actions move, scale,
// rotate, fade, flip or cut them up, then asks the director to replace it
// with the in scene.
//
// Life of a transition:
//  1. creation: the in scene is retained, the running scene taken as the out
//     scene (none when nothing runs); touch dispatch is switched off;
//  2. the director installs it without the out scene leaving (isTransition);
//  3. onEnter enters the in scene and starts the class's actions;
//  4. finish (called by the last action) resets both scenes (position (0, 0),
//     scale 1, rotation 0, camera restored; the in scene visible, the out
//     scene hidden) and schedules setNewScene for the next tick;
//  5. setNewScene hands the in scene to the director's replaceScene, switches
//     touch dispatch on and shows the out scene again;
//  6. the director switches: the transition's onExit exits the out scene and
//     finishes the in scene's entrance; its cleanup passes to the out scene
//     when the transition was installed by replaceScene.
//
// Ownership: the transition retains both scenes; they are not its children
// and are drawn only by its draw(). Main thread only.
#include <cstdint>

#include "engine/actions/CCActionEase.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/ccTypes.h"

class CCFiniteTimeAction;
class CCIntervalAction;

// The tag of the colour layer of CCFadeTransition and of the snapshot layer
// of CCCrossFadeTransition.
inline constexpr int32_t kCCTransitionFadeTag = static_cast<int32_t>(0xFADEFADE);

class CCTransitionScene : public CCScene {
public:
    static core::Ref<CCTransitionScene> transitionWithDuration(float duration, CCScene* scene);
    // Asserts "Argument scene must be non-nil" and "Incoming scene must be
    // different from the outgoing scene"; switches touch dispatch off.
    virtual bool initWithDuration(float duration, CCScene* scene);

    bool isTransition() const override { return true; }

    CCScene* inScene() const { return inScene_.get(); }
    CCScene* outScene() const { return outScene_.get(); }
    float duration() const { return duration_; }
    bool inSceneOnTop() const { return inSceneOnTop_; }

    // Sets inSceneOnTop; the base sets true. Called at the end of init.
    virtual void sceneOrder();
    // The two scenes, in the order inSceneOnTop says.
    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    void hideOutShowIn();
    void finish();
    // Scheduled by finish; the delta time is ignored.
    void setNewScene(float dt);

protected:
    CCTransitionScene() = default;

    // The director's window size.
    static gfx::Size winSize();
    // The tile transitions' grid: (int)(w / h × 12) by 12.
    static ccGridSize tileGridSize();
    // Sequence(action, a call of finish).
    core::Ref<CCFiniteTimeAction> thenFinish(CCFiniteTimeAction* action);
    core::Ref<CCFiniteTimeAction> finishAction();

    core::Ref<CCScene> inScene_;
    core::Ref<CCScene> outScene_;
    float duration_ = 0;
    bool inSceneOnTop_ = false;
    bool sendCleanupToScene_ = false;
};

// The convenience constructor of transition Self; Self befriends it.
template <class Self, class Base>
class CCTransitionClass : public Base {
public:
    static core::Ref<Self> transitionWithDuration(float duration, CCScene* scene) {
        return core::makeInitialised(new Self, [&](Self& t) { return t.initWithDuration(duration, scene); });
    }

protected:
    CCTransitionClass() = default;
};

class CCOrientedTransitionScene : public CCTransitionScene {
public:
    static core::Ref<CCOrientedTransitionScene> transitionWithDuration(float duration, CCScene* scene,
                                                                       int32_t orientation);
    bool initWithDuration(float duration, CCScene* scene, int32_t orientation);
    using CCTransitionScene::initWithDuration;
    int32_t orientation() const { return orientation_; }

protected:
    CCOrientedTransitionScene() = default;
    int32_t orientation_ = 0;
};

// --- motion -----------------------------------------------------------------

// Both scenes shrink while turning twice; the in scene then grows back.
class CCRotoZoomTransition : public CCTransitionClass<CCRotoZoomTransition, CCTransitionScene> {
public:
    void onEnter() override;

protected:
    friend class CCTransitionClass<CCRotoZoomTransition, CCTransitionScene>;
    CCRotoZoomTransition() = default;
};

// The out scene shrinks and jumps away; the in scene jumps in and grows.
class CCJumpZoomTransition : public CCTransitionClass<CCJumpZoomTransition, CCTransitionScene> {
public:
    void onEnter() override;

protected:
    friend class CCTransitionClass<CCJumpZoomTransition, CCTransitionScene>;
    CCJumpZoomTransition() = default;
};

// The in scene moves in from the left over the out scene.
class CCMoveInLTransition : public CCTransitionClass<CCMoveInLTransition, CCTransitionScene> {
public:
    void onEnter() override;
    virtual void initScenes();
    virtual core::Ref<CCIntervalAction> action();
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCMoveInLTransition, CCTransitionScene>;
    CCMoveInLTransition() = default;
};

class CCMoveInRTransition : public CCTransitionClass<CCMoveInRTransition, CCMoveInLTransition> {
public:
    void initScenes() override;

protected:
    friend class CCTransitionClass<CCMoveInRTransition, CCMoveInLTransition>;
    CCMoveInRTransition() = default;
};
class CCMoveInTTransition : public CCTransitionClass<CCMoveInTTransition, CCMoveInLTransition> {
public:
    void initScenes() override;

protected:
    friend class CCTransitionClass<CCMoveInTTransition, CCMoveInLTransition>;
    CCMoveInTTransition() = default;
};
class CCMoveInBTransition : public CCTransitionClass<CCMoveInBTransition, CCMoveInLTransition> {
public:
    void initScenes() override;

protected:
    friend class CCTransitionClass<CCMoveInBTransition, CCMoveInLTransition>;
    CCMoveInBTransition() = default;
};

// Both scenes slide right, the in scene coming in from the left.
class CCSlideInLTransition : public CCTransitionClass<CCSlideInLTransition, CCTransitionScene> {
public:
    void sceneOrder() override;
    void onEnter() override;
    virtual void initScenes();
    virtual core::Ref<CCIntervalAction> action();
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCSlideInLTransition, CCTransitionScene>;
    CCSlideInLTransition() = default;
};

class CCSlideInRTransition : public CCTransitionClass<CCSlideInRTransition, CCSlideInLTransition> {
public:
    void sceneOrder() override;
    void initScenes() override;
    core::Ref<CCIntervalAction> action() override;

protected:
    friend class CCTransitionClass<CCSlideInRTransition, CCSlideInLTransition>;
    CCSlideInRTransition() = default;
};
class CCSlideInTTransition : public CCTransitionClass<CCSlideInTTransition, CCSlideInLTransition> {
public:
    void sceneOrder() override;
    void initScenes() override;
    core::Ref<CCIntervalAction> action() override;

protected:
    friend class CCTransitionClass<CCSlideInTTransition, CCSlideInLTransition>;
    CCSlideInTTransition() = default;
};
class CCSlideInBTransition : public CCTransitionClass<CCSlideInBTransition, CCSlideInLTransition> {
public:
    void sceneOrder() override;
    void initScenes() override;
    core::Ref<CCIntervalAction> action() override;

protected:
    friend class CCTransitionClass<CCSlideInBTransition, CCSlideInLTransition>;
    CCSlideInBTransition() = default;
};

// The out scene shrinks toward the left third, the in scene grows from the
// right third.
class CCShrinkGrowTransition : public CCTransitionClass<CCShrinkGrowTransition, CCTransitionScene> {
public:
    void onEnter() override;
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCShrinkGrowTransition, CCTransitionScene>;
    CCShrinkGrowTransition() = default;
};

// --- flips --------------------------------------------------------------------

// The constructor of an oriented transition Self; Self befriends it.
template <class Self>
class CCOrientedTransitionClass : public CCOrientedTransitionScene {
public:
    static core::Ref<Self> transitionWithDuration(float duration, CCScene* scene, int32_t orientation) {
        return core::makeInitialised(
            new Self, [&](Self& t) { return t.initWithDuration(duration, scene, orientation); });
    }

protected:
    CCOrientedTransitionClass() = default;
    // The out scene turns away during the first half, the in scene turns in
    // during the second. `selectA` is the orientation that picks the
    // (270, 90, 90) angles; `zoom` also scales both scenes through 0.5.
    void flip(int32_t selectA, float inAngleX, float outAngleX, bool zoom);
};

class CCFlipXTransition : public CCOrientedTransitionClass<CCFlipXTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCFlipXTransition>;
    CCFlipXTransition() = default;
};
class CCFlipYTransition : public CCOrientedTransitionClass<CCFlipYTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCFlipYTransition>;
    CCFlipYTransition() = default;
};
class CCFlipAngularTransition : public CCOrientedTransitionClass<CCFlipAngularTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCFlipAngularTransition>;
    CCFlipAngularTransition() = default;
};
class CCZoomFlipXTransition : public CCOrientedTransitionClass<CCZoomFlipXTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCZoomFlipXTransition>;
    CCZoomFlipXTransition() = default;
};
class CCZoomFlipYTransition : public CCOrientedTransitionClass<CCZoomFlipYTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCZoomFlipYTransition>;
    CCZoomFlipYTransition() = default;
};
class CCZoomFlipAngularTransition : public CCOrientedTransitionClass<CCZoomFlipAngularTransition> {
public:
    void onEnter() override;

protected:
    friend class CCOrientedTransitionClass<CCZoomFlipAngularTransition>;
    CCZoomFlipAngularTransition() = default;
};

// --- fades and tiles ------------------------------------------------------------

// Fades to a colour (black by default), swaps the scenes, fades back.
class CCFadeTransition : public CCTransitionScene {
public:
    static core::Ref<CCFadeTransition> transitionWithDuration(float duration, CCScene* scene);
    static core::Ref<CCFadeTransition> transitionWithDuration(float duration, CCScene* scene,
                                                              ccColor3B color);
    // Black.
    bool initWithDuration(float duration, CCScene* scene) override;
    bool initWithDuration(float duration, CCScene* scene, ccColor3B color);
    ccColor4B color() const { return color_; }

    void onEnter() override;
    void onExit() override;

protected:
    CCFadeTransition() = default;

private:
    ccColor4B color_;  // alpha stays 0
};

// Snapshots of both scenes; the out snapshot fades away over the in one.
// Only the snapshots are drawn, not the live scenes.
class CCCrossFadeTransition : public CCTransitionClass<CCCrossFadeTransition, CCTransitionScene> {
public:
    void draw() override {}
    void onEnter() override;
    void onExit() override;

protected:
    friend class CCTransitionClass<CCCrossFadeTransition, CCTransitionScene>;
    CCCrossFadeTransition() = default;
};

// The out scene's tiles disappear in a shuffled order.
class CCTurnOffTilesTransition : public CCTransitionClass<CCTurnOffTilesTransition, CCTransitionScene> {
public:
    void sceneOrder() override;
    void onEnter() override;
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCTurnOffTilesTransition, CCTransitionScene>;
    CCTurnOffTilesTransition() = default;
};

// Three columns of the whole picture slide off, the scenes swap, and the
// columns slide back.
class CCSplitColsTransition : public CCTransitionClass<CCSplitColsTransition, CCTransitionScene> {
public:
    void onEnter() override;
    virtual core::Ref<CCIntervalAction> action();
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCSplitColsTransition, CCTransitionScene>;
    CCSplitColsTransition() = default;
};

// The same with three rows.
class CCSplitRowsTransition : public CCTransitionClass<CCSplitRowsTransition, CCSplitColsTransition> {
public:
    core::Ref<CCIntervalAction> action() override;

protected:
    friend class CCTransitionClass<CCSplitRowsTransition, CCSplitColsTransition>;
    CCSplitRowsTransition() = default;
};

// The out scene's tiles shrink away from the bottom left toward the top right.
class CCFadeTRTransition : public CCTransitionClass<CCFadeTRTransition, CCTransitionScene> {
public:
    void sceneOrder() override;
    void onEnter() override;
    virtual core::Ref<CCIntervalAction> actionWithSize(ccGridSize size);
    virtual core::Ref<CCIntervalAction> easeActionWithAction(CCIntervalAction* action);

protected:
    friend class CCTransitionClass<CCFadeTRTransition, CCTransitionScene>;
    CCFadeTRTransition() = default;
};

class CCFadeBLTransition : public CCTransitionClass<CCFadeBLTransition, CCFadeTRTransition> {
public:
    core::Ref<CCIntervalAction> actionWithSize(ccGridSize size) override;

protected:
    friend class CCTransitionClass<CCFadeBLTransition, CCFadeTRTransition>;
    CCFadeBLTransition() = default;
};
class CCFadeUpTransition : public CCTransitionClass<CCFadeUpTransition, CCFadeTRTransition> {
public:
    core::Ref<CCIntervalAction> actionWithSize(ccGridSize size) override;

protected:
    friend class CCTransitionClass<CCFadeUpTransition, CCFadeTRTransition>;
    CCFadeUpTransition() = default;
};
class CCFadeDownTransition : public CCTransitionClass<CCFadeDownTransition, CCFadeTRTransition> {
public:
    core::Ref<CCIntervalAction> actionWithSize(ccGridSize size) override;

protected:
    friend class CCTransitionClass<CCFadeDownTransition, CCFadeTRTransition>;
    CCFadeDownTransition() = default;
};
