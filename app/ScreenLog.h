#pragma once
// Says in the log what the player is looking at, for scripts that play the
// window (they cannot see it):
//  - each of the game's screens as it comes up ("Varnotrek: showing
//    high-scores", by its registry name, GameScenes.h);
//  - each alert as it comes to the front, with its message ("Varnotrek:
//    alert \"GAME PAUSED\": Tap to go on"), and as its fade leaves the
//    sheets ("Varnotrek: alert closed: \"GAME PAUSED\"");
//  - the dashboard's visible pages as they change, each once it has slid in
//    and loaded (no stack slides, no loading indicator shows):
//    the tabbed dashboard's tabs and visible page with the page's shown
//    buttons and class ("Varnotrek: dashboard tabs \"Varnotrek\" \"My
//    Ruzez\" \"Games\", page \"Trek\": Leaderboards | Fan Club
//    [OFGameProfileController]"), the first-run flow's visible page the same
//    way, before the tabs when both show ("Varnotrek: dashboard first-run
//    page \"\": Use ZaruZudiv | Don't Use [OFUserRuzezApprovalController]"),
//    either with ", over it page \"TITLE\" [CLASS]" while a page is shown
//    over it; a screen the services show alone over the game the same
//    ("Varnotrek: dashboard page \"Challenge Result\": OK
//    [OFCompletedChallengeHeaderController]"); and the dashboard's closing
//    ("Varnotrek: dashboard closed");
//  - each banner over the game as it comes in, by class with its shown
//    texts ("Varnotrek: banner [OFAchievementNotificationView]: '100 km' |
//    10");
//  - the field the keys go to as it changes, by class and window point
//    ("Varnotrek: typing into OFExpandableSinglelineTextField at 128,458"),
//    and "Varnotrek: typing done" when no field takes them;
//  - each ticker message as it starts and ends, with its width, the time its
//    scroll began and how long it scrolls ("Varnotrek: ticker \"Road
//    works\" 120 points in 320 at 12.350 s for 5.867 s", "Varnotrek: ticker
//    done at 18.617 s").
// A transition between two screens, or a demo scene, logs nothing.
//
// Main thread: check() after each pass of the main loop.
#include <string>

#include "engine/director/CCDirector.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/Ref.h"
#include "platform/ui/alerts/ModalSheet.h"

class OFRootController;
class OFTabbedDashboardController;
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace app {

// What the dashboard shows now: its root; the tabs, the selected tab's stack
// and what is shown over them (a modal, and its stack when it is one); the
// first-run flow's stack (the approval and the account screens), alone or
// over the tabs. A screen the services show alone over the game (neither the
// tabs nor the first-run flow) is the modal. Null where there is none.
struct DashboardScreens {
    OFRootController* root = nullptr;
    OFTabbedDashboardController* tabs = nullptr;
    ui::NavigationController* stack = nullptr;
    ui::ViewController* modal = nullptr;
    ui::NavigationController* modalStack = nullptr;
    ui::NavigationController* firstRun = nullptr;
};
DashboardScreens dashboardScreens();

// Whether a page of `d` is sliding: one of its stacks (the selected tab's,
// the first-run flow's, a modal's) moving a page, or a modal sliding over the
// tabs. Such a page has not arrived: the log names it once it has, and the
// command line's taps by text wait for it (FrameScript.h).
bool isSliding(const DashboardScreens& d);
bool dashboardIsSliding();
// Whether a page of `d` has not arrived: sliding, or one of its stacks'
// loading indicator up (it takes the taps).
bool isArriving(const DashboardScreens& d);

class ScreenLog {
public:
    void check(CCDirector* director);

private:
    void checkDashboard();
    void logDashboardPages(OFTabbedDashboardController* dashboard, ui::NavigationController* firstRunStack,
                           ui::NavigationController* stack, ui::ViewController* modal,
                           ui::NavigationController* modalStack);
    void checkTicker(OFTabbedDashboardController* dashboard);
    void checkTyping();
    void checkBanner();

    core::Weak<CCScene> scene_;
    core::Weak<ui::ModalSheet> sheet_;
    std::string alertTitle_;  // the front sheet's title when it is an alert
    std::string dashboard_;
    core::Weak<OFTickerView> ticker_;
    core::Weak<ui::View> typingInto_;  // the text field or view taking the keys
    core::Weak<ui::View> banner_;      // the banner logged last
    bool tickerScrolling_ = false;
};

}  // namespace app
