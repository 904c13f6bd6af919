#pragma once
// An animation's pacing: a cubic Bézier from (0, 0) to (1, 1) through two
// control points, mapping the fraction of time elapsed to the fraction of
// the change shown. Plain value; any thread.
namespace ui {

class Timing {
public:
    // The linear curve.
    constexpr Timing() = default;
    constexpr Timing(float x1, float y1, float x2, float y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static constexpr Timing linear() { return {0, 0, 1, 1}; }
    static constexpr Timing easeIn() { return {0.42f, 0, 1, 1}; }
    static constexpr Timing easeOut() { return {0, 0, 0.58f, 1}; }
    static constexpr Timing easeInEaseOut() { return {0.42f, 0, 0.58f, 1}; }
    // The layer animations' default pacing.
    static constexpr Timing defaultTiming() { return {0.25f, 0.1f, 0.25f, 1}; }

    // The progress at elapsed fraction `t` (clamped to 0–1). Control x values
    // outside 0–1 are clamped, so the curve stays a function of time.
    float valueAt(float t) const;

    friend constexpr bool operator==(const Timing&, const Timing&) = default;

private:
    float x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

// The block animations' named curves.
enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
Timing timingForCurve(AnimationCurve curve);

}  // namespace ui
