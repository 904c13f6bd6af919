// The platform's touch path: the GL view turns the window's pointer events
// into touches of the view (phase, location, previous location, tap count,
// time stamp) and hands them to its touch delegate; and the accelerometer
// stand-in that feeds layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/testing/TouchTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/views/Accelerometer.h"
#include "platform/ui/views/Window.h"

using core::Ref;

namespace {

const char* phaseName(ui::TouchPhase p) {
    switch (p) {
        case ui::TouchPhase::Began:
            return "began";
        case ui::TouchPhase::Moved:
            return "moved";
        case ui::TouchPhase::Stationary:
            return "stationary";
        case ui::TouchPhase::Ended:
            return "ended";
        case ui::TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

// Keeps every touch it is handed and logs "callback:phase@x,y<-px,py#taps[all]".
class Recorder final : public EAGLTouchDelegate {
public:
    void touchesBegan(const ui::TouchSet& t, ui::Event* e) override { record("touchesBegan", t, e); }
    void touchesMoved(const ui::TouchSet& t, ui::Event* e) override { record("touchesMoved", t, e); }
    void touchesEnded(const ui::TouchSet& t, ui::Event* e) override { record("touchesEnded", t, e); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event* e) override { record("touchesCancelled", t, e); }

    std::vector<std::string> log;
    std::vector<Ref<ui::Touch>> touches;  // in the order first seen

private:
    void record(const char* what, const ui::TouchSet& set, ui::Event* event) {
        EXPECT_EQ(set.count(), 1u);
        ui::Touch* t = set.anyObject();
        if (std::find_if(touches.begin(), touches.end(), [t](auto& k) { return k.get() == t; }) ==
            touches.end())
            touches.emplace_back(t);
        gfx::Point p = t->locationInView(t->view()), q = t->previousLocationInView(t->view());
        log.push_back(core::format("%s:%s@%g,%g<-%g,%g#%d[%zu]", what, phaseName(t->phase()), p.x, p.y, q.x,
                                   q.y, t->tapCount(), event->allTouches().count()));
        EXPECT_EQ(event->timestamp(), t->timestamp());
        EXPECT_TRUE(event->allTouches().contains(t));
    }
};

using P = gl::PointerEvent::Phase;

// Hands the view the window's pointer events: {phase, pointer, x, y, time}.
void feed(EAGLView* view, std::initializer_list<gl::PointerEvent> events) {
    for (const gl::PointerEvent& e : events) view->handlePointerEvent(e);
}

using Log = std::vector<std::string>;

Ref<EAGLView> makeView(const gfx::Rect& frame) {
    Ref<EAGLView> view = EAGLView::viewWithFrame(frame);
    if (!view) throw core::Exception("GLUnavailable", "no GL view can be made");
    return view;
}

}  // namespace

// One pointer becomes one touch object for its whole life, located in the
// view's own coordinates (here a view placed at (20, 40) in its window).
TEST(TouchPath, PointerEventsBecomeTouchesOfTheView) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    Ref<EAGLView> view = makeView(gfx::makeRect(20, 40, 200, 300));
    window->addSubview(view);
    Recorder recorder;
    view->setTouchDelegate(&recorder);

    feed(view.get(), {{P::Began, 0, 30, 50, 1.0}, {P::Moved, 0, 35, 60, 1.1}, {P::Ended, 0, 36, 61, 1.2}});
    EXPECT_EQ(recorder.log,
              (Log{"touchesBegan:began@10,10<-10,10#1[1]", "touchesMoved:moved@15,20<-10,10#1[1]",
                   "touchesEnded:ended@16,21<-15,20#1[1]"}));
    ASSERT_EQ(recorder.touches.size(), 1u);
    EXPECT_EQ(recorder.touches[0]->view(), view.get());
    EXPECT_EQ(recorder.touches[0]->timestamp(), 1.2);
    EXPECT_EQ(view->liveTouchCount(), 0u);

    // Events of pointers never pressed are dropped, and without a delegate
    // touches go nowhere.
    recorder.log.clear();
    feed(view.get(), {{P::Moved, 5, 1, 1, 2.0}, {P::Ended, 5, 1, 1, 2.0}});
    view->setTouchDelegate(nullptr);
    feed(view.get(), {{P::Began, 0, 1, 1, 3.0}, {P::Cancelled, 0, 1, 1, 3.0}});
    EXPECT_TRUE(recorder.log.empty());
}

// Without multi-touch a second finger is refused for its whole life; with it
// each finger is its own touch and the event holds every live touch.
TEST(TouchPath, MultiTouchOnlyWhenTheViewAllowsIt) {
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        Ref<EAGLView> view = makeView(gfx::makeRect(0, 0, 320, 480));
        view->setMultipleTouchEnabled(multi);
        Recorder recorder;
        view->setTouchDelegate(&recorder);
        feed(view.get(), {{P::Began, 1, 10, 10, 1.0},
                          {P::Began, 2, 100, 100, 1.1},
                          {P::Moved, 2, 110, 110, 1.2},
                          {P::Ended, 1, 10, 10, 1.3},
                          {P::Ended, 2, 110, 110, 1.4}});
        if (multi) {
            EXPECT_EQ(recorder.log,
                      (Log{"touchesBegan:began@10,10<-10,10#1[1]", "touchesBegan:began@100,100<-100,100#1[2]",
                           "touchesMoved:moved@110,110<-100,100#1[2]", "touchesEnded:ended@10,10<-10,10#1[2]",
                           "touchesEnded:ended@110,110<-110,110#1[1]"}));
            EXPECT_EQ(recorder.touches.size(), 2u);
        } else {
            EXPECT_EQ(recorder.log,
                      (Log{"touchesBegan:began@10,10<-10,10#1[1]", "touchesEnded:ended@10,10<-10,10#1[1]"}));
        }
        EXPECT_EQ(view->liveTouchCount(), 0u);
    }
}

// A press soon after a release near the same place counts one more tap.
TEST(TouchPath, TapCount) {
    struct Case {
        const char* name;
        double gap;  // seconds from the previous release
        float dx;    // points from where it ended
        int expected;
    };
    const Case cases[] = {
        {"quick and near", 0.2, 3, 2},
        {"too late", 0.5, 0, 1},
        {"too far", 0.1, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<EAGLView> view = makeView(gfx::makeRect(0, 0, 320, 480));
        Recorder recorder;
        view->setTouchDelegate(&recorder);
        feed(view.get(), {{P::Began, 0, 50, 50, 1.0},
                          {P::Ended, 0, 50, 50, 1.05},
                          {P::Began, 0, 50 + c.dx, 50, 1.05 + c.gap},
                          {P::Ended, 0, 50 + c.dx, 50, 1.1 + c.gap}});
        ASSERT_EQ(recorder.touches.size(), 2u);
        EXPECT_EQ(recorder.touches[1]->tapCount(), c.expected);
    }
}

// A view that takes no user interaction (or is hidden) gets no touches; a
// press of a pointer whose release was lost cancels the old touch first.
TEST(TouchPath, RefusedPressesAndLostReleases) {
    Ref<EAGLView> view = makeView(gfx::makeRect(0, 0, 320, 480));
    Recorder recorder;
    view->setTouchDelegate(&recorder);
    view->setUserInteractionEnabled(false);
    feed(view.get(), {{P::Began, 0, 1, 1, 1.0}, {P::Ended, 0, 1, 1, 1.1}});
    view->setUserInteractionEnabled(true);
    view->setHidden(true);
    feed(view.get(), {{P::Began, 0, 1, 1, 1.2}, {P::Ended, 0, 1, 1, 1.3}});
    EXPECT_TRUE(recorder.log.empty());

    view->setHidden(false);
    feed(view.get(), {{P::Began, 0, 5, 5, 2.0}, {P::Began, 0, 9, 9, 2.1}, {P::Ended, 0, 9, 9, 2.2}});
    EXPECT_EQ(recorder.log,
              (Log{"touchesBegan:began@5,5<-5,5#1[1]", "touchesCancelled:cancelled@5,5<-5,5#1[1]",
                   "touchesBegan:began@9,9<-9,9#1[1]", "touchesEnded:ended@9,9<-9,9#1[1]"}));
}

// --- the accelerometer stand-in

namespace {

class Meter : public core::Object, public ui::AccelerometerDelegate {
public:
    static Ref<Meter> make() { return Ref<Meter>(new Meter); }
    void accelerometer(ui::Accelerometer* a, const ui::Acceleration& r) override {
        EXPECT_EQ(a, ui::Accelerometer::sharedAccelerometer());
        readings.push_back(core::format("%g,%g,%g@%g", r.x, r.y, r.z, r.timestamp));
    }
    std::vector<std::string> readings;
};

}  // namespace

// Readings reach the delegate at the interval it asked for, from the main run
// loop, until the delegate is unset or gone.
TEST(Accelerometer, DeliversAtTheUpdateInterval) {
    core::RunLoop::initMain();
    core::ManualClock clock(10.0);
    auto* meter = ui::Accelerometer::sharedAccelerometer();
    EXPECT_EQ(meter->updateInterval(), ui::Accelerometer::kDefaultUpdateInterval);
    Ref<Meter> layer = Meter::make();

    meter->setUpdateInterval(0.5);
    meter->setDelegate(layer.get());
    meter->setReading(0, -1, 0);
    auto step = [&](double seconds) {
        clock.advance(seconds);
        core::RunLoop::current()->runOnce(false);
    };
    step(0.25);
    EXPECT_TRUE(layer->readings.empty());
    step(0.25);
    meter->setReading(0.5, 0, 0);
    step(0.5);
    meter->deliverReading(1, 2, 3);
    EXPECT_EQ(layer->readings, (std::vector<std::string>{"0,-1,0@10.5", "0.5,0,0@11", "1,2,3@11"}));

    // Too short an interval is raised to the minimum.
    meter->setUpdateInterval(0.0001);
    EXPECT_EQ(meter->updateInterval(), ui::Accelerometer::kMinimumUpdateInterval);

    meter->setDelegate(nullptr);
    step(1.0);
    EXPECT_EQ(layer->readings.size(), 3u);

    // A delegate that goes away without unsetting itself is dropped.
    meter->setDelegate(layer.get());
    layer = nullptr;
    EXPECT_EQ(meter->delegate(), nullptr);
    step(1.0);
    meter->deliverReading(0, 0, 0);
    EXPECT_EQ(meter->delegate(), nullptr);
    meter->setUpdateInterval(ui::Accelerometer::kDefaultUpdateInterval);  // as every later test finds it
}
