#pragma once
// The size of the game's window at a player's desktop. A player's launch
// (the game started with no scripted option, CommandLine.h) opens the window
// at the largest whole multiple of the game's screen that fits the desktop's
// work area less the window manager's frame (never below 1×: on a desktop
// smaller than the game the window is the game's size), unless the player
// resized the window in an earlier launch: that size is kept in the settings
// (core::UserDefaults) and opens again while it fits the work area and is
// no smaller than half the game's screen; a stored size that does not is
// left for the computed one. Scripted launches, tests and scenes keep the
// scene's own screen size: nothing here runs for them.
//
// The choice is plain arithmetic on sizes in points (chooseWindowSize, for
// tests); Launch.cpp asks the display for the work area and the frame.
// Threads: any for the choice; the settings as core::UserDefaults allows.
#include <optional>

#include "platform/core/UserDefaults.h"

namespace app {

struct WindowExtent {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowExtent&, const WindowExtent&) = default;
};

// Where the player's chosen size is kept (whole points).
inline constexpr const char* kWindowWidthKey = "VarnotrekWindowWidth";
inline constexpr const char* kWindowHeightKey = "VarnotrekWindowHeight";

// The largest whole multiple of `game` (at least 1×) that fits `room`.
WindowExtent largestWholeMultiple(WindowExtent game, WindowExtent room);

// The window's inside for a player's launch: `workArea` is the desktop's
// (nullopt when the display cannot say: the game's size), `frame` what the
// window manager's title bar and borders add (0 × 0 when unknown); `stored`
// the size the player left the window at, kept when it fits the work area
// less the frame and is at least half the game's size each way.
WindowExtent chooseWindowSize(WindowExtent game, std::optional<WindowExtent> workArea, WindowExtent frame,
                              std::optional<WindowExtent> stored);

// The size the settings hold (nullopt when they hold none, or not two
// numbers above zero) and its keeping (not written to disk: the caller
// synchronises).
std::optional<WindowExtent> storedWindowSize(const core::UserDefaults& settings);
void storeWindowSize(core::UserDefaults& settings, WindowExtent size);

}  // namespace app
