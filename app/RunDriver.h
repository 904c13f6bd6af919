#pragma once
// What the app does for a run on every pass of its loop: it presses the
// steering halves for the arrow keys and the autopilot, applies
// --crash-at-km, and says when the run is over for the command line.
//
// Steering goes through the real menu path: a held half is a finger
// (pointer id kSteeringFinger) pressed on that half of the screen and kept
// down, moved to the other half to switch, lifted to stop; the gameplay
// frame polls the menu item under it. The left and right arrow keys of the
// window act as that finger held on their half (read from the keyboard's
// state each pass; they win over the autopilot). Headless there are no keys.
//
// Outcome, checked after each presented frame: with the autopilot, Passed
// once the distance is above the until-km, Crashed when the car crashed
// first; with --crash-at-km (and no autopilot), Passed once the game-over
// overlay is up; Lost when the gameplay scene is gone (or cannot be played:
// its art is missing). Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/director/CCDirector.h"
#include "game/Autopilot.h"
#include "platform/gfx/Geometry.h"

namespace app {

inline constexpr int64_t kSteeringFinger = 17;

// A finger on one steering half, or none, delivered as pointer events to
// the window's entry (gl::Display::deliverPointerEvent).
class SteeringFinger {
public:
    // Where the finger presses each half (screen points, top left, y down).
    static gfx::Point pointOf(game::Steer side);
    // Presses, moves or lifts the finger so that it holds `side`.
    void hold(game::Steer side, double timestamp);
    game::Steer held() const { return held_; }

private:
    game::Steer held_ = game::Steer::None;
};

class RunDriver {
public:
    enum class Outcome { Running, Passed, Crashed, Lost };

    explicit RunDriver(const PlayOptions& options);
    // Before a pass: steers the running run, if any.
    void steer(CCDirector* director, double timestamp);
    // After frames were presented: where the run stands.
    Outcome outcome(CCDirector* director);
    // One line for the log: "passed 52 km", "crashed at 17 km", ...
    static std::string describe(Outcome outcome, CCDirector* director);
    // True when this driver decides when the app stops.
    bool decidesTheEnd() const { return autopilot_ || crashAtKm_.has_value(); }

private:
    bool autopilot_;
    int32_t untilKm_;
    std::optional<int32_t> crashAtKm_;
    bool sawRun_ = false;
    bool crashArmed_ = false;
    game::Autopilot pilot_;
    SteeringFinger finger_;
};

// The side the window's arrow keys hold: None headless, or when neither or
// both are down.
game::Steer arrowKeysHeld();

}  // namespace app
