/*
 * Drives a target's visibility, opacity and colour from the fraction t handed to update. Actions
 * that tween from the target's current look read it in startWithTarget and interpolate from that
 * stored value, so the start has to come before the first update. The others work out their result
 * from t alone. Computed channels pass through ccClampToByte before they reach the target. Copies
 * and reverses are built from the configured values, so a captured start value does not travel
 * with them.
 */
#include "engine/actions/CCIntervalActionVisual.h"

#include <cmath>

#include "engine/nodes/CCNode.h"

namespace {
// The result is null while the action has no target, so callers test it before use.
CCRGBAProtocol* rgbaOf(const CCAction* action) {
    return targetAs<CCRGBAProtocol>(action, "an RGBA node (CCRGBAProtocol)");
}

// from + (to − from) × t, the difference taken on integers so that a change
// downwards works.
uint8_t between(uint8_t from, uint8_t to, float t) {
    // From 200 to 100 at t = 0.25 the difference is -100, giving 200 - 25 = 175.
    return ccClampToByte(static_cast<float>(from) + static_cast<float>(int32_t(to) - int32_t(from)) * t);
}
}  // namespace

uint8_t ccClampToByte(float value) {
    // The comparison is negated because NaN compares false with everything and so returns here.
    // Both range checks have to come before the cast: converting a float outside the byte's range
    // to uint8_t is undefined behaviour.
    if (!(value > 0)) return 0;  // NaN too
    if (value >= 255) return 255;
    // The cast drops the fraction, so 127.5 becomes 127.
    return static_cast<uint8_t>(value);
}

// ---------------------------------------------------------------------------
// CCBlink

core::Ref<CCBlink> CCBlink::actionWithDuration(float duration, int32_t blinks) {
    return core::makeInitialised(new CCBlink,
                                 [&](CCBlink& blink) { return blink.initWithDuration(duration, blinks); });
}

// The count is stored unchecked; update is where a count of 0 or less is dealt with.
bool CCBlink::initWithDuration(float duration, int32_t blinks) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    times_ = blinks;
    return true;
}

void CCBlink::update(float t) {
    CCNode* node = targetAs<CCNode>(this, "a node");
    // Without blinks there is no slice to divide by.
    if (!node || times_ <= 0) return;
    // Two blinks give slices of 0.5. At t = 0.6 the remainder is 0.1, not above 0.25, so the node
    // is hidden; at t = 0.8 it is 0.3 and the node is shown. The remainder at t = 0 is 0, so
    // blinking starts hidden.
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    node->setVisible(m > slice / 2);
}

// The copy keeps the hidden-then-shown order of each blink; it is not a mirror image in time.
core::Ref<CCFiniteTimeAction> CCBlink::reverse() const {
    return copyOf<CCFiniteTimeAction>(this);
}

core::Ref<CCAction> CCBlink::copy() const {
    core::Ref<CCBlink> copy = sameClass<CCBlink>();
    copy->initWithDuration(duration(), times_);
    return copy;
}

// ---------------------------------------------------------------------------
// Fades

core::Ref<CCFadeIn> CCFadeIn::actionWithDuration(float duration) {
    return core::makeInitialised(new CCFadeIn,
                                 [&](CCFadeIn& fade) { return fade.initWithDuration(duration); });
}

// The target's own opacity is never read: the fade begins at 0 whatever the node showed before. At
// t = 0.5 it writes 127.
void CCFadeIn::update(float t) {
    if (CCRGBAProtocol* rgba = rgbaOf(this)) rgba->setOpacity(ccClampToByte(255 * t));
}

// The two fades mirror each other: a fade out at t computes what a fade in computes at 1 - t.
core::Ref<CCFiniteTimeAction> CCFadeIn::reverse() const {
    return CCFadeOut::actionWithDuration(duration());
}

core::Ref<CCFadeOut> CCFadeOut::actionWithDuration(float duration) {
    return core::makeInitialised(new CCFadeOut,
                                 [&](CCFadeOut& fade) { return fade.initWithDuration(duration); });
}

// Starts from full opacity without reading the target, so a half-transparent node jumps to 255
// first. At t = 0.25 it writes 191, from 191.25.
void CCFadeOut::update(float t) {
    if (CCRGBAProtocol* rgba = rgbaOf(this)) rgba->setOpacity(ccClampToByte(255 * (1 - t)));
}

core::Ref<CCFiniteTimeAction> CCFadeOut::reverse() const {
    return CCFadeIn::actionWithDuration(duration());
}

core::Ref<CCFadeTo> CCFadeTo::actionWithDuration(float duration, uint8_t opacity) {
    return core::makeInitialised(new CCFadeTo,
                                 [&](CCFadeTo& fade) { return fade.initWithDuration(duration, opacity); });
}

bool CCFadeTo::initWithDuration(float duration, uint8_t opacity) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    toOpacity_ = opacity;
    return true;
}

// The base call goes first because rgbaOf finds the target through the action. Reading the opacity
// here and not at init lets the fade continue from whatever earlier actions left on the node.
void CCFadeTo::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(this)) fromOpacity_ = rgba->opacity();
}

void CCFadeTo::update(float t) {
    if (CCRGBAProtocol* rgba = rgbaOf(this)) rgba->setOpacity(between(fromOpacity_, toOpacity_, t));
}

core::Ref<CCAction> CCFadeTo::copy() const {
    core::Ref<CCFadeTo> copy = sameClass<CCFadeTo>();
    // Only the destination is passed on; the copy reads its own start opacity when it is started.
    copy->initWithDuration(duration(), toOpacity_);
    return copy;
}

// ---------------------------------------------------------------------------
// Tints

core::Ref<CCTintTo> CCTintTo::actionWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return core::makeInitialised(
        new CCTintTo, [&](CCTintTo& tint) { return tint.initWithDuration(duration, red, green, blue); });
}

bool CCTintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    to_ = ccc3(red, green, blue);
    return true;
}

// Captures the colour at each start, so running the action again tints from the colour the target
// has by then.
void CCTintTo::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(this)) from_ = rgba->color();
}

// The three channels move independently, each covering its own distance in the same time.
void CCTintTo::update(float t) {
    if (CCRGBAProtocol* rgba = rgbaOf(this))
        rgba->setColor(
            ccc3(between(from_.r, to_.r, t), between(from_.g, to_.g, t), between(from_.b, to_.b, t)));
}

core::Ref<CCAction> CCTintTo::copy() const {
    core::Ref<CCTintTo> copy = sameClass<CCTintTo>();
    copy->initWithDuration(duration(), to_.r, to_.g, to_.b);
    return copy;
}

core::Ref<CCTintBy> CCTintBy::actionWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                                                 int16_t deltaBlue) {
    return core::makeInitialised(new CCTintBy, [&](CCTintBy& tint) {
        return tint.initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    });
}

// The amounts are signed, so one tint can raise one channel while it lowers another.
bool CCTintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return true;
}

void CCTintBy::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(this)) {
        ccColor3B color = rgba->color();
        fromR_ = color.r;
        fromG_ = color.g;
        fromB_ = color.b;
    }
}

void CCTintBy::update(float t) {
    CCRGBAProtocol* rgba = rgbaOf(this);
    if (!rgba) return;
    // The sum is clamped, not the amount. From 200 by 100, t = 0.5 gives 250 and t = 1 gives 300,
    // written as 255; the channel stays at 255 for the rest of the run.
    auto channel = [t](int16_t from, int16_t delta) {
        return ccClampToByte(static_cast<float>(from) + static_cast<float>(delta) * t);
    };
    rgba->setColor(ccc3(channel(fromR_, deltaR_), channel(fromG_, deltaG_), channel(fromB_, deltaB_)));
}

// Negation promotes int16_t to int, hence the casts back. The reverse works from the colour it
// finds at its own start, so after a clamped run that ended at 255, an amount of -100 leads to
// 155.
core::Ref<CCFiniteTimeAction> CCTintBy::reverse() const {
    return actionWithDuration(duration(), static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                              static_cast<int16_t>(-deltaB_));
}

core::Ref<CCAction> CCTintBy::copy() const {
    core::Ref<CCTintBy> copy = sameClass<CCTintBy>();
    copy->initWithDuration(duration(), deltaR_, deltaG_, deltaB_);
    return copy;
}
