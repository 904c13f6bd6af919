// Tilting by keyboard: key events handed to the display reach the shared
// accelerometer's delegate as readings at once; only the tilt keys count,
// repeats and other keys change nothing, and detaching stops the routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/KeyboardTilt.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/views/Accelerometer.h"

namespace {

class Recorder final : public ui::AccelerometerDelegate {
public:
    void accelerometer(ui::Accelerometer*, const ui::Acceleration& a) override {
        readings.push_back(std::to_string(a.x).substr(0, 4) + "," + std::to_string(a.y).substr(0, 4));
    }
    void accelerometerDidShake(ui::Accelerometer*) override { readings.push_back("shake"); }
    std::vector<std::string> readings;
};

gl::KeyEvent key(char32_t character, bool pressed, bool repeat = false) {
    gl::KeyEvent event;
    event.character = character;
    event.pressed = pressed;
    event.repeat = repeat;
    return event;
}

}  // namespace

TEST(KeyboardTilt, KeyEventsOfTheDisplayReachTheAccelerometersDelegate) {
    core::RunLoop::initMain();
    core::ManualClock clock(1.0);  // the delegate's timer does not fire on its own
    Recorder recorder;
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    meter->setDelegate(&recorder);
    KeyboardTilt::attach();

    const struct {
        gl::KeyEvent event;
        const char* reading;  // null: no reading
    } steps[] = {
        {key('l', true), "0.50,0.00"},    // right
        {key('l', true, true), nullptr},  // a repeat of a held key
        {key('i', true), "0.50,0.50"},    // and away
        {key('j', true), "0.00,0.50"},    // left cancels right
        {key('w', true), nullptr},        // not a tilt key
        {key(0, true), nullptr},          // an arrow or another key without a character
        {key('l', false), "-0.5,0.50"},  {key('l', false), nullptr},  // already released
        {key('k', true), "-0.5,0.00"},   {key('i', false), "-0.5,-0.5"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(static_cast<int>(step.event.character)) +
                     (step.event.pressed ? " down" : " up"));
        recorder.readings.clear();
        gl::Display::deliverKeyEvent(step.event);
        if (step.reading)
            EXPECT_EQ(recorder.readings, std::vector<std::string>{step.reading});
        else
            EXPECT_TRUE(recorder.readings.empty());
    }

    // Detaching releases the held keys (one level reading) and stops the routing.
    recorder.readings.clear();
    KeyboardTilt::detach();
    EXPECT_EQ(recorder.readings, std::vector<std::string>{"0.00,0.00"});
    gl::Display::deliverKeyEvent(key('l', true));
    EXPECT_EQ(recorder.readings.size(), 1u);
    meter->setDelegate(nullptr);
}

TEST(KeyboardTilt, TheShakeKeyMakesOneShakeAndLeavesTheTiltAsItWas) {
    core::RunLoop::initMain();
    core::ManualClock clock(1.0);
    Recorder recorder;
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    meter->setDelegate(&recorder);
    KeyboardTilt::attach();
    gl::Display::deliverKeyEvent(key('i', true));  // tilted away while shaking
    recorder.readings.clear();
    gl::Display::deliverKeyEvent(key('h', true));
    EXPECT_EQ(recorder.readings, (std::vector<std::string>{"2.00,0.50", "-2.0,0.50", "shake", "0.00,0.50"}));
    recorder.readings.clear();
    gl::Display::deliverKeyEvent(key('h', true, true));  // held: no more shakes
    gl::Display::deliverKeyEvent(key('h', false));
    EXPECT_TRUE(recorder.readings.empty());
    KeyboardTilt::detach();
    meter->setDelegate(nullptr);
}
