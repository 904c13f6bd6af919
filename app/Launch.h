#pragma once
// The app's start: starts the platform, opens a window (or plays headless),
// hands start-up to the game's delegate (the score file, the window, the
// director and its GL view, the first scene, the online client) and runs the
// main run loop. Two executables start here: the game (main.cpp, the game's
// own screens) and the scenes' binary (ScenesMain.cpp, every registered
// scene, AppScenes.h, with the sample records they show). The command line
// is read by CommandLine.h:
//
//   varnotrek [--headless] [--frames N] [--scene NAME] [--seed N]
//             [--tap X,Y@FRAME]... [--tap-text TEXT@FRAME]...
//             [--screenshot FILE.png[@FRAME]]... [--autopilot [--until-km K]] [--crash-at-km K]
//   varnotrek --list-scenes
//
// (the scenes' binary, varnotrek-scenes, takes the same words).
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), or when no
// window can be opened, it plays headless. A window is the scene's screen
// size, except at a player's launch (no arguments): that window fits the
// desktop's work area at a whole multiple of the screen, can be resized, and
// opens again at the size the player left it (WindowSize.h). Headless it stops after 120 frames
// unless --frames says otherwise; in a window it plays until the window is
// closed or N frames were presented. Taps and screenshots are played against
// the presented frames (FrameScript.h); taps by text that wait for their
// text move the frame limit later by as much, and one whose text never
// comes ends the run (exit 1). --seed N fixes every random seed of
// the game and installs a clock that steps 1/60 s per frame (to the next
// due timer), headless or in a window, so a run replays exactly. --scene
// starts with a registered scene instead of the menu. A run is
// steered by the arrow keys and, with --autopilot, by the autopilot; with
// --autopilot or --crash-at-km the run decides the end (RunDriver.h): no
// frame limit headless, exit 0 once it passed, 1 after a crash first.
// Otherwise a run ends where the game leads (the high-score screen, the
// menu) and the player plays on. The game's screens and alerts coming up
// are logged (ScreenLog.h), for scripts that play the window. The window's
// focus and minimising reach the director as the application's events
// (WindowLifecycle.h); ending posts termination. Exit status: 0, 1 on
// failure, 2 on a bad command line (an unknown scene too).
#include "app/SceneRegistry.h"

namespace app {

// The scene played when the command line names none.
inline constexpr const char* kDefaultScene = "menu";

// Runs the app with the command line `argv` (argc words) and the scenes of
// `scenes`; answers the exit status above.
int launch(int argc, char** argv, const SceneRegistry& scenes);

}  // namespace app
