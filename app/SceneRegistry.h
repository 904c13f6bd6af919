#pragma once
// The scenes the app can start with, by name: each has a one-line
// description and a function that builds it. The module that owns a screen
// registers it in its own registration function (TestPattern.h has one),
// called from registerAppScenes (AppScenes.h): adding a scene is one line in
// that module.
//
//   app::SceneRegistry scenes;
//   scenes.add("test-pattern", "colour bars and a turning square", makeTestPatternScene);
//   if (const app::SceneEntry* e = scenes.find(name)) director->runWithScene(e->make());
//
// Groups: startGroup(heading) puts the scenes added after it under that
// heading; the listing shows the groups in the order they were first
// started (a group started again gathers more scenes), each headed.
//
// A scene plays on the phone's 320 × 480 screen unless it names another
// size (a large screen's 768 × 1024 for its popovers): the app sets the
// main screen to it before the window and the director are made.
//
// Ownership: the registry owns its entries; find() answers pointers into it,
// valid until the next add(). Threads: main thread (the command line and
// start-up).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/nodes/CCScene.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace app {

// Builds the scene; called once the director has its view.
using SceneMaker = std::function<core::Ref<CCScene>()>;

inline constexpr gfx::Size kPhoneScreen{320, 480};
inline constexpr gfx::Size kLargeScreen{768, 1024};

struct SceneEntry {
    std::string name;
    std::string description;
    SceneMaker make;
    std::string group;                // its heading; "" before any group was started
    gfx::Size screen = kPhoneScreen;  // points
};

// The app's groups, in the order --list-scenes shows them.
inline constexpr const char* kGameScreensGroup = "The game's screens";
inline constexpr const char* kDemosGroup = "Demos of the engine and the UI toolkit";
inline constexpr const char* kDashboardGroup = "The online dashboard's screens";

class SceneRegistry {
public:
    // Adds a scene. Throws core::Exception("SceneRegistry", reason) for an
    // empty name, a name with a space or a control character, a name taken
    // already, an empty or multi-line description, no maker, or a screen
    // without area.
    void add(std::string name, std::string description, SceneMaker make, gfx::Size screen = kPhoneScreen);
    // The scenes added from now on go under `heading` (one line of text).
    void startGroup(std::string heading) { group_ = std::move(heading); }
    // The scene of that name; null when there is none.
    const SceneEntry* find(std::string_view name) const;
    // In the order they were added.
    const std::vector<SceneEntry>& entries() const { return entries_; }
    // The names, comma-separated, in order ("a, b").
    std::string names() const;
    // The groups in turn, a blank line between two: the heading line (a
    // blank, the heading, a colon: " The game's screens:"), then one line
    // per scene: the name, two spaces, the description. Only the scenes'
    // lines start with a name, so `cut -d' ' -f1` of the listing gives the
    // names and empty fields.
    std::string listing() const;

private:
    std::vector<SceneEntry> entries_;
    std::string group_;
};

}  // namespace app
