#pragma once
// The game's command line:
//
//   varnotrek [--headless] [--frames N] [--scene NAME] [--seed N]
//             [--tap X,Y@FRAME]... [--tap-text TEXT@FRAME]...
//             [--wheel X,Y,STEPS@FRAME]...
//             [--screenshot FILE.png[@FRAME]]...
//             [--autopilot [--until-km K]] [--crash-at-km K]
//             [--crawl START [--crawl-depth N] [--crawl-alike N]
//              [--crawl-skip TEXT]...]
//   varnotrek --list-scenes
//
// Without arguments the game plays as a player starts it: its window fits
// the desktop (WindowSize.h). Frames are counted as presented, from 1. A tap is a press and a release at
// X,Y (screen points, origin top left, as the window's pointer events) handed
// to the view after frame FRAME was presented; --tap-text taps the middle of
// the visible view showing TEXT (its text or accessibility label) at that
// frame instead (TapTarget.h); --wheel turns the wheel STEPS steps over
// X,Y (negative scrolls a list down, as a player scrolls to rows below the
// screen) in the order of the taps; a screenshot with @FRAME is
// written after that frame (later while a page still loads, FrameScript.h),
// one without it after the last. --seed N seeds
// every random draw of the game with N and steps the clock 1/60 s per frame.
// --autopilot steers the run (RunDriver.h) and, headless, plays with no frame
// limit until the distance passes --until-km (default 51); --crash-at-km K
// (for checks) crashes the car once the distance reaches K. Either starts
// with the gameplay scene unless --scene names another. --crawl walks the
// dashboard once it shows (Crawler.h): START is the tab's name, then the
// texts to tap from its root to the crawl's first screen, joined by " > "
// ("Varnotrek > Fan Club"); the crawl ends the run, with no frame limit.
// The crawl is the tests' (app/tests/crawl.sh): --help does not offer it to
// players, and it refuses any server but the local test server
// (CrawlRules.h).
//
// The game's own registry holds only its screens: its help, its scene list
// and an unknown scene's error end with a line saying that the demos and the
// dashboard's screens are scenes of varnotrek-scenes (a registry with the
// dashboard's scenes says nothing of it).
//
// readCommandLine turns the arguments into what main does: play with the
// options, or stop at once (help, the scene list, a bad command line) with an
// exit status. It prints nothing itself: what goes to standard output and
// standard error is in the result, so tests read it. Threads: any.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneRegistry.h"

namespace app {

// Headless, the game stops after this many frames unless --frames says otherwise.
inline constexpr uint64_t kHeadlessFrames = 120;
// The autopilot stops once the distance passes this many kilometres.
inline constexpr int32_t kDefaultUntilKm = 51;
// The scene --autopilot and --crash-at-km start with.
inline constexpr const char* kRunScene = "run";

struct Tap {
    float x = 0;
    float y = 0;
    uint64_t frame = 1;  // after this presented frame (from 1)
    std::string text;    // non-empty: tap the view showing this text instead of x, y
    float wheel = 0;     // non-zero: turn the wheel this many steps over x, y instead
    friend bool operator==(const Tap&, const Tap&) = default;
};

struct Screenshot {
    std::string file;
    uint64_t frame = 0;  // after this presented frame; 0: the last
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

struct CrawlOptions {
    std::vector<std::string> start;  // the tab's name, then texts to tap
    int depth = 2;                   // screens at this depth are not expanded
    int alikeRows = 3;               // alike rows of a section before the rest is left
    std::vector<std::string> skip;   // texts never tapped
    friend bool operator==(const CrawlOptions&, const CrawlOptions&) = default;
};

struct PlayOptions {
    bool headless = false;
    uint64_t frames = 0;                  // 0: the default for the display
    std::vector<Screenshot> screenshots;  // in the order given
    std::vector<Tap> taps;                // by point or text, in the order given
    std::optional<unsigned> seed;         // a fixed seed and a stepped clock
    const SceneEntry* scene = nullptr;    // in the registry given; never null when playing
    bool autopilot = false;
    int32_t untilKm = kDefaultUntilKm;  // with the autopilot
    std::optional<int32_t> crashAtKm;   // for checks of the game over
    std::optional<CrawlOptions> crawl;  // --crawl
    // No argument at all: a player's launch, whose window fits the desktop
    // and keeps the size the player gives it (WindowSize.h). Any argument
    // makes a scripted launch, whose window is the scene's screen size.
    bool playersLaunch = false;
};

struct CommandLine {
    enum class Action { Play, Exit };
    Action action = Action::Exit;
    // For Exit: 0 after --help or --list-scenes, 2 for a bad command line
    // (an unknown argument or scene, a missing or bad value).
    int exitStatus = 0;
    std::string out;      // for standard output
    std::string err;      // for standard error
    PlayOptions options;  // for Play
};

// `args` without the program's name; `program` is the name the usage and
// the errors give (the game's or the scenes' executable). `defaultScene` is
// played when no --scene is given; it must be in `scenes`.
CommandLine readCommandLine(const std::vector<std::string>& args, const SceneRegistry& scenes,
                            std::string_view defaultScene, std::string_view program = "varnotrek");

}  // namespace app
