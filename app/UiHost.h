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
#include <memory>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScene.h"
#include "online/dashboard/pictures/OFPictureSource.h"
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
    // Logs what happens to the field, so that CI, typing into the window,
    // waits for each answer before its next step: "ui-form: ready for
    // typing" once the scene is shown, "ui-form: Name focused" when it
    // begins editing, and its text ("ui-form: Name \"…\"", not for secure
    // entry) after every change and when the scene ends.
    void reportsTextOf(ui::TextField* field);
    // A repeating timer that stops with the scene.
    void repeat(double interval, core::Timer::Callback callback);
    // Runs `done` when the scene ends, after the views are gone.
    void atEnd(std::function<void()> done) { atEnd_.push_back(std::move(done)); }

protected:
    UiHost() = default;

private:
    void reportedFieldBegan(core::Object* sender);
    void reportedFieldChanged(core::Object* sender);

    Build build_;
    std::vector<core::Ref<ui::View>> shown_;
    std::vector<core::Ref<core::Object>> kept_;
    std::vector<core::Ref<ui::TextField>> reported_;
    std::vector<std::function<void()>> atEnd_;
    std::unique_ptr<OFPictureSource> pictures_;  // the sample pictures while the scene runs
    core::Ref<core::Timer> timer_;
};

// The test pattern with a host that shows what `build` makes over it.
core::Ref<CCScene> sceneWithUi(UiHost::Build build);
// The game's menu with a host that shows what `build` makes over it.
core::Ref<CCScene> menuSceneWithUi(UiHost::Build build);

}  // namespace app
