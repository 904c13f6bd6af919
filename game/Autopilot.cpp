#include "game/Autopilot.h"

#include <cmath>
#include <limits>
#include <vector>

namespace game {

namespace {

// The traffic a search meets, frame by frame: which cars reach the car's
// rows (its crash rectangle grown by `margin`) at each frame ahead does not
// depend on where the car steers, so they are found once a decision instead
// of once for every x tried. Frame f's cars are cars_[begin_[f - 1], begin_[f]).
class TrafficAhead {
public:
    TrafficAhead(const gfx::Rect& car, const std::vector<TrafficCar>& traffic, int horizon, float margin)
        : begin_(size_t(horizon) + 1, 0) {
        for (int f = 1; f <= horizon; ++f) {
            for (const TrafficCar& other : traffic) {
                gfx::Rect there = other.rect;
                there.origin.y += other.dy * static_cast<float>(f);
                // The car's rows in this car's own columns: they meet where the rows do.
                const gfx::Rect rows = gfx::makeRect(there.origin.x, car.origin.y - margin, there.size.width,
                                                     car.size.height + 2 * margin);
                if (there.intersects(rows)) cars_.push_back(there);
            }
            begin_[size_t(f)] = cars_.size();
        }
    }

    // True when `me` meets a car of frame f's.
    bool meets(int f, const gfx::Rect& me) const {
        for (size_t i = begin_[size_t(f) - 1]; i < begin_[size_t(f)]; ++i)
            if (cars_[i].intersects(me)) return true;
        return false;
    }

private:
    std::vector<gfx::Rect> cars_;
    std::vector<size_t> begin_;
};

// The first frame (1 to horizon) at which the car, heading for `target`,
// meets a car of the traffic; horizon + 1 when it stays clear.
int clearFrames(const gfx::Rect& car, float target, const TrafficAhead& ahead, int horizon, float margin) {
    float x = car.origin.x;
    for (int f = 1; f <= horizon; ++f) {
        if (std::fabs(target - x) >= kSteerStep) x += target > x ? kSteerStep : -kSteerStep;
        const gfx::Rect me = gfx::makeRect(x - margin, car.origin.y - margin, car.size.width + 2 * margin,
                                           car.size.height + 2 * margin);
        if (ahead.meets(f, me)) return f;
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
    const TrafficAhead ahead(car, run.traffic(), kHorizon, kMargin);
    const float x = car.origin.x;
    const float middle = static_cast<float>(s.leftRdLimit + s.rightRdLimit) / 2;

    float best = x;
    int bestClear = -1;
    float bestCost = std::numeric_limits<float>::max();
    for (float target = static_cast<float>(s.leftRdLimit); target <= static_cast<float>(s.rightRdLimit);
         target += kSteerStep) {
        const int clear = clearFrames(car, target, ahead, kHorizon, kMargin);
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
