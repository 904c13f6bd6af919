/*
 * Ties UI views to the life of a scene node. On entry it switches to the sample pictures and calls
 * the build function, which hands its views, objects, reported fields, timer and end calls to the
 * host. On exit these are undone in a fixed order, from the fields' last log lines to the
 * pictures. Two helpers put such a host over the test pattern or the menu.
 */
#include "app/UiHost.h"

#include <utility>

#include "app/SamplePictures.h"
#include "app/TestPattern.h"
#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "game/Menu.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"

namespace app {

core::Ref<CCScene> sceneWithUi(UiHost::Build build) {
    core::Ref<CCScene> scene = makeTestPatternScene();
    scene->addChild(UiHost::make(std::move(build)).get());
    return scene;
}

core::Ref<CCScene> menuSceneWithUi(UiHost::Build build) {
    core::Ref<CCScene> scene = game::Menu::scene();
    scene->addChild(UiHost::make(std::move(build)).get());
    return scene;
}

core::Ref<UiHost> UiHost::make(Build build) {
    core::Ref<UiHost> host = core::makeInitialised(new UiHost, [&](UiHost& made) { return made.init(); });
    if (!host) return nullptr;
    host->build_ = std::move(build);
    return host;
}

void UiHost::onEnter() {
    CCNode::onEnter();
    // Set before the build function runs, so the pages it makes already find the sample source.
    pictures_ = samplePictures();
    EAGLView* view = CCDirector::sharedDirector()->openGLView();
    if (ui::Window* window = view ? view->window() : nullptr) build_(*this, window);
    if (!reported_.empty()) core::log("ui-form: ready for typing");
}

namespace {

void logText(const ui::TextField& field) {
    if (!field.isSecureTextEntry()) core::log("ui-form: Name \"%s\"", field.text().c_str());
}

}  // namespace

void UiHost::reportsTextOf(ui::TextField* field) {
    reported_.emplace_back(field);
    field->addTarget(this, CORE_SELECTOR(UiHost, reportedFieldBegan), ui::ControlEvent::EditingDidBegin);
    field->addTarget(this, CORE_SELECTOR(UiHost, reportedFieldChanged), ui::ControlEvent::EditingChanged);
}

void UiHost::reportedFieldBegan(core::Object*) {
    core::log("ui-form: Name focused");
}

void UiHost::reportedFieldChanged(core::Object* sender) {
    if (auto* field = dynamic_cast<ui::TextField*>(sender)) logText(*field);
}

void UiHost::onExit() {
    for (auto& field : reported_) {
        // Detached and logged while the field is still held, before its view leaves the window.
        field->removeTarget(this, "", ui::ControlEvent::EditingDidBegin | ui::ControlEvent::EditingChanged);
        logText(*field);
    }
    reported_.clear();
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    for (auto& v : shown_) {
        if (auto* alert = dynamic_cast<ui::AlertView*>(v.get()))
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        else
            v->removeFromSuperview();
    }
    shown_.clear();
    kept_.clear();
    // Moved to a local first, so an end call that itself calls atEnd() cannot change the list
    // being walked.
    std::vector<std::function<void()>> done = std::move(atEnd_);
    atEnd_.clear();
    for (auto& f : done) f();
    pictures_ = nullptr;  // the server's pictures again
    CCNode::onExit();
}

void UiHost::repeat(double interval, core::Timer::Callback callback) {
    // There is room for one timer per host, the one that onExit() invalidates.
    timer_ = core::Timer::scheduledTimer(interval, std::move(callback), true);
}

}  // namespace app
