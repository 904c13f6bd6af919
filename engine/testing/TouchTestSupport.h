#pragma once
// Shared by the touch and menu suites: a stand-in director (a 320 × 480
// window, view points to GL by flipping y), a GL view whose touches go to the
// shared dispatcher and that is fed pointer events as the window feeds them,
// and a delegate that logs what it is sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/DirectorInterface.h"
#include "engine/support/EAGLView.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Ref.h"
#include "platform/gl/Display.h"

namespace touchtest {

// Installed for its lifetime as the nodes' director.
class FakeDirector final : public engine::DirectorInterface {
public:
    explicit FakeDirector(gfx::Size size = {320, 480}) : size_(size) {
        current_ = this;
        previous_ =
            engine::DirectorInterface::setProvider([]() -> engine::DirectorInterface* { return current_; });
    }
    ~FakeDirector() {
        engine::DirectorInterface::setProvider(previous_);
        current_ = nullptr;
    }
    FakeDirector(const FakeDirector&) = delete;
    FakeDirector& operator=(const FakeDirector&) = delete;

    gfx::Size winSize() override { return size_; }
    gfx::Point convertToGL(gfx::Point p) override { return {p.x, size_.height - p.y}; }
    gfx::Point convertToUI(gfx::Point p) override { return {p.x, size_.height - p.y}; }

private:
    gfx::Size size_;
    Provider previous_ = nullptr;
    static inline FakeDirector* current_ = nullptr;
};

// A GL view of the window's size whose touch delegate is the shared
// dispatcher. Points are view points (origin top left), as the window gives
// them. The dispatcher is emptied and switched on again on the way out.
class TouchScreen {
public:
    explicit TouchScreen(gfx::Size size = {320, 480}) {
        view_ = EAGLView::viewWithFrame(gfx::makeRect(0, 0, size.width, size.height));
        if (!view_) throw core::Exception("GLUnavailable", "no GL view can be made");
        view_->setTouchDelegate(CCTouchDispatcher::sharedDispatcher());
    }
    ~TouchScreen() {
        // Live touches keep the view alive: finish them first.
        if (view_->liveTouchCount()) cancelAll();
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
    }
    TouchScreen(const TouchScreen&) = delete;
    TouchScreen& operator=(const TouchScreen&) = delete;

    EAGLView* view() const { return view_.get(); }

    void began(float x, float y, int64_t pointer = 0) { send(gl::PointerEvent::Phase::Began, x, y, pointer); }
    void moved(float x, float y, int64_t pointer = 0) { send(gl::PointerEvent::Phase::Moved, x, y, pointer); }
    void ended(float x, float y, int64_t pointer = 0) { send(gl::PointerEvent::Phase::Ended, x, y, pointer); }
    void cancelled(float x, float y, int64_t pointer = 0) {
        send(gl::PointerEvent::Phase::Cancelled, x, y, pointer);
    }
    // A press and a release at one point.
    void tap(float x, float y, int64_t pointer = 0) {
        began(x, y, pointer);
        ended(x, y, pointer);
    }
    void cancelAll() {
        for (int64_t pointer = 0; pointer < 16 && view_->liveTouchCount(); ++pointer)
            cancelled(0, 0, pointer);
    }
    // Advances the events' time stamps (seconds).
    void wait(double seconds) { time_ += seconds; }

private:
    void send(gl::PointerEvent::Phase phase, float x, float y, int64_t pointer) {
        gl::PointerEvent event;
        event.phase = phase;
        event.id = pointer;
        event.x = x;
        event.y = y;
        event.timestamp = time_ += 0.01;
        view_->handlePointerEvent(event);
    }

    core::Ref<EAGLView> view_;
    double time_ = 1.0;
};

// The names of a set's touches in the order of `all` (t0, t1...).
inline std::string touchNames(const ui::TouchSet& set, const std::vector<ui::Touch*>& all) {
    std::string names;
    for (const auto& t : set) {
        size_t i = 0;
        while (i < all.size() && all[i] != t.get()) ++i;
        names += (names.empty() ? "t" : ",t") + std::to_string(i);
    }
    return names;
}

// A touch delegate of both kinds that logs every call as "name:callback" into
// a shared log. Hooks run inside the callback, after it is logged.
class Probe : public core::Object, public CCTargetedTouchDelegate, public CCStandardTouchDelegate {
public:
    static core::Ref<Probe> make(std::string name, std::vector<std::string>* log) {
        core::Ref<Probe> probe(new Probe);
        probe->name_ = std::move(name);
        probe->log_ = log;
        return probe;
    }

    bool ccTouchBegan(ui::Touch* touch, ui::Event* event) override {
        record("began", touch);
        if (onBegan) onBegan(touch, event);
        return claims(touch);
    }
    void ccTouchMoved(ui::Touch* touch, ui::Event*) override { record("moved", touch); }
    void ccTouchEnded(ui::Touch* touch, ui::Event*) override {
        record("ended", touch);
        if (onEnded) onEnded(touch);
    }
    void ccTouchCancelled(ui::Touch* touch, ui::Event*) override { record("cancelled", touch); }
    void ccTouchesBegan(const ui::TouchSet& touches, ui::Event*) override {
        records("Began", touches);
        if (onTouchesBegan) onTouchesBegan(touches);
    }
    void ccTouchesMoved(const ui::TouchSet& touches, ui::Event*) override { records("Moved", touches); }
    void ccTouchesEnded(const ui::TouchSet& touches, ui::Event*) override { records("Ended", touches); }
    void ccTouchesCancelled(const ui::TouchSet& touches, ui::Event*) override {
        records("Cancelled", touches);
    }

    // Whether a began touch is claimed (by default: none is).
    std::function<bool(ui::Touch*)> claims = [](ui::Touch*) { return false; };
    std::function<void(ui::Touch*, ui::Event*)> onBegan;
    std::function<void(ui::Touch*)> onEnded;
    std::function<void(const ui::TouchSet&)> onTouchesBegan;
    // When set, touches are logged by their index here ("name:began(t1)").
    std::vector<ui::Touch*>* known = nullptr;
    // The sets the standard callbacks received, by size.
    std::vector<size_t> setSizes;

private:
    Probe() = default;
    void record(const char* what, ui::Touch* touch) {
        std::string entry = name_ + ":" + what;
        if (known) entry += "(" + touchNames(ui::TouchSet(touch), *known) + ")";
        log_->push_back(entry);
    }
    void records(const char* what, const ui::TouchSet& touches) {
        std::string entry = name_ + ":touches" + what;
        if (known) entry += "(" + touchNames(touches, *known) + ")";
        log_->push_back(entry);
        setSizes.push_back(touches.count());
    }

    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace touchtest
