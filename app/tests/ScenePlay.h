#pragma once
// Playing a registered scene as the scenes' binary plays it
// (varnotrek-scenes --seed 1 --frames 60, app/Launch.cpp), for the scene
// suites: on a UiStage (the UI composed over the engine's frame) at the
// scene's screen size, with the build's bundle, a fresh home (XDG folders,
// user defaults, documents), the seed and a replay clock, the on-screen
// keyboard as CI shows it, started by the game's own start-up with the
// stage as its host (game::VarnotrekAppDelegate: the random numbers seeded,
// the score file prepared, the director set up, the scene, then the game's
// online client, which installs the dashboard and registers its pages), and
// the screen log checked after every frame.
//
// The scene suites play each scene in a test of its own, the scene's name
// its parameter (registeredScenes, sceneTestName), so a run of every scene
// spreads over many tests a runner sets side by side.
//
// Main thread; a test that plays scenes runs apart from the suite's other
// tests (VT_PLAY_APART: pictures cached by their stand-ins would show
// instead of the bundle's) with a sound stand-in of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SceneRegistry.h"
#include "engine/testing/UiStage.h"

namespace scenechecks {

// Every scene the app registers (app::registerAppScenes), made once and
// kept for the process.
const app::SceneRegistry& appScenes();
// Their names in the registry's order: the scene suites' parameters.
std::vector<std::string> registeredScenes();
// A scene's name as a test's name (test names take no hyphen: each is an
// underscore).
std::string sceneTestName(const ::testing::TestParamInfo<std::string>& scene);

// True when the running test was re-run in a child process, because the
// process runs tests of other suites too; a process that runs only tests of
// the running test's suite (one scene after another, as a runner's share
// of the suite) plays them in place.
bool reranApart();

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

#define VT_PLAY_APART()                          \
    do {                                         \
        if (::scenechecks::reranApart()) return; \
    } while (0)
