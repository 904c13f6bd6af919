#pragma once
// What the app does for a run on every pass of its loop: it presses the
// steering halves for the arrow keys and the autopilot, pauses the run for
// the pause keys, applies --crash-at-km, and says when the run is over for
// the command line.
//
// Steering goes through the real menu path: a held half is a finger
// (pointer id kSteeringFinger) pressed on that half of the screen and kept
// down, moved to the other half to switch, lifted to stop; the gameplay
// frame polls the menu item under it. The left and right arrow keys of the
// window act as that finger held on their half (they win over the
// autopilot): the window's key events reach the application first, and only
// the keys it leaves (none typed into a text field, such as the name
// alert's) are the arrows'. Escape or P left by the application pauses the
// run as its pause button does (an alert's Escape is the alert's). While an
// alert is up there is no finger: the alert takes every touch, and a finger
// there would press its buttons.
//
// Outcome, checked after each presented frame, only for a run whose end the
// command line scripts (decidesTheEnd): with the autopilot, Passed once the
// distance is above the until-km, Crashed when the car crashed first; with
// --crash-at-km (and no autopilot), Passed once the game-over overlay is up;
// Lost when the gameplay scene is gone (or cannot be played: its art is
// missing). Any other run is the player's: it ends where the game leads
// (the high-score screen, the menu) and the outcome stays Running, so the
// player can play again. Main thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/director/CCDirector.h"
#include "game/Autopilot.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/InputEvent.h"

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

// The run's keys as the window's key events leave them: the left and right
// arrows held, and a press of a pause key (Escape or P, no modifier, not a
// repeat) waiting for the next pass.
class RunKeys {
public:
    void handle(const gl::KeyEvent& event);
    // Forgets both arrows and a waiting pause (the window lost the keyboard:
    // no release comes).
    void clear() { left_ = right_ = pauseAsked_ = false; }
    // None when neither or both are down.
    game::Steer held() const;
    // True once after a pause key was pressed.
    bool takePause();

private:
    bool left_ = false;
    bool right_ = false;
    bool pauseAsked_ = false;
};

// How long, in real time, a decided run waits for the online client to
// finish the player's login, scores and unlocks before the game ends.
inline constexpr std::chrono::seconds kOnlineSettleTime{10};

class RunDriver {
public:
    enum class Outcome { Running, Passed, Crashed, Lost };

    explicit RunDriver(const PlayOptions& options);
    // Before a pass: pauses the running run for a waiting pause key, else
    // steers it.
    void steer(CCDirector* director, double timestamp);
    // After frames were presented: where the run stands (always Running
    // unless decidesTheEnd()).
    Outcome outcome(CCDirector* director);
    // One line for the log: "passed 52 km", "crashed at 17 km", ...
    static std::string describe(Outcome outcome, CCDirector* director);
    // The window's run keys (see deliverInput).
    RunKeys& runKeys() { return runKeys_; }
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
    RunKeys runKeys_;
};

// The window's input events other than pointers (those come through the
// display's pointer entry), window changes and quitting (posted elsewhere):
// keys, text and composition go to the application; a key it does not take
// goes to `keys`, and losing the focus clears them.
void deliverInput(const gl::InputEvent& event, RunKeys& keys);

}  // namespace app
