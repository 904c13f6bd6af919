/*
 * Wraps an interval action and bends its progress over time. The wrapper counts the time, and its
 * update() maps t through a curve and hands the result to the inner action's update(); the inner
 * action is started and stopped along with it but never stepped here. The elastic and back curves
 * leave the range 0 to 1 on the way, so the inner action must cope with such progress. A reverse
 * wraps the reversed inner action in the mirrored curve: In and Out classes build each other, the
 * rate curves take the reciprocal rate, and symmetric curves keep their class and parameters.
 */
#include "engine/actions/CCActionEase.h"

#include <cmath>

#include "engine/support/Angles.h"

namespace {

using engine::kPi;
constexpr float kPi2 = 1.57079632679489661923f;  // π/2 = 1.5707964
constexpr float kPiX2 = kPi * 2;
constexpr float kBackOvershoot = 1.70158f;
// Halving the curve for each half of the in-out form would halve its swing too; the larger factor
// keeps the dip at about -0.1, as in the plain back curve.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;  // 2.5949094

// Lets CCEaseInOut choose its formula: std::pow accepts a negative base only with a whole
// exponent, and gives NaN for one such as 2.5.
bool isWhole(float x) {
    return std::trunc(x) == x;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCEaseAction

core::Ref<CCEaseAction> CCEaseAction::actionWithAction(CCIntervalAction* action) {
    return core::makeInitialised(new CCEaseAction,
                                 [&](CCEaseAction& ease) { return ease.initWithAction(action); });
}

// The duration is taken from the inner action here, once; changing the inner one later does not
// alter the wrapper's. The assertion has to precede that read.
bool CCEaseAction::initWithAction(CCIntervalAction* action) {
    CORE_ASSERT(action != nullptr, "Ease: arguments must be non-nil");
    if (!initWithDuration(action->duration())) return false;
    other_.reset(action);
    return true;
}

// The inner action needs the target and its own start values before the first update() reaches it.
void CCEaseAction::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCEaseAction::stop() {
    other_->stop();
    CCIntervalAction::stop();
}

void CCEaseAction::update(float t) {
    other_->update(t);
}

// Both reverse() and copy() build their result through this virtual call, so a subclass with
// parameters of its own overrides it to carry them along. The tag is not passed on.
core::Ref<CCEaseAction> CCEaseAction::sameAround(CCIntervalAction* action) const {
    core::Ref<CCEaseAction> ease = sameClass<CCEaseAction>();
    ease->initWithAction(action);
    return ease;
}

core::Ref<CCFiniteTimeAction> CCEaseAction::reverse() const {
    return sameAround(reverseOf(other_.get()));
}

core::Ref<CCAction> CCEaseAction::copy() const {
    return sameAround(copyOf(other_.get()));
}

// ---------------------------------------------------------------------------
// Rate curves

core::Ref<CCEaseRateAction> CCEaseRateAction::actionWithAction(CCIntervalAction* action, float rate) {
    return core::makeInitialised(new CCEaseRateAction,
                                 [&](CCEaseRateAction& ease) { return ease.initWithAction(action, rate); });
}

bool CCEaseRateAction::initWithAction(CCIntervalAction* action, float rate) {
    if (!CCEaseAction::initWithAction(action)) return false;
    setRate(rate);
    return true;
}

core::Ref<CCEaseAction> CCEaseRateAction::sameAround(CCIntervalAction* action) const {
    core::Ref<CCEaseRateAction> ease = sameClass<CCEaseRateAction>();
    ease->initWithAction(action, rate_);
    return ease;
}

// Keeps the class and inverts the exponent: an ease-in of rate 2, t^2, becomes one of rate 0.5,
// t^0.5. A rate of 0 has no reciprocal.
core::Ref<CCFiniteTimeAction> CCEaseRateAction::reverse() const {
    core::Ref<CCEaseRateAction> ease = sameClass<CCEaseRateAction>();
    ease->initWithAction(reverseOf(other_.get()), 1 / rate_);
    return ease;
}

void CCEaseIn::update(float t) {
    other_->update(std::pow(t, rate()));
}

void CCEaseOut::update(float t) {
    other_->update(std::pow(t, 1 / rate()));
}

void CCEaseInOut::update(float t) {
    float rate = this->rate();
    float u = t * 2;
    if (u < 1) {
        other_->update(0.5f * std::pow(u, rate));
    } else if (isWhole(rate)) {
        // In the second half u - 2 runs from -1 to 0, so an even power comes out positive and
        // needs the sign turned. With rate 2 and t = 0.75, u is 1.5, the power 0.25, and the
        // result -0.5 * (0.25 - 2) = 0.875.
        float sign = static_cast<int32_t>(rate) % 2 != 0 ? 1.0f : -1.0f;
        other_->update(sign * 0.5f * (std::pow(u - 2, rate) + sign * 2));
    } else {
        // The mirror image of the first half, which is what the formula above
        // gives for whole rates.
        other_->update(1 - 0.5f * std::pow(std::fabs(u - 2), rate));
    }
}

// The curve is symmetric about its middle, so the rate stays as it is; the inherited reciprocal
// would change the shape.
core::Ref<CCFiniteTimeAction> CCEaseInOut::reverse() const {
    return CCEaseAction::reverse();
}

// ---------------------------------------------------------------------------
// Exponential curves

void CCEaseExponentialIn::update(float t) {
    // Zero is answered separately because the formula would give 2^-10 - 0.001, slightly below 0.
    other_->update(t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f);
}

core::Ref<CCFiniteTimeAction> CCEaseExponentialIn::reverse() const {
    return CCEaseExponentialOut::actionWithAction(reverseOf(other_.get()));
}

void CCEaseExponentialOut::update(float t) {
    // The formula reaches only 1 - 2^-10, about 0.999, at t = 1, so the end is set exactly.
    other_->update(t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1);
}

core::Ref<CCFiniteTimeAction> CCEaseExponentialOut::reverse() const {
    return CCEaseExponentialIn::actionWithAction(reverseOf(other_.get()));
}

void CCEaseExponentialInOut::update(float t) {
    float u = t * 2;
    if (u < 1) {
        // Both halves give 0.5 at u = 1, so the progress does not jump there.
        other_->update(0.5f * std::pow(2.0f, 10 * (u - 1)));
    } else {
        other_->update(0.5f * (-std::pow(2.0f, -10 * (u - 1)) + 2));
    }
}

// ---------------------------------------------------------------------------
// Sine curves

void CCEaseSineIn::update(float t) {
    other_->update(-std::cos(t * kPi2) + 1);
}

// The Out curve is this one turned about its middle: In gives 0.076 at t = 0.25 and Out gives
// 0.924 at 0.75, so the reversed action retraces the same path.
core::Ref<CCFiniteTimeAction> CCEaseSineIn::reverse() const {
    return CCEaseSineOut::actionWithAction(reverseOf(other_.get()));
}

void CCEaseSineOut::update(float t) {
    other_->update(std::sin(t * kPi2));
}

core::Ref<CCFiniteTimeAction> CCEaseSineOut::reverse() const {
    return CCEaseSineIn::actionWithAction(reverseOf(other_.get()));
}

void CCEaseSineInOut::update(float t) {
    other_->update(-0.5f * (std::cos(kPi * t) - 1));
}

// ---------------------------------------------------------------------------
// Elastic curves

core::Ref<CCEaseElastic> CCEaseElastic::actionWithAction(CCIntervalAction* action) {
    return actionWithAction(action, 0.3f);
}

core::Ref<CCEaseElastic> CCEaseElastic::actionWithAction(CCIntervalAction* action, float period) {
    return core::makeInitialised(new CCEaseElastic,
                                 [&](CCEaseElastic& ease) { return ease.initWithAction(action, period); });
}

bool CCEaseElastic::initWithAction(CCIntervalAction* action) {
    return initWithAction(action, 0.3f);
}

bool CCEaseElastic::initWithAction(CCIntervalAction* action, float period) {
    if (!CCEaseAction::initWithAction(action)) return false;
    period_ = period;
    return true;
}

core::Ref<CCEaseAction> CCEaseElastic::sameAround(CCIntervalAction* action) const {
    core::Ref<CCEaseElastic> ease = sameClass<CCEaseElastic>();
    ease->initWithAction(action, period_);
    return ease;
}

// The base has no direction to mirror; the In, Out and InOut classes each override this.
core::Ref<CCFiniteTimeAction> CCEaseElastic::reverse() const {
    CORE_ASSERT(false, "Override me");
    return nullptr;
}

void CCEaseElasticIn::update(float t) {
    float f = t;
    if (t != 0 && t != 1) {
        // The quarter-period shift puts the sine at -1 when v is 0, so the curve arrives at 1.
        // With period 0.3 and t = 0.9, the result is -0.5 * 0.5 = -0.25: the inner action swings
        // back past its start shortly before the end.
        float s = period_ / 4;
        float v = t - 1;
        f = -std::pow(2.0f, 10 * v) * std::sin((v - s) * kPiX2 / period_);
    }
    other_->update(f);
}

core::Ref<CCFiniteTimeAction> CCEaseElasticIn::reverse() const {
    return CCEaseElasticOut::actionWithAction(reverseOf(other_.get()), period_);
}

void CCEaseElasticOut::update(float t) {
    float f = t;
    if (t != 0 && t != 1) {
        float s = period_ / 4;
        f = std::pow(2.0f, -10 * t) * std::sin((t - s) * kPiX2 / period_) + 1;
    }
    other_->update(f);
}

core::Ref<CCFiniteTimeAction> CCEaseElasticOut::reverse() const {
    return CCEaseElasticIn::actionWithAction(reverseOf(other_.get()), period_);
}

void CCEaseElasticInOut::update(float t) {
    float f = t;
    if (t != 0 && t != 1) {
        // The replacement, 0.45, is stored in the action, so copies and reverses made afterwards
        // carry it too.
        if (period_ == 0) period_ = 0.3f * 1.5f;
        float s = period_ / 4;
        float v = t * 2 - 1;
        if (v < 0) {
            f = -0.5f * std::pow(2.0f, 10 * v) * std::sin((v - s) * kPiX2 / period_);
        } else {
            f = std::pow(2.0f, -10 * v) * std::sin((v - s) * kPiX2 / period_) * 0.5f + 1;
        }
    }
    other_->update(f);
}

core::Ref<CCFiniteTimeAction> CCEaseElasticInOut::reverse() const {
    return CCEaseAction::reverse();
}

// ---------------------------------------------------------------------------
// Bounce curves

core::Ref<CCEaseBounce> CCEaseBounce::actionWithAction(CCIntervalAction* action) {
    return core::makeInitialised(new CCEaseBounce,
                                 [&](CCEaseBounce& ease) { return ease.initWithAction(action); });
}

// Four arcs of one parabola, each meeting the next at 1. As 7.5625 is 2.75 squared, the first
// reaches 1 at t = 1/2.75; the later ones bottom out at 0.75, 0.9375 and 0.984375. For t = 0.5 the
// second arc applies: the offset is -0.125/2.75, giving 0.015625 + 0.75 = 0.765625.
float CCEaseBounce::bounceTime(float t) {
    // The thresholds compare in double; the offsets are float quotients.
    double td = t;
    if (td < 1 / 2.75) return 7.5625f * t * t;
    if (td < 2 / 2.75) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (td < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

void CCEaseBounceIn::update(float t) {
    // Flips both time and value, so the small bounces come first: t = 0.5 gives 1 - 0.765625 =
    // 0.234375.
    other_->update(1 - bounceTime(1 - t));
}

core::Ref<CCFiniteTimeAction> CCEaseBounceIn::reverse() const {
    return CCEaseBounceOut::actionWithAction(reverseOf(other_.get()));
}

void CCEaseBounceOut::update(float t) {
    other_->update(bounceTime(t));
}

core::Ref<CCFiniteTimeAction> CCEaseBounceOut::reverse() const {
    return CCEaseBounceIn::actionWithAction(reverseOf(other_.get()));
}

void CCEaseBounceInOut::update(float t) {
    if (t < 0.5f) {
        // The In form squeezed into the first half and the Out form into the second; they join at
        // 0.5.
        other_->update((1 - bounceTime(1 - t * 2)) * 0.5f);
    } else {
        other_->update(bounceTime(t * 2 - 1) * 0.5f + 0.5f);
    }
}

// ---------------------------------------------------------------------------
// Back curves

void CCEaseBackIn::update(float t) {
    // Negative until t = 1.70158/2.70158, about 0.63, with its lowest point of about -0.1 near t =
    // 0.42, then rises to 1.
    other_->update(t * t * ((kBackOvershoot + 1) * t - kBackOvershoot));
}

core::Ref<CCFiniteTimeAction> CCEaseBackIn::reverse() const {
    return CCEaseBackOut::actionWithAction(reverseOf(other_.get()));
}

void CCEaseBackOut::update(float t) {
    // Shifting to -1..0 mirrors the In curve, so this one overshoots to about 1.1 before settling
    // at 1.
    float v = t - 1;
    other_->update(v * v * ((kBackOvershoot + 1) * v + kBackOvershoot) + 1);
}

core::Ref<CCFiniteTimeAction> CCEaseBackOut::reverse() const {
    return CCEaseBackIn::actionWithAction(reverseOf(other_.get()));
}

void CCEaseBackInOut::update(float t) {
    const float o = kBackInOutOvershoot;
    float u = t * 2;
    if (u < 1) {
        other_->update(u * u * ((o + 1) * u - o) / 2);
    } else {
        // Here v runs from -1 to 0, giving 0.5 at the join with the first half and 1 at the end.
        float v = u - 2;
        other_->update(v * v * ((o + 1) * v + o) / 2 + 1);
    }
}
