#pragma once
// The seam between the run and the alerts it shows: the pause choices, the
// new-high-score alert with its name field, and the game-over message. The
// default is the UI's alert views (RunAlertViews.h); tests of the game's
// rules install game/testing/ScriptedAlerts.h and answer by hand.
//
// Contract for implementations: an answer comes later, never from inside the
// show call, on the main thread, at most once per alert. The index is the
// button's (0 is the cancel button); `text` is the name field's text, none
// for alerts without a field.
//
// Ownership: setRunAlerts() does not take the stand-in; the caller keeps it
// alive until it restores the default (null). Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace game {

inline constexpr int kResumeButton = 0;
inline constexpr int kRestartButton = 1;
inline constexpr int kMainMenuButton = 2;

// The alerts' texts.
inline constexpr const char* kPauseTitle = "GAME PAUSED";
inline constexpr const char* kNewHighScoreTitle = "NEW HIGHSCORE";
inline constexpr const char* kGameOverTitle = "GAME OVER";
// "Your Score is 2 Kms.\n\nPlease Enter Your Name\n\n": the two last line
// breaks leave the blank lines the name field sits on.
std::string nameEntryMessage(int32_t km);
// The run's distance and the kilometres it lacked for the best-ten list.
std::string gameOverMessage(int32_t km, int32_t shortfall);

class RunAlerts {
public:
    using Answer = std::function<void(int index, std::optional<std::string> text)>;
    virtual ~RunAlerts() = default;
    // "GAME PAUSED": "Resume" (0), "Restart" (1), "Main Menu" (2).
    virtual void showPause(Answer answer) = 0;
    // An alert with a name field and one button "OK" (0).
    virtual void showNameEntry(const std::string& title, const std::string& message, Answer answer) = 0;
    // A message with one button "OK" (0).
    virtual void showMessage(const std::string& title, const std::string& message, Answer answer) = 0;
};

RunAlerts& runAlerts();
// Installs `standIn` (not owned); null restores the default.
void setRunAlerts(RunAlerts* standIn);

}  // namespace game
