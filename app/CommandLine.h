#pragma once
// The game's command line:
//
//   varnotrek [--headless] [--frames N] [--screenshot FILE.png] [--scene NAME]
//   varnotrek --list-scenes
//
// readCommandLine turns the arguments into what main does: play with the
// options, or stop at once (help, the scene list, a bad command line) with an
// exit status. It prints nothing itself: what goes to standard output and
// standard error is in the result, so tests read it. Threads: any.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneRegistry.h"

namespace app {

// Headless, the game stops after this many frames unless --frames says otherwise.
inline constexpr uint64_t kHeadlessFrames = 120;

struct PlayOptions {
    bool headless = false;
    uint64_t frames = 0;  // 0: the default for the display
    std::string screenshot;
    const SceneEntry* scene = nullptr;  // in the registry given; never null when playing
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

// `args` without the program's name. `defaultScene` is played when no
// --scene is given; it must be in `scenes`.
CommandLine readCommandLine(const std::vector<std::string>& args, const SceneRegistry& scenes,
                            std::string_view defaultScene);

}  // namespace app
