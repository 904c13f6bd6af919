/*
 * Turns elapsed time into progress along a cubic curve. The curve gives x (time) and y (progress)
 * by a parameter s, so valueAt() first finds the s whose x is the given time and then evaluates y
 * there. Newton steps do this quickly, and bisection takes over when they fail.
 */
#include "platform/ui/animation/Timing.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// One coordinate of the curve with end points 0 and 1 at parameter s.
double bezier(double p1, double p2, double s) {
    const double u = 1 - s;
    // The end point 0 adds no term and the end point 1 adds s * s * s. For p1 = 0.42, p2 = 1 and s
    // = 0.5 this is 0.1575 + 0.375 + 0.125 = 0.6575.
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

float Timing::valueAt(float t) const {
    const double x = std::clamp(static_cast<double>(t), 0.0, 1.0);
    // With both x values in 0–1, x never falls as s grows, which the bisection below relies on.
    // The y values are not clamped, so progress may overshoot.
    const double x1 = std::clamp(static_cast<double>(x1_), 0.0, 1.0);
    const double x2 = std::clamp(static_cast<double>(x2_), 0.0, 1.0);
    // Solve bezier(x1, x2, s) = x: Newton from s = x, bisection when it stalls.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, s) - x;
        if (std::fabs(error) < 1e-7) return static_cast<float>(bezier(y1_, y2_, s));
        const double slope = bezierSlope(x1, x2, s);
        // Dividing by a nearly flat slope would throw s far off.
        if (std::fabs(slope) < 1e-6) break;
        s -= error / slope;
        if (s < 0 || s > 1) break;
    }
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(x1, x2, s);
        if (std::fabs(value - x) < 1e-7) break;
        (value < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return static_cast<float>(bezier(y1_, y2_, s));
}

Timing timingForCurve(AnimationCurve curve) {
    switch (curve) {
        case AnimationCurve::EaseIn:
            return Timing::easeIn();
        case AnimationCurve::EaseOut:
            return Timing::easeOut();
        case AnimationCurve::Linear:
            return Timing::linear();
        case AnimationCurve::EaseInOut:
            break;
    }
    // Reached by EaseInOut and by a number cast to the enum that names no curve.
    return Timing::easeInEaseOut();
}

}  // namespace ui
