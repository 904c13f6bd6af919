#pragma once
// A stand-in for the run's alerts (game/RunAlerts.h) that records every alert
// shown, with the installed clock's time, and waits for the test to answer:
//
//   game::testing::ScriptedAlerts alerts;
//   ... the run ends ...
//   ASSERT_EQ(alerts.shown().back().kind, ShownAlert::Kind::NameEntry);
//   alerts.answer(0, "Zoë");
//
// Installs itself for its lifetime (game::setRunAlerts). Main thread.
#include <optional>
#include <string>
#include <vector>

#include "game/RunAlerts.h"

namespace game::testing {

struct ShownAlert {
    enum class Kind { Pause, NameEntry, Message };
    Kind kind;
    std::string title;  // "GAME PAUSED" for the pause
    std::string message;
    double time;
};

class ScriptedAlerts : public RunAlerts {
public:
    ScriptedAlerts();
    ~ScriptedAlerts() override;
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    void showPause(Answer answer) override;
    void showNameEntry(const std::string& title, const std::string& message, Answer answer) override;
    void showMessage(const std::string& title, const std::string& message, Answer answer) override;

    const std::vector<ShownAlert>& shown() const { return shown_; }
    // True while the last alert shown has not been answered.
    bool pending() const { return static_cast<bool>(answer_); }
    // Answers the last alert shown (once); throws std::logic_error when none waits.
    void answer(int index, std::optional<std::string> text = std::nullopt);

private:
    void record(ShownAlert::Kind kind, const std::string& title, const std::string& message, Answer answer);

    std::vector<ShownAlert> shown_;
    Answer answer_;
};

}  // namespace game::testing
