#pragma once
// A node that puts UI views in the GL view's window while its scene runs and
// takes them away when the scene ends: the app's demo scenes build their
// screens through it. `Build` runs at the scene's start, only when the GL
// view has a window; what it hands to the host lives until the scene ends.
// While it runs, online pictures come from the sample folder
// (SamplePictures.h).
//
// Main thread only.
#include <functional>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScene.h"
#include "platform/core/Timer.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace app {

class UiHost : public CCNode {
public:
    using Build = std::function<void(UiHost& host, ui::Window* window)>;
    static core::Ref<UiHost> make(Build build);

    void onEnter() override;
    // Stops the timer, logs the reported fields, dismisses the alerts and
    // removes the other views shown, releases what it keeps, runs the
    // `atEnd` calls in order, then puts the server's pictures back.
    void onExit() override;

    // Keeps `view` until the scene ends (an alert is dismissed then, others removed).
    void shows(ui::View* view) { shown_.emplace_back(view); }
    // Keeps `object` (a controller) until the scene ends.
    void keeps(core::Object* object) { kept_.emplace_back(object); }
    // Logs the field's text when the scene ends ("ui-form: Name \"…\""): CI
    // types into the window and reads it back.
    void reportsTextOf(ui::TextField* field) { reported_.emplace_back(field); }
    // A repeating timer that stops with the scene.
    void repeat(double interval, core::Timer::Callback callback);
    // Runs `done` when the scene ends, after the views are gone.
    void atEnd(std::function<void()> done) { atEnd_.push_back(std::move(done)); }

protected:
    UiHost() = default;

private:
    Build build_;
    std::vector<core::Ref<ui::View>> shown_;
    std::vector<core::Ref<core::Object>> kept_;
    std::vector<core::Ref<ui::TextField>> reported_;
    std::vector<std::function<void()>> atEnd_;
    core::Ref<core::Timer> timer_;
};

// The test pattern with a host that shows what `build` makes over it.
core::Ref<CCScene> sceneWithUi(UiHost::Build build);
// The game's menu with a host that shows what `build` makes over it.
core::Ref<CCScene> menuSceneWithUi(UiHost::Build build);

}  // namespace app
