#pragma once
// Sprite-frame animation: shows the frames of an animation one after the
// other on a target that speaks CCFrameDisplay (a sprite), each for an equal
// share of the duration. With restoreOriginalFrame set, the frame shown when
// the action started is shown again when it stops.
//
// The action retains its animation (copies share it) and the original frame.
// An animation without frames shows nothing.
#include "engine/actions/CCIntervalAction.h"
#include "engine/director/CCFrameDisplay.h"

class CCAnimate : public CCIntervalAction {
public:
    // Restores the original frame; duration = frames × delay.
    static core::Ref<CCAnimate> actionWithAnimation(CCFrameAnimation* animation);
    static core::Ref<CCAnimate> actionWithAnimation(CCFrameAnimation* animation, bool restoreOriginalFrame);
    static core::Ref<CCAnimate> actionWithDuration(float duration, CCFrameAnimation* animation,
                                                   bool restoreOriginalFrame);
    // Each asserts "Animate: argument Animation must be non-nil".
    bool initWithAnimation(CCFrameAnimation* animation);
    bool initWithAnimation(CCFrameAnimation* animation, bool restoreOriginalFrame);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, CCFrameAnimation* animation, bool restoreOriginalFrame);

    CCFrameAnimation* animation() const { return animation_.get(); }
    void setAnimation(CCFrameAnimation* animation) { animation_.reset(animation); }
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }

    // Asserts that the target speaks CCFrameDisplay.
    void startWithTarget(core::Object* target) override;
    // Frame ⌊n × t⌋ (the last one from t = (n − 1) / n on), set only when it
    // is not the one shown.
    void update(float t) override;
    void stop() override;

    // The animation's frames in reverse order, same duration and flag.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCAnimate();
    ~CCAnimate() override;
    CCAction* allocate() const override { return new CCAnimate; }

private:
    core::Ref<CCFrameAnimation> animation_;
    core::Ref<core::Object> origFrame_;
    bool restoreOriginalFrame_ = false;
};
