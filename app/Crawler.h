#pragma once
// The crawler (--crawl): walks the dashboard breadth-first by tapping what
// its screens show, for app/tests/crawl.sh, which fails on what it finds.
//
// It starts once the dashboard shows: it taps the tab named first in the
// start path (the tab bar item of that name), then each later text of the
// path as a tap by text would (TapTarget.h), else as the row showing that
// text, scrolled into view (a list's rows below the fold); the screen
// reached is the crawl's root, at depth 0. A screen is expanded once per identity (its
// page's class and title, a page shown over the tabs after it), and only
// when its depth is below the bound: every tappable thing on it is tapped in
// turn, the screen reached is logged, and the crawler goes back as a player
// would before the next tap. The screens reached below the bound are
// expanded later, in the order first reached (breadth-first), each reached
// again from the root by the taps that first led there.
//
// What is tappable: each row of a table that takes selections (scrolled
// into view first, as the wheel would), tapped at its middle (the first
// row of a section that shows a picture again at its picture: a section's
// rows are of one kind), then each enabled control inside it (a setting's
// switch); and each enabled control that is not a text field (a
// segmented control by its segments, a list's segment row by its segments;
// a table's header and footer are searched), every one seen and tapped at a point that the window's own hit
// test sends to it or into it (a covered control is passed over). Never tapped: the dashboard's tab
// bar (the crawl stays in its tab; the other tabs are other crawls'), the
// navigation bar's back button (the way back), the ticker strip, and every
// control whose text is in the skip list (each logged once as not tapped).
// A key names each tappable on its screen: a button's text (its title,
// accessibility label or first label), "row " and a row's first text, a
// segment's name, else the view's class and place, with "#N" for the Nth of
// a repeated key. A screen's identity holds the segment selected on its
// page (a segment shows other rows), so each segment is walked.
//
// Before anything is tapped the server is checked: the crawl runs only
// against the local test server (CrawlRules.h), else it ends refused. While
// the crawler lives, every request passes its gate
// (net::UrlConnection::setRequestGate): one that removes (CrawlRules.h,
// removalIn) is refused before it is sent, and is a finding.
//
// After a tap, once the screen has settled (no stack sliding, no page
// loading, no spinner, no alert fading, no view moving but the ticker's
// strip and the tab bar's icons, no web view loading, no request of this
// thread in flight, for a few frames running), an alert or a sheet is
// answered with its cancel button, else its first that is not destructive
// (a destructive button is never tapped: CrawlRules.h; only a start path
// may name a sheet's button, tapped on the way: the device-removal page's
// "Continue", which lets the page show); a tap on a row, at its middle or
// its picture, that changed nothing a player sees (the same screen, texts,
// accessories and controls' states, no alert) is a finding, unless a named
// rule allows that row to do nothing (CrawlRules.h: a switch row, "No More
// To Load", an achievement, a section header; logged as "crawl noted",
// naming the rule);
// then, when
// the screen differs from the one tapped on, the way back: for a deeper
// stack its back button, else a button titled as the back button would be
// (a page that hides the bar shows its own); for a page shown over the
// tabs, a Cancel, Done, Close, Back, OK, Go Back or Continue button; the
// crawl's tab again when the tap left it. A screen that offers none is
// reported ("no way back"); whenever the crawl is not back where it was, it
// resets the dashboard (alerts removed, pages over the tabs dismissed, the
// tab selected and its stack popped to its root, without animation) and
// taps the path again. Alike rows bound the repeats: once `alikeRows` rows
// of a section in a row led to a screen of a class their section already
// reached (or stayed), the section's other rows are left (a board's scores,
// a list's players).
//
// The log (read by crawl.sh): "Varnotrek: crawl tap KEY at X,Y on SCREEN",
// "Varnotrek: crawl reached SCREEN at depth D by PATH", "... back by
// \"TEXT\" at X,Y", "... not tapped KEY on SCREEN: listed", "... left N
// alike rows of ...", and the findings "Varnotrek: crawl found: ..." (no way
// back, an empty untitled page: no title and nothing shown under it, a
// screen that never settled, the dashboard gone, a start that does not
// show, no dashboard within the patience of a move (the crawl then ends),
// a row whose tap changed nothing (no rule allowing it), a request that
// removes (refused), a server other than the local test
// server, a text or control cut or overdrawn on a screen first reached, as
// the scene checks judge it: LayoutChecks.h); at the end "Varnotrek: crawl
// done: ...". ok() is false after any finding. Main thread: check() after
// each pass of the main loop; one crawler at a time (its gate is the
// process's).
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/gfx/Geometry.h"

namespace ui {
class View;
}

namespace app {

class Crawler {
public:
    explicit Crawler(CrawlOptions options);
    ~Crawler();
    Crawler(const Crawler&) = delete;
    Crawler& operator=(const Crawler&) = delete;
    // Plays the crawl's next move once the screen has settled; `frames` is
    // the count of frames presented so far.
    void check(uint64_t frames);
    bool finished() const { return step_ == Step::Done; }
    bool ok() const { return findings_ == 0; }

private:
    enum class Step { Start, Replay, Expand, Tapped, Back, Returned, Done };
    struct Target {
        std::string key;
        gfx::Point point;  // window points, reached by the hit test
        const ui::View* view = nullptr;
        int section = -1;   // a table row's section, else -1 (-2: a table, while its rows are listed)
        std::string table;  // a table row's table (its place), else empty
        // A row's middle counts toward its section's alike rows; its picture
        // and its controls are left with it but count for nothing.
        bool countsAlike = true;
        // A row's middle or picture: a tap there must change what shows.
        bool mustChange = false;
    };
    struct Screen {
        std::vector<std::string> path;  // the keys tapped from the root
        std::string identity;
    };

    // Whether the screen has settled since the last move (reported once
    // kPatience frames pass without).
    bool settled(uint64_t frames);
    void move();
    // Dismisses, pops and selects back to the tab's root without animation,
    // then plans the start path and `path` as taps. False when the tab is gone.
    bool reset(const std::vector<std::string>& path);
    // Taps the plan's next key; true once the plan is done.
    bool tapNextOfPlan();
    void expand();
    void tapNext();
    // The next screen of the queue, from the root; the end when none is left.
    void nextScreen();
    void recordReached();
    // Reports what a player would find cut or overdrawn on the screen
    // reached (LayoutChecks.h), once per screen.
    void checkLayout(const std::string& screen);
    // Taps the way back from the screen a tap reached; false when there is
    // none (reported) or none is needed.
    bool goBack();
    void finding(const std::string& what);
    // The requests the gate refused since the last call, each a finding.
    void reportRefusals();
    // The tappables shown now, in view order (see the file's comment).
    std::vector<Target> targets(const std::string* stopAt = nullptr) const;
    // Where to tap the tappable of that key, its row scrolled into view;
    // none when the screen shows none.
    std::optional<gfx::Point> pointOfTarget(const std::string& key) const;
    std::string identity() const;
    // What a player sees of the screen, to tell whether a tap changed it.
    std::string screenState() const;
    std::string describePath(const std::vector<std::string>& path) const;
    void finish();

    CrawlOptions options_;
    Step step_ = Step::Start;
    uint64_t quietSince_ = 0;      // first frame of the current quiet run
    uint64_t movedAt_ = 0;         // frame of the last move
    uint64_t waitedForStart_ = 0;  // settled passes with no dashboard to start in
    bool quiet_ = false;
    std::vector<std::string> plan_;      // keys still to tap to reach a screen
    size_t planIndex_ = 0;               // index into the start path, then the screen path
    std::deque<Screen> queue_;           // screens to expand, breadth-first
    Screen current_;                     // the screen being expanded
    std::vector<std::string> keys_;      // its tappables' keys, in order
    std::vector<std::string> sections_;  // their sections ("table/section"), empty for controls
    std::vector<Target> planned_;        // their kinds (a row's middle, picture or control)
    size_t next_ = 0;                    // the next of keys_ to tap
    std::string tappedKey_;
    std::string tappedSection_;  // empty unless the tap counts toward alike rows
    std::string stateBefore_;    // before a tap on a row (screenState), empty for other taps
    struct TappedRow {           // what the quiet-row rules read of it (CrawlRules.h)
        std::string text, cellKind, pageClass;
        bool holdsSwitch = false;
    } tappedRow_;
    int alertsAnswered_ = 0;  // after the last tap
    size_t stackDepthBefore_ = 0;
    bool modalBefore_ = false;
    std::set<std::string> seen_;                                   // identities reached
    std::set<std::string> skipped_;                                // keys logged as not tapped
    std::map<std::string, std::set<std::string>> sectionClasses_;  // classes a section reached
    std::map<std::string, int> alikeRun_;                          // alike rows in a row
    std::vector<std::string> reached_;                             // identities in the order first reached
    int findings_ = 0;
    std::mutex refusedMutex_;
    std::vector<std::string> refused_;  // requests the gate refused, guarded by refusedMutex_
    int taps_ = 0;
    int expanded_ = 0;
};

}  // namespace app
