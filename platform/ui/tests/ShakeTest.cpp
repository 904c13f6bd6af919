// The accelerometer's shake: which bursts of readings are a shake (both
// directions on one axis within the last ten readings), one shake per
// burst, and who hears it: the delegate, and the key window's first
// responder up its chain (or the key window), with or without a delegate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/views/Accelerometer.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;

struct Reading {
    double x, y, z;
};

TEST(Shake, ABurstBothWaysOnOneAxisWithinTenReadings) {
    const struct {
        const char* name;
        std::vector<Reading> readings;
        std::vector<bool> shakes;  // after each reading
    } cases[] = {
        {"a push one way only", {{1.8, 0, 0}, {1.9, 0, 0}, {0, 0, 0}}, {false, false, false}},
        {"both ways on x", {{1.5, 0, 0}, {-1.5, 0, 0}}, {false, true}},
        {"both ways on z, the rest at rest", {{0, 0, -1.2}, {0, 0, 0}, {0, 0, 1.2}}, {false, false, true}},
        {"exactly 1 g is not beyond it", {{1.0, 0, 0}, {-1.0, 0, 0}}, {false, false}},
        {"different axes do not add up", {{1.5, 0, 0}, {0, -1.5, 0}}, {false, false}},
        {"ten readings apart are too far",
         {{1.5, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {-1.5, 0, 0}},
         {false, false, false, false, false, false, false, false, false, false, false}},
        {"nine apart still count",
         {{1.5, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {-1.5, 0, 0}},
         {false, false, false, false, false, false, false, false, false, true}},
        {"one burst is one shake; the next needs both ways again",
         {{2, 0, 0}, {-2, 0, 0}, {-2, 0, 0}, {2, 0, 0}},
         {false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ShakeDetector detector;
        std::vector<bool> shakes;
        for (const Reading& r : c.readings) shakes.push_back(detector.addReading(r.x, r.y, r.z));
        EXPECT_EQ(shakes, c.shakes);
    }
}

class ShakeListener : public core::Object, public ui::AccelerometerDelegate {
public:
    void accelerometerDidShake(ui::Accelerometer*) override { heard.push_back("delegate"); }
    std::vector<std::string> heard;
};

// A view that can be first responder and records the motions reaching it.
class MotionView : public ui::View {
public:
    static Ref<MotionView> make(std::vector<std::string>* heard, std::string name, bool first) {
        Ref<MotionView> v(new MotionView);
        v->initWithFrame(gfx::makeRect(0, 0, 10, 10));
        v->heard_ = heard;
        v->name_ = std::move(name);
        v->first_ = first;
        return v;
    }
    bool canBecomeFirstResponder() const override { return first_; }
    void motionEnded(ui::Motion motion) override {
        heard_->push_back(name_ + (motion == ui::Motion::Shake ? " shake" : " ?"));
        if (forwards) ui::View::motionEnded(motion);
    }
    bool forwards = true;

private:
    std::vector<std::string>* heard_ = nullptr;
    std::string name_;
    bool first_ = false;
};

class MotionWindow : public ui::Window {
public:
    static Ref<MotionWindow> make(std::vector<std::string>* heard) {
        Ref<MotionWindow> w(new MotionWindow);
        w->initWithFrame(gfx::makeRect(0, 0, 320, 480));
        w->heard_ = heard;
        return w;
    }
    void motionEnded(ui::Motion) override { heard_->push_back("window shake"); }

private:
    std::vector<std::string>* heard_ = nullptr;
};

void shakeOnce(ui::Accelerometer* meter) {
    meter->deliverReading(1.6, 0, 0);
    meter->deliverReading(-1.6, 0, 0);
    meter->deliverReading(0, 0, 0);
}

TEST(Shake, TheDelegateAndTheResponderChainHearIt) {
    core::RunLoop::initMain();
    core::ManualClock clock(1.0);
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    std::vector<std::string> heard;
    Ref<MotionWindow> window = MotionWindow::make(&heard);
    Ref<MotionView> parent = MotionView::make(&heard, "parent", false);
    Ref<MotionView> field = MotionView::make(&heard, "field", true);
    window->addSubview(parent.get());
    parent->addSubview(field.get());
    window->makeKeyAndVisible();

    // No delegate and no first responder: the key window hears it.
    shakeOnce(meter);
    EXPECT_EQ(heard, std::vector<std::string>{"window shake"});

    // The first responder first, then up the chain; the delegate before them.
    Ref<ShakeListener> listener(new ShakeListener);
    meter->setDelegate(listener.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    heard.clear();
    shakeOnce(meter);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"delegate"});
    EXPECT_EQ(heard, (std::vector<std::string>{"field shake", "parent shake", "window shake"}));

    // A responder that keeps it stops the chain; readings from the timer count too.
    field->forwards = false;
    heard.clear();
    meter->setUpdateInterval(0.1);
    meter->setReading(1.4, 0, 0);
    clock.advance(0.1);
    core::RunLoop::main()->runOnce(false);
    meter->setReading(-1.4, 0, 0);
    clock.advance(0.1);
    core::RunLoop::main()->runOnce(false);
    EXPECT_EQ(heard, std::vector<std::string>{"field shake"});
    EXPECT_EQ(listener->heard.size(), 2u);
    meter->setDelegate(nullptr);
    meter->setReading(0, 0, 0);
}

}  // namespace
