#pragma once
// The run's alerts (RunAlerts.h) as the UI's alert views: the pause alert
// ("GAME PAUSED": "Resume" 0, "Restart" 1, "Main Menu" 2), the new-high-score
// alert with its white name field at (40, 115, 200, 20) in the alert's
// coordinates, and the game-over message, each with the one button "OK" (0).
// The alerts never block: the director keeps drawing behind them.
//
// The name field takes the keyboard as the alert shows. A tap on a button
// answers once, from the alert's clicked call: the index, and for the name
// alert the field's text (possibly empty), no text for the others.
//
// Ownership: each alert owns its answer (held by a hidden subview, so it
// goes with the alert; the UI holds delegates weakly). An alert taken down
// without a tap never answers. Main thread.
#include "game/RunAlerts.h"
#include "platform/gfx/Geometry.h"

namespace game {

class RunAlertViews : public RunAlerts {
public:
    // The name field in the alert's coordinates (y down).
    static gfx::Rect nameFieldFrame();

    void showPause(Answer answer) override;
    void showNameEntry(const std::string& title, const std::string& message, Answer answer) override;
    void showMessage(const std::string& title, const std::string& message, Answer answer) override;
};

}  // namespace game
