/*
 * Turns the progress of an interval action into a frame index and shows that frame through the
 * target's CCFrameDisplay. The factories and the shorter initialisers all end in the
 * three-argument initWithDuration. A run goes from startWithTarget, which may remember the frame
 * on show, through update to stop, which puts that frame back; reverse and copy build unstarted
 * actions that remember no frame.
 */
#include "engine/actions/CCIntervalActionAnimate.h"

#include <algorithm>

namespace {
CCFrameDisplay* displayOf(const CCAction* action) {
    return targetAs<CCFrameDisplay>(action, "a sprite (CCFrameDisplay)");
}
}  // namespace

CCAnimate::CCAnimate() = default;
CCAnimate::~CCAnimate() = default;

core::Ref<CCAnimate> CCAnimate::actionWithAnimation(CCFrameAnimation* animation) {
    return actionWithAnimation(animation, true);
}

core::Ref<CCAnimate> CCAnimate::actionWithAnimation(CCFrameAnimation* animation, bool restoreOriginalFrame) {
    return core::makeInitialised(new CCAnimate, [&](CCAnimate& animate) {
        return animate.initWithAnimation(animation, restoreOriginalFrame);
    });
}

core::Ref<CCAnimate> CCAnimate::actionWithDuration(float duration, CCFrameAnimation* animation,
                                                   bool restoreOriginalFrame) {
    return core::makeInitialised(new CCAnimate, [&](CCAnimate& animate) {
        return animate.initWithDuration(duration, animation, restoreOriginalFrame);
    });
}

bool CCAnimate::initWithAnimation(CCFrameAnimation* animation) {
    CORE_ASSERT(animation != nullptr, "Animate: argument Animation must be non-nil");
    return initWithAnimation(animation, true);
}

bool CCAnimate::initWithAnimation(CCFrameAnimation* animation, bool restoreOriginalFrame) {
    CORE_ASSERT(animation != nullptr, "Animate: argument Animation must be non-nil");
    // Four frames with a delay of 0.5 give a duration of 2.
    return initWithDuration(static_cast<float>(animation->frameCount()) * animation->delay(), animation,
                            restoreOriginalFrame);
}

bool CCAnimate::initWithDuration(float duration, CCFrameAnimation* animation, bool restoreOriginalFrame) {
    CORE_ASSERT(animation != nullptr, "Animate: argument Animation must be non-nil");
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    restoreOriginalFrame_ = restoreOriginalFrame;
    setAnimation(animation);
    origFrame_ = nullptr;
    return true;
}

void CCAnimate::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    // Forgets the frame of an earlier run, so stop() cannot put it on a target that supplied none
    // in this run.
    origFrame_ = nullptr;
    CCFrameDisplay* display = displayOf(this);
    if (display && restoreOriginalFrame_) origFrame_ = display->displayedFrame();
}

void CCAnimate::update(float t) {
    CCFrameDisplay* display = displayOf(this);
    uint32_t n = animation_->frameCount();
    // Without frames there is no frame to show.
    if (!display || n == 0) return;
    // Truncated; an eased progress may leave 0..1 on either side.
    float x = t * static_cast<float>(n);
    // With n = 4, t = 0.6 gives x = 2.4 and index 2, while t = 1 gives 4, cut to 3. Both bounds
    // are applied before the cast, because converting a negative or too large float to an unsigned
    // integer is undefined.
    uint32_t index = x > 0 ? static_cast<uint32_t>(std::min(x, static_cast<float>(n - 1))) : 0;
    core::Object* frame = animation_->frameAt(index);
    if (!display->isFrameDisplayed(frame)) display->setDisplayFrame(frame);
}

void CCAnimate::stop() {
    if (restoreOriginalFrame_ && origFrame_) {
        // Restores before the base stop, while this run's target is still in place for displayOf.
        if (CCFrameDisplay* display = displayOf(this)) display->setDisplayFrame(origFrame_.get());
    }
    CCIntervalAction::stop();
}

core::Ref<CCFiniteTimeAction> CCAnimate::reverse() const {
    // This reference keeps the new animation alive until the reversed action has retained it.
    core::Ref<CCFrameAnimation> reversed = animation_->reversedAnimation();
    core::Ref<CCAnimate> r = sameClass<CCAnimate>();
    r->initWithDuration(duration(), reversed.get(), restoreOriginalFrame_);
    return r;
}

core::Ref<CCAction> CCAnimate::copy() const {
    core::Ref<CCAnimate> copy = sameClass<CCAnimate>();
    copy->initWithDuration(duration(), animation_.get(), restoreOriginalFrame_);
    return copy;
}
