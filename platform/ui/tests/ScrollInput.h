#pragma once
// A shown window, a manual clock and finger input through the application,
// for the scroll and table view tests: moves are 1/60 s apart on the clock,
// so drags have a speed, and step() turns the run loop as frames would.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace ui_scroll_test {

class ScrollInput : public ::testing::Test {
protected:
    ScrollInput() {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setHidden(false);
    }
    ~ScrollInput() override {
        app().touchInput().cancelAll(clock.now());
        app().setKeyWindow(nullptr);
    }
    static ui::Application& app() { return ui::Application::sharedApplication(); }

    void send(gl::PointerEvent::Phase phase, gfx::Point p) {
        app().handleInput(gl::PointerEvent{phase, 0, p.x, p.y, clock.now()});
    }
    void press(gfx::Point p) {
        clock.advance(1.0);  // apart from the last touch: never a double tap
        send(gl::PointerEvent::Phase::Began, p);
    }
    void move(gfx::Point p) {
        step(ui::FrameTimer::kInterval);
        send(gl::PointerEvent::Phase::Moved, p);
    }
    void release(gfx::Point p) { send(gl::PointerEvent::Phase::Ended, p); }
    // A press, moves in `steps` frames, a release at once (the finger still moving).
    void drag(gfx::Point from, gfx::Point to, int steps = 6) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        release(to);
    }
    // As drag, but the finger rests before lifting: no speed left.
    void slowDrag(gfx::Point from, gfx::Point to) {
        press(from);
        for (int i = 1; i <= 6; ++i)
            move({from.x + (to.x - from.x) * float(i) / 6, from.y + (to.y - from.y) * float(i) / 6});
        clock.advance(0.5);
        release(to);
    }
    void wheel(gfx::Point at, float dy) { app().handleInput(gl::WheelEvent{0, dy, at.x, at.y, clock.now()}); }
    // Frames of 1/60 s covering `seconds`, the run loop turning in each.
    void step(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += ui::FrameTimer::kInterval) {
            clock.advance(ui::FrameTimer::kInterval);
            core::RunLoop::current()->runOnce(false);
        }
    }

    core::ManualClock clock{50.0};
    core::Ref<ui::Window> window;
};

}  // namespace ui_scroll_test
