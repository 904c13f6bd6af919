#pragma once
// Radial wipes: a snapshot of the out scene shown through a progress timer
// whose visible sector shrinks from full to nothing, counter-clockwise
// (CCRadialCCWTransition) or clockwise (CCRadialCWTransition), over the live
// in scene. The out scene's own animations no longer show.
#include "engine/transitions/CCTransition.h"

// The tag of the wipe's progress timer among the transition's children.
inline constexpr int32_t kCCTransitionRadialTag = 0xC001;

class CCRadialCCWTransition : public CCTransitionClass<CCRadialCCWTransition, CCTransitionScene> {
public:
    void sceneOrder() override;
    // The progress timer's radial type.
    virtual int32_t radialType();
    void onEnter() override;
    void onExit() override;

protected:
    friend class CCTransitionClass<CCRadialCCWTransition, CCTransitionScene>;
    CCRadialCCWTransition() = default;
};

class CCRadialCWTransition : public CCTransitionClass<CCRadialCWTransition, CCRadialCCWTransition> {
public:
    int32_t radialType() override;

protected:
    friend class CCTransitionClass<CCRadialCWTransition, CCRadialCCWTransition>;
    CCRadialCWTransition() = default;
};
