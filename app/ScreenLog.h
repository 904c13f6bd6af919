#pragma once
// Says in the log what the player is looking at, for scripts that play the
// window (they cannot see it): each of the game's screens as it comes up
// ("Varnotrek: showing high-scores", by its registry name, GameScenes.h) and
// each alert as it comes to the front ("Varnotrek: alert \"GAME PAUSED\"")
// and as it leaves the sheets ("Varnotrek: alert closed: \"GAME PAUSED\""),
// the tabbed dashboard's tabs and visible page with the page's shown
// buttons and class as they change ("Varnotrek: dashboard tabs \"Varnotrek\"
// \"My Ruzez\" \"Games\", page \"Trek\": Leaderboards | Fan Club
// [OFGameProfileController]", with ", over it page \"TITLE\" [CLASS]" while
// a page is shown over the tabs), the first-run flow's visible page the same
// way, before the tabs when both show ("Varnotrek: dashboard first-run page
// \"\": Use ZaruZudiv | Don't Use [OFUserRuzezApprovalController]", with
// ", over it page…" too),
// and its closing ("Varnotrek: dashboard closed"), and each
// ticker message as it starts and ends, with its width, the time its
// scroll began and how long it scrolls ("Varnotrek: ticker \"Road works\"
// 120 points in 320 at 12.350 s for 5.867 s", "Varnotrek: ticker done at
// 18.617 s"). A transition between two screens, or a demo scene, logs
// nothing.
//
// Main thread: check() after each pass of the main loop.
#include <string>

#include "engine/director/CCDirector.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/Ref.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace app {

class ScreenLog {
public:
    void check(CCDirector* director);

private:
    void checkDashboard();

    core::Weak<CCScene> scene_;
    core::Weak<ui::ModalSheet> sheet_;
    std::string alertTitle_;  // the front sheet's title when it is an alert
    std::string dashboard_;
    core::Weak<OFTickerView> ticker_;
    bool tickerScrolling_ = false;
};

}  // namespace app
