#pragma once
// Interval actions that change how a node looks: blinking (any CCNode),
// fading and tinting (a node speaking CCRGBAProtocol).
//
// Opacity and colour are computed in float and truncated to whole numbers;
// values that leave 0..255 (a tint by more than the room left, or a fraction
// above 1 handed down by a repeat after a long frame) are clamped to 0..255
// before they become bytes.
#include <cstdint>

#include "engine/actions/CCIntervalAction.h"
#include "engine/nodes/CCRGBAProtocol.h"

// The byte for a computed channel: clamped to 0..255, then truncated.
uint8_t ccClampToByte(float value);

class CCBlink : public CCIntervalAction {
public:
    static core::Ref<CCBlink> actionWithDuration(float duration, int32_t blinks);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, int32_t blinks);

    int32_t times() const { return times_; }

    // Each blink is a hidden half then a shown half. No blinks (0 or fewer)
    // leave the visibility as it is.
    void update(float t) override;
    // Same class, same duration and blinks.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCBlink() = default;
    CCAction* allocate() const override { return new CCBlink; }

private:
    int32_t times_ = 0;
};

class CCFadeIn : public CCIntervalAction {
public:
    static core::Ref<CCFadeIn> actionWithDuration(float duration);
    // opacity = 255 × t
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // a CCFadeOut

protected:
    CCFadeIn() = default;
    CCAction* allocate() const override { return new CCFadeIn; }
};

class CCFadeOut : public CCIntervalAction {
public:
    static core::Ref<CCFadeOut> actionWithDuration(float duration);
    // opacity = 255 × (1 − t)
    void update(float t) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // a CCFadeIn

protected:
    CCFadeOut() = default;
    CCAction* allocate() const override { return new CCFadeOut; }
};

class CCFadeTo : public CCIntervalAction {
public:
    static core::Ref<CCFadeTo> actionWithDuration(float duration, uint8_t opacity);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, uint8_t opacity);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCFadeTo() = default;
    CCAction* allocate() const override { return new CCFadeTo; }

private:
    uint8_t toOpacity_ = 0;
    uint8_t fromOpacity_ = 0;
};

class CCTintTo : public CCIntervalAction {
public:
    static core::Ref<CCTintTo> actionWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCTintTo() = default;
    CCAction* allocate() const override { return new CCTintTo; }

private:
    ccColor3B to_;
    ccColor3B from_;
};

class CCTintBy : public CCIntervalAction {
public:
    static core::Ref<CCTintBy> actionWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                                                  int16_t deltaBlue);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    // A CCTintBy by the opposite amounts.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCTintBy() = default;
    CCAction* allocate() const override { return new CCTintBy; }

private:
    int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};
