// Animations on a stepped clock: the model changes at once, the
// presentation follows the curve; replaced animations stop unfinished;
// fill modes; the frame timer stops when nothing moves.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using ui::ViewAnimation;

namespace {

// Hears block and layer animations stop.
class Stops : public core::Object, public ui::AnimationDelegate {
public:
    static Ref<Stops> make() { return Ref<Stops>(new Stops); }
    void didStop(const std::string& name, bool finished, void*) {
        log.push_back(name + (finished ? " finished" : " unfinished"));
    }
    void willStart(const std::string& name, void*) { log.push_back(name + " starts"); }
    void animationDidStart(ui::BasicAnimation* a) override { log.push_back(a->keyPathString() + " starts"); }
    void animationDidStop(ui::BasicAnimation* a, bool finished) override {
        log.push_back(a->keyPathString() + (finished ? " finished" : " unfinished"));
    }
    std::vector<std::string> log;
};

class UiAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        // A frame left armed by another test was scheduled on another clock.
        while (ui::FrameTimer::shared().isArmed()) ui::FrameTimer::shared().tick();
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setHidden(false);
        view = ui::View::viewWithFrame(makeRect(0, 0, 20, 20));  // centre (10, 10)
        window->addSubview(view);
        stops = Stops::make();
    }
    // Moves the clock on and makes the frame the compositor would.
    void step(double seconds) {
        clock.advance(seconds);
        ui::AnimationEngine::shared().advance(core::clockNow());
        ui::AnimationEngine::shared().runCompletions();
    }
    void moveInBlock(const char* name, gfx::Point to, double duration, bool fromCurrent = false) {
        ViewAnimation::beginAnimations(name, nullptr);
        ViewAnimation::setAnimationDuration(duration);
        ViewAnimation::setAnimationBeginsFromCurrentState(fromCurrent);
        ViewAnimation::setAnimationDelegate(stops);
        ViewAnimation::setAnimationWillStartSelector(CORE_SELECTOR(Stops, willStart));
        ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(Stops, didStop));
        view->setCenter(to);
        ViewAnimation::commitAnimations();
    }

    core::ManualClock clock{10.0};
    Ref<ui::Window> window;
    Ref<ui::View> view;
    Ref<Stops> stops;
};

}  // namespace

TEST(UiTiming, CurvesMapTimeToProgress) {
    struct Case {
        ui::Timing timing;
        float t;
        float expected;
    };
    const Case cases[] = {
        {ui::Timing::linear(), 0.3f, 0.3f},           {ui::Timing::easeInEaseOut(), 0.5f, 0.5f},
        {ui::Timing::easeInEaseOut(), 0.25f, 0.129f}, {ui::Timing::easeIn(), 0.5f, 0.315f},
        {ui::Timing::easeOut(), 0.5f, 0.685f},        {ui::Timing::easeIn(), 0.0f, 0.0f},
        {ui::Timing::easeOut(), 1.0f, 1.0f},          {ui::Timing::linear(), 2.0f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.timing.valueAt(c.t), c.expected, 2e-3) << c.t;
}

TEST_F(UiAnimation, TheModelChangesAtOnceAndThePresentationFollowsTheCurve) {
    moveInBlock("slide", {110, 10}, 1.0);
    EXPECT_EQ(view->center(), (gfx::Point{110, 10}));  // the model at once
    EXPECT_EQ(view->presentation().center, (gfx::Point{10, 10}));
    step(0.25);
    EXPECT_NEAR(view->presentation().center.x, 10 + 100 * ui::Timing::easeInEaseOut().valueAt(0.25f), 1e-3);
    EXPECT_LT(view->presentation().center.x, 35);  // eased: slower than linear at first
    step(0.25);
    EXPECT_NEAR(view->presentation().center.x, 60, 1e-3);  // the curve's midpoint
    EXPECT_EQ(stops->log, (std::vector<std::string>{"slide starts"}));
    step(0.5);
    EXPECT_EQ(view->presentation().center, view->center());
    EXPECT_EQ(stops->log, (std::vector<std::string>{"slide starts", "slide finished"}));
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(UiAnimation, AReplacedAnimationStopsUnfinished) {
    moveInBlock("first", {110, 10}, 1.0);
    step(0.5);
    moveInBlock("second", {10, 110}, 1.0);  // the same property again
    step(0.0);
    EXPECT_EQ(stops->log, (std::vector<std::string>{"first starts", "second starts", "first unfinished"}));
    step(1.0);
    EXPECT_EQ(stops->log.back(), "second finished");
}

TEST_F(UiAnimation, BeginningFromTheCurrentStateStartsWhereTheViewShows) {
    struct Case {
        bool fromCurrent;
        float startX;  // what shows just after the second block commits
    };
    // A linear-looking check at the midpoint of the first slide (10 → 110): 60.
    for (const Case c : {Case{true, 60}, Case{false, 110}}) {
        SCOPED_TRACE(c.fromCurrent);
        view->setCenter({10, 10});
        moveInBlock("first", {110, 10}, 1.0);
        step(0.5);
        moveInBlock("second", {210, 10}, 1.0, c.fromCurrent);
        EXPECT_NEAR(view->presentation().center.x, c.startX, 1e-3);
        step(1.0);
    }
}

TEST_F(UiAnimation, BlocksCoverEveryAnimatablePropertyAndCanBeSwitchedOff) {
    ViewAnimation::beginAnimations("all", nullptr);
    ViewAnimation::setAnimationCurve(ui::AnimationCurve::Linear);
    ViewAnimation::setAnimationDuration(1.0);
    view->setAlpha(0);
    view->setBackgroundColor(ui::Color::whiteColor());
    view->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2));
    view->setBounds(makeRect(0, 0, 40, 40));
    // Made inside a block, a view takes its first frame at once.
    Ref<ui::View> made = ui::View::viewWithFrame(makeRect(5, 5, 50, 50));
    ViewAnimation::commitAnimations();
    EXPECT_FALSE(made->layer()->hasAnimations());
    step(0.5);
    const ui::Presentation p = view->presentation();
    EXPECT_NEAR(p.alpha, 0.5f, 1e-4);
    EXPECT_NEAR(p.backgroundColor->rgba().a, 0.5f, 1e-4);  // from clear
    EXPECT_NEAR(p.bounds.size.width, 30, 1e-3);
    // Turning interpolates the angle: 45°, not the average of the matrices.
    EXPECT_NEAR(p.transform.a, std::cos(std::numbers::pi_v<float> / 4), 1e-4);
    EXPECT_NEAR(p.transform.b, std::sin(std::numbers::pi_v<float> / 4), 1e-4);
    step(0.5);

    ViewAnimation::setAnimationsEnabled(false);
    ViewAnimation::beginAnimations("off", nullptr);
    view->setAlpha(1);
    ViewAnimation::commitAnimations();
    ViewAnimation::setAnimationsEnabled(true);
    EXPECT_FALSE(view->layer()->hasAnimations());
    EXPECT_EQ(view->presentation().alpha, 1);
}

TEST_F(UiAnimation, LayerAnimationsHonourBeginTimeAndFillMode) {
    core::testing::expectLog("no animatable property \"no.such.path\"");
    // A banner drops in after 0.25 s over 0.5 s, from y = -20 to y = 20.
    struct Case {
        ui::FillMode fill;
        bool removedOnCompletion;
        float before, after;  // y shown before the begin time and after the end
        bool keptAfter;
    };
    const Case cases[] = {
        {ui::FillMode::Removed, true, 10, 10, false},
        {ui::FillMode::Backwards, true, -20, 10, false},
        {ui::FillMode::Forwards, false, 10, 20, true},
        {ui::FillMode::Both, false, -20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fill));
        view->layer()->removeAllAnimations();
        Ref<ui::BasicAnimation> drop = ui::BasicAnimation::animationWithKeyPath("position.y");
        drop->setFromValue(-20.0f);
        drop->setToValue(20.0f);
        drop->setDuration(0.5);
        drop->setBeginTime(core::clockNow() + 0.25);
        drop->setFillMode(c.fill);
        drop->setRemovedOnCompletion(c.removedOnCompletion);
        drop->setDelegate(stops.get());
        view->layer()->addAnimation(drop, "drop");
        step(0.1);
        EXPECT_NEAR(view->presentation().center.y, c.before, 1e-4);
        step(0.4);  // 0.25 s into the drop, linear-ish default pacing
        EXPECT_GT(view->presentation().center.y, -20);
        EXPECT_LT(view->presentation().center.y, 20);
        step(0.5);
        EXPECT_NEAR(view->presentation().center.y, c.after, 1e-4);
        EXPECT_EQ(view->layer()->animationForKey("drop") != nullptr, c.keptAfter);
        EXPECT_EQ(view->center().y, 10);  // never the model
        EXPECT_EQ(stops->log.back(), "position.y finished");
    }
    EXPECT_EQ(ui::BasicAnimation::animationWithKeyPath("no.such.path"), nullptr);
}

TEST_F(UiAnimation, TheFrameTimerRunsOnlyWhileSomethingMoves) {
    core::RunLoop* loop = core::RunLoop::current();
    // Adding the view asked for one frame; after it, nothing is left to do.
    EXPECT_TRUE(ui::FrameTimer::shared().isArmed());
    clock.advance(ui::FrameTimer::kInterval);
    loop->runOnce(false);
    EXPECT_FALSE(ui::FrameTimer::shared().isArmed());
    moveInBlock("slide", {110, 10}, 0.1);
    EXPECT_TRUE(ui::FrameTimer::shared().isArmed());
    int frames = 0;
    while (ui::FrameTimer::shared().isArmed() && frames < 100) {
        clock.advance(ui::FrameTimer::kInterval);
        loop->runOnce(false);
        ++frames;
    }
    EXPECT_FALSE(ui::FrameTimer::shared().isArmed());  // idle: no timer
    EXPECT_GE(frames, 6);                              // 0.1 s at 60 frames a second
    EXPECT_LE(frames, 8);
    EXPECT_EQ(stops->log.back(), "slide finished");  // completions ran in the timer's frames
}

namespace {

// A banner as the online client shows one: it slides in over 0.25 s (fill
// removed), stays 2 s, slides out over 0.5 s (kept, fill forwards) and then
// takes its animation off and leaves the window.
class Banner : public core::Object, public ui::AnimationDelegate {
public:
    static Ref<Banner> make(ui::View* parent) {
        Ref<Banner> b(new Banner);
        b->view = ui::View::viewWithFrame(makeRect(0, 0, 320, 40));  // centre y 20
        parent->addSubview(b->view);
        return b;
    }
    void present() {
        presenting = true;
        slide(kOffScreen, view->layer()->position().y, 0.25, true, ui::FillMode::Removed);
    }
    void dismiss(core::Object*) {
        slide(view->layer()->position().y, kOffScreen, 0.5, false, ui::FillMode::Forwards);
    }
    void animationDidStop(ui::BasicAnimation* animation, bool) override {
        if (presenting) {
            presenting = false;
            timer = core::Timer::scheduledTimer(2.0, this, CORE_SELECTOR(Banner, dismiss), false);
            return;
        }
        view->layer()->removeAnimationForKey(animation->keyPathString());
        view->removeFromSuperview();
    }

    static constexpr float kOffScreen = -25;
    Ref<ui::View> view;
    Ref<core::Timer> timer;
    bool presenting = false;

private:
    void slide(float from, float to, double duration, bool removed, ui::FillMode fill) {
        Ref<ui::BasicAnimation> a = ui::BasicAnimation::animationWithKeyPath("position.y");
        a->setFromValue(from);
        a->setToValue(to);
        a->setDuration(duration);
        a->setTimingFunction(ui::Timing::easeOut());
        a->setRemovedOnCompletion(removed);
        a->setFillMode(fill);
        a->setDelegate(this);
        view->layer()->addAnimation(a, "position.y");
    }
};

}  // namespace

TEST_F(UiAnimation, ABannerSlidesInStaysAndSlidesOutWithoutFlashingBack) {
    Ref<Banner> banner = Banner::make(window);
    core::RunLoop* loop = core::RunLoop::current();
    // The frames are made here, as the compositor makes them: advance, look, completions.
    ui::FrameTimer::shared().setFrameHandler([] {});
    auto frameAt = [&](double t) {  // the clock to 10 + t, then one frame
        clock.set(10.0 + t);
        loop->runOnce(false);  // timers: the dismissal's
        ui::AnimationEngine::shared().advance(core::clockNow());
        const float shown = banner->view->presentation().center.y;
        ui::AnimationEngine::shared().runCompletions();
        return shown;
    };
    banner->present();
    EXPECT_FLOAT_EQ(banner->view->presentation().center.y, Banner::kOffScreen);
    const float early = frameAt(0.1);
    EXPECT_GT(early, Banner::kOffScreen);
    EXPECT_LT(early, 20);
    EXPECT_FLOAT_EQ(frameAt(0.25), 20);  // in place; the slide-in is taken off
    EXPECT_FALSE(banner->view->layer()->hasAnimations());
    EXPECT_FLOAT_EQ(frameAt(2.2), 20);   // still shown
    EXPECT_FLOAT_EQ(frameAt(2.25), 20);  // the dismissal starts now
    const float leaving = frameAt(2.5);
    EXPECT_LT(leaving, 20);
    EXPECT_GT(leaving, Banner::kOffScreen);
    // The frame at the end still shows it off screen (fill forwards), then
    // the delegate takes it away: it never flashes back to its place.
    EXPECT_FLOAT_EQ(frameAt(2.75), Banner::kOffScreen);
    EXPECT_EQ(banner->view->superview(), nullptr);
    EXPECT_FALSE(banner->view->layer()->hasAnimations());
    EXPECT_EQ(banner->view->center().y, 20);  // the model never moved
    ui::FrameTimer::shared().setFrameHandler(nullptr);
}
