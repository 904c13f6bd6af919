/*
 * Turns key presses, the autopilot's choices and the command line's limits into touches on a
 * running game, and judges how that run ended. Window events pass through deliverInput, which
 * offers them to the application and leaves the remaining keys in RunKeys. Before each pass
 * steer() reads those keys and moves one simulated finger; after frames are presented outcome()
 * inspects the run. Neither keeps a pointer to the run: both look it up from the director every
 * time, since the scene can change between passes.
 */
#include "app/RunDriver.h"

#include <variant>

#include "game/HelloWorld.h"
#include "platform/gl/Display.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Application.h"

namespace app {

namespace {

// The running run, when it can be played.
game::HelloWorld* runningRun(CCDirector* director) {
    // Null covers both another scene and a run that cannot be played; callers treat the two alike.
    game::HelloWorld* run = game::HelloWorld::layerOf(director->runningScene());
    return run && run->playable() ? run : nullptr;
}

}  // namespace

// Anything but Left gives the right half's point, so None must not be asked for; hold() only
// passes a real side.
gfx::Point SteeringFinger::pointOf(game::Steer side) {
    // The middle of each half, below the pause button's corner.
    return side == game::Steer::Left ? gfx::Point{80, 240} : gfx::Point{240, 240};
}

void SteeringFinger::hold(game::Steer side, double timestamp) {
    using Phase = gl::PointerEvent::Phase;
    // An unchanged side sends nothing, so a finger held over many passes is a single Began.
    if (side == held_) return;
    const auto send = [&](Phase phase, game::Steer at) {
        const gfx::Point p = pointOf(at);
        gl::Display::deliverPointerEvent(gl::PointerEvent{phase, kSteeringFinger, p.x, p.y, timestamp});
    };
    // Lifting uses the old side's point, where the finger still is. Going from Left to Right sends
    // one Moved with no Ended between.
    if (held_ == game::Steer::None)
        send(Phase::Began, side);
    else if (side == game::Steer::None)
        send(Phase::Ended, held_);
    else
        send(Phase::Moved, side);
    held_ = side;
}

RunDriver::RunDriver(const PlayOptions& options)
    : autopilot_(options.autopilot), untilKm_(options.untilKm), crashAtKm_(options.crashAtKm) {}

void RunDriver::steer(CCDirector* director, double timestamp) {
    game::HelloWorld* run = runningRun(director);
    // Taken even when there is no run or an alert is up, so a stale press cannot pause a later
    // run.
    const bool pause = runKeys_.takePause();
    if (run && pause && ui::ModalSheet::sheets().empty()) run->pauseGame();  // shows the pause alert
    // The sheets are asked again because pauseGame may just have raised one; the finger then lifts
    // in this same pass.
    if (!run || !ui::ModalSheet::sheets().empty()) {
        finger_.hold(game::Steer::None, timestamp);
        return;
    }
    if (crashAtKm_ && !crashArmed_) {
        run->setCrashAtKm(crashAtKm_);
        crashArmed_ = true;
    }
    // Both arrows down also reads as None, which hands the steering to the autopilot if it is on.
    game::Steer side = runKeys_.held();
    if (side == game::Steer::None && autopilot_) side = pilot_.decide(*run);
    finger_.hold(side, timestamp);
}

RunDriver::Outcome RunDriver::outcome(CCDirector* director) {
    if (!decidesTheEnd()) return Outcome::Running;
    game::HelloWorld* run = runningRun(director);
    // Before the first run is seen, its absence only means that it has not started yet.
    if (!run) return sawRun_ ? Outcome::Lost : Outcome::Running;
    sawRun_ = true;
    const game::RunState& s = run->state();
    // With untilKm_ 50, distance 50 is still Running and 51 is Passed. With a crash set at 17,
    // ending at 12 is Crashed, while ending at 17 falls through to the overlay check below.
    if (autopilot_) {
        if (s.gameOver == 0 && s.distance > untilKm_) return Outcome::Passed;
        if (s.gameOver != 0 && !(crashAtKm_ && s.distance >= *crashAtKm_)) return Outcome::Crashed;
    }
    if (crashAtKm_ && run->hidingSprite()) return Outcome::Passed;
    return Outcome::Running;
}

std::string RunDriver::describe(Outcome outcome, CCDirector* director) {
    const game::HelloWorld* run = runningRun(director);
    // The run may be gone by now, and the distance is then printed as "?".
    const std::string km = run ? std::to_string(run->state().distance) + " km" : "?";
    switch (outcome) {
        case Outcome::Passed:
            return "passed " + km;
        case Outcome::Crashed:
            return "crashed at " + km;
        case Outcome::Lost:
            return "ended: the gameplay scene is gone";
        case Outcome::Running:
            break;
    }
    return "stopped at " + km;
}

void RunKeys::handle(const gl::KeyEvent& event) {
    if (event.key == gl::Key::Left) left_ = event.pressed;
    if (event.key == gl::Key::Right) right_ = event.pressed;
    const bool pauseKey =
        event.key == gl::Key::Escape || (event.key == gl::Key::Character && event.character == U'p');
    // Repeats are left out so that holding the key asks for one pause only.
    if (pauseKey && event.pressed && !event.repeat && event.mods == gl::KeyMod::None) pauseAsked_ = true;
}

bool RunKeys::takePause() {
    const bool asked = pauseAsked_;
    pauseAsked_ = false;
    return asked;
}

game::Steer RunKeys::held() const {
    if (left_ == right_) return game::Steer::None;
    return left_ ? game::Steer::Left : game::Steer::Right;
}

void deliverInput(const gl::InputEvent& event, RunKeys& keys) {
    if (const auto* window = std::get_if<gl::WindowEvent>(&event)) {
        if (*window == gl::WindowEvent::FocusLost) keys.clear();
        return;
    }
    if (std::holds_alternative<gl::PointerEvent>(event) || std::holds_alternative<gl::QuitEvent>(event))
        return;
    // Every event that gets this far is offered to the application, text and composition included;
    // only keys can go on to the run.
    const bool taken = ui::Application::sharedApplication().handleInput(event);
    const auto* key = std::get_if<gl::KeyEvent>(&event);
    // A letter's key, with a field taking text, is the field's typing.
    const bool typed = key && key->key == gl::Key::Character && ui::TextInput::active();
    if (key && !taken && !typed) keys.handle(*key);
}

}  // namespace app
