#pragma once
// Playing a registered scene as the scenes' binary plays it
// (varnotrek-scenes --seed 1 --frames 60, app/Launch.cpp), for the scene
// suites: on a UiStage (the UI composed over the engine's frame) at the
// scene's screen size, with the build's bundle, a fresh home (XDG folders,
// user defaults, documents), the score file prepared, the seed's random
// numbers and a replay clock, the on-screen keyboard as CI shows it, the
// game's online client started after the scene as the launch starts it (it
// installs the dashboard and registers its pages), and the screen log
// checked after every frame.
//
// Main thread; a test that plays scenes runs alone (VT_RUN_ALONE) with a
// sound stand-in of its own.
#include <functional>
#include <string>
#include <vector>

#include "app/SceneRegistry.h"
#include "engine/testing/UiStage.h"

namespace scenechecks {

// As many frames as scripts/ci/scenes.sh plays (slides and fades settled).
constexpr int kSceneFrames = 60;

// What a scene's play left besides what the look took.
struct ScenePlay {
    bool made = false;                   // the scene's maker gave a scene
    std::vector<std::string> screenLog;  // the screen log's lines, without "Varnotrek: "
    std::vector<std::string> logged;     // the scene's and the client's lines, the screen log's aside
};

// Plays `entry` for kSceneFrames frames, then calls `look` with the stage
// still up: the scene's views in the visible windows, the driver's image the
// composed frame. `look` is not called when the scene was not made.
ScenePlay playAsTheBinary(const app::SceneEntry& entry,
                          const std::function<void(enginetest::UiStage&)>& look);

}  // namespace scenechecks
