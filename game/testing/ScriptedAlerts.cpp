/*
 * Stores each alert shown along with the game's callback, which runs only when the test calls
 * answer().
 */
#include "game/testing/ScriptedAlerts.h"

#include <stdexcept>

#include "platform/core/Clock.h"

namespace game::testing {

ScriptedAlerts::ScriptedAlerts() {
    setRunAlerts(this);
}

ScriptedAlerts::~ScriptedAlerts() {
    setRunAlerts(nullptr);
}

void ScriptedAlerts::showPause(Answer answer) {
    record(ShownAlert::Kind::Pause, "GAME PAUSED", "", std::move(answer));
}

void ScriptedAlerts::showNameEntry(const std::string& title, const std::string& message, Answer answer) {
    record(ShownAlert::Kind::NameEntry, title, message, std::move(answer));
}

void ScriptedAlerts::showMessage(const std::string& title, const std::string& message, Answer answer) {
    record(ShownAlert::Kind::Message, title, message, std::move(answer));
}

void ScriptedAlerts::record(ShownAlert::Kind kind, const std::string& title, const std::string& message,
                            Answer answer) {
    shown_.push_back({kind, title, message, core::Clock::current().now()});
    // Replaces a callback still waiting, which then never runs; just the newest alert can be
    // answered.
    answer_ = std::move(answer);
}

void ScriptedAlerts::answer(int index, std::optional<std::string> text) {
    if (!answer_) throw std::logic_error("ScriptedAlerts: no alert waits for an answer");
    // Taken out before the call because the callback may show another alert, whose own callback
    // would be lost if answer_ were cleared afterwards.
    Answer answer = std::move(answer_);
    // Moving alone need not leave answer_ empty, and pending() relies on that.
    answer_ = nullptr;
    answer(index, std::move(text));
}

}  // namespace game::testing
