#pragma once
// The seam between the run and the alerts it shows: the pause choices, the
// new-high-score alert with its name field, and the game-over message. The
// UI toolkit's alert views implement it; until they are wired, the default
// logs each alert and answers it with button 0 and no text on the next pass
// of the main run loop (so a pause resumes at once and a finished run goes
// to the high-score screen with the name "player"). Tests install
// game/testing/ScriptedAlerts.h and answer by hand.
//
// Contract for implementations: an answer comes later, never from inside the
// show call, on the main thread, at most once per alert. The index is the
// button's (0 is the cancel button); `text` is the name field's text, none
// for alerts without a field.
//
// Ownership: setRunAlerts() does not take the stand-in; the caller keeps it
// alive until it restores the default (null). Main thread.
#include <functional>
#include <optional>
#include <string>

namespace game {

inline constexpr int kResumeButton = 0;
inline constexpr int kRestartButton = 1;
inline constexpr int kMainMenuButton = 2;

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
