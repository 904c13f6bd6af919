/*
 * Turns a progress number into a property value and writes it to the target. modify() takes the
 * progress, asks the interpolator for the value and hands it to _setTargetProperty(), which a
 * subclass binds to a real property. Start and end are held both here and in the interpolator, so
 * the setters write both copies. init() must succeed before the other calls, because it creates
 * the interpolator they use without a check.
 */
#include "sound/CDPropertyModifier.h"

#include <cmath>

// --- CDFloatInterpolator -------------------------------------------------------------

core::Ref<CDFloatInterpolator> CDFloatInterpolator::interpolator(int type, float startVal, float endVal) {
    return core::makeInitialised(new CDFloatInterpolator,
                                 [&](CDFloatInterpolator& i) { return i.init(type, startVal, endVal); });
}

bool CDFloatInterpolator::init(int type, float startVal, float endVal) {
    start_ = startVal;
    end_ = endVal;
    interpolationType_ = type;
    return true;
}

float CDFloatInterpolator::interpolate(float t) const {
    // Returning the stored end keeps the finish exact: the rising exponential below would stop
    // about 0.001 of the span short.
    if (!(t < 1.0f)) return end_;  // also NaN
    const float s = start_, e = end_;
    switch (interpolationType_) {
        case kCDInterpolationLinear:
            return s + (e - s) * t;
        case kCDInterpolationSCurve: {
            // The weight is 3t² - 2t³, flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625 of
            // the way.
            float squared = t * t;
            float f = float(double(squared) * (3.0 - 2.0 * double(t)));
            return s + f * (e - s);
        }
        case kCDInterpolationExponential:
            // A rising curve starts slowly: t = 0.5 gives 2^-5 - 0.001 = 0.03025 of the span. Zero
            // is a separate case because 2^-10 - 0.001 is slightly negative and would begin below
            // the start.
            if (e > s) {
                float f = t == 0.0f ? 0.0f : float(std::pow(2.0, 10.0 * (double(t) - 1.0)) - 0.001);
                return s + f * (e - s);
            }
            // A falling (or level) curve drops quickly at first: from 1 to 0, t = 0.5 already
            // gives 0.03125.
            return s + (e - s) * float(1.0 - std::pow(2.0, -10.0 * double(t)));
        default:
            return 0.0f;
    }
}

// --- CDPropertyModifier ---------------------------------------------------------------

core::Ref<CDPropertyModifier> CDPropertyModifier::modifier(core::Object* theTarget, int type, float startVal,
                                                           float endVal) {
    return core::makeInitialised(new CDPropertyModifier, [&](CDPropertyModifier& m) {
        return m.init(theTarget, type, startVal, endVal);
    });
}

bool CDPropertyModifier::init(core::Object* theTarget, int type, float startVal, float endVal) {
    // The class check matters later: targetAs() uses an unchecked static_cast that relies on it.
    if (!theTarget || !acceptsTarget(theTarget)) return false;
    target_ = core::Ref<core::Object>(theTarget);
    startValue_ = startVal;
    endValue_ = endVal;
    interpolator_ = CDFloatInterpolator::interpolator(type, startVal, endVal);
    stopTargetWhenComplete_ = false;
    return true;
}

bool CDPropertyModifier::acceptsTarget(core::Object*) const {
    return true;
}

void CDPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    interpolator_->setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    interpolator_->setEnd(value);
}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    // The end value is set before the stop, and both happen again on each further call with t >=
    // 1.
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
}

float CDPropertyModifier::_getTargetProperty() {
    return 0.0f;
}
void CDPropertyModifier::_setTargetProperty(float) {}
void CDPropertyModifier::_stopTarget() {}
std::string CDPropertyModifier::_allowableType() const {
    return "Object";
}
