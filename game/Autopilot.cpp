#include "game/Autopilot.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

// The first frame (1 to horizon) at which the car, heading for `target`,
// meets a car of `traffic`; horizon + 1 when it stays clear.
int clearFrames(const gfx::Rect& car, float target, const std::vector<TrafficCar>& traffic, int horizon,
                float margin) {
    float x = car.origin.x;
    for (int f = 1; f <= horizon; ++f) {
        if (std::fabs(target - x) >= kSteerStep) x += target > x ? kSteerStep : -kSteerStep;
        const gfx::Rect me = gfx::makeRect(x - margin, car.origin.y - margin, car.size.width + 2 * margin,
                                           car.size.height + 2 * margin);
        for (const TrafficCar& other : traffic) {
            gfx::Rect there = other.rect;
            there.origin.y += other.dy * static_cast<float>(f);
            if (there.intersects(me)) return f;
        }
    }
    return horizon + 1;
}

}  // namespace

Steer Autopilot::decide(const HelloWorld& run) const {
    if (!run.playable()) return Steer::None;
    const RunState& s = run.state();
    if (s.gameOver != 0 || s.pause != 0) return Steer::None;
    const gfx::Rect car = run.crashRect();
    if (car.origin.y < kRollInY) return Steer::None;  // still rolling in
    const std::vector<TrafficCar> traffic = run.traffic();
    const float x = car.origin.x;
    const float middle = static_cast<float>(s.leftRdLimit + s.rightRdLimit) / 2;

    float best = x;
    int bestClear = -1;
    float bestCost = std::numeric_limits<float>::max();
    for (float target = static_cast<float>(s.leftRdLimit); target <= static_cast<float>(s.rightRdLimit);
         target += kSteerStep) {
        const int clear = clearFrames(car, target, traffic, kHorizon, kMargin);
        const float cost = std::fabs(target - x) + 0.05f * std::fabs(target - middle);
        if (clear > bestClear || (clear == bestClear && cost < bestCost)) {
            best = target;
            bestClear = clear;
            bestCost = cost;
        }
    }
    if (best < x - kSteerStep / 2) return Steer::Left;
    if (best > x + kSteerStep / 2) return Steer::Right;
    return Steer::None;
}

}  // namespace game
