#pragma once
// The device's accelerometer. Linux has none: the shared accelerometer
// delivers readings that something else feeds it (tests, or the window's
// I/J/K/L keys through engine/support/KeyboardTilt.h, which the app
// attaches), at the update interval its user asks for.
//
//   auto* meter = ui::Accelerometer::sharedAccelerometer();
//   meter->setUpdateInterval(1.0 / 30);
//   meter->setDelegate(layer);            // readings every 1/30 s from now on
//   meter->setReading(0.0, -1.0, 0.0);    // the device is now upright
//   meter->deliverReading(0.5, 0, 0);     // one reading at once (tests)
//
// Delivery: while a delegate is set, a repeating timer of the calling
// thread's run loop (the main loop) hands the current reading, stamped with
// the clock's time, to the delegate every updateInterval seconds. Setting
// another interval restarts the timer. The reading before anything was fed
// is (0, 0, 0).
//
// Shakes: every reading (fed or repeated by the timer) also goes to the
// accelerometer's ShakeDetector. When it sees a shake, the delegate hears
// accelerometerDidShake and the key window's first responder (else the key
// window) hears motionEnded(Motion::Shake) up its responder chain; both
// also without a delegate set. The keyboard's shake key makes one
// (engine/support/KeyboardTilt.h).
//
// Ownership: the delegate is not retained. When it is a core::Object the
// accelerometer holds it weakly and stops delivering once it is gone;
// otherwise it must unset itself before it is destroyed.
// Threads: main thread only.
#include <array>
#include <cstddef>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Timer.h"

namespace ui {

class Accelerometer;

// One reading, in units of the gravity of the earth along the device's axes.
struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;  // seconds, on core::clockNow()'s time line
};

class AccelerometerDelegate {
public:
    // Optional: the base ignores readings.
    virtual void accelerometer(Accelerometer* accelerometer, const Acceleration& acceleration) {
        (void)accelerometer;
        (void)acceleration;
    }
    // Optional: a shake, after the reading that completed it.
    virtual void accelerometerDidShake(Accelerometer* accelerometer) { (void)accelerometer; }

protected:
    ~AccelerometerDelegate() = default;
};

// A shake is a burst of strong readings: among the last kReadings readings,
// one axis went beyond −kThreshold and beyond +kThreshold (a push in one
// direction only is not a shake). After a shake the history starts afresh,
// so one burst makes one shake. A plain value; any thread.
class ShakeDetector {
public:
    static constexpr size_t kReadings = 10;
    static constexpr double kThreshold = 1.0;  // g

    // Adds a reading; true when it completes a shake.
    bool addReading(double x, double y, double z);
    void reset() { count_ = 0; }

private:
    std::array<std::array<double, 3>, kReadings> readings_{};  // a ring
    size_t next_ = 0;
    size_t count_ = 0;
};

class Accelerometer : public core::Object {
public:
    static constexpr double kDefaultUpdateInterval = 0.1;
    // Shorter intervals are raised to this (100 readings a second).
    static constexpr double kMinimumUpdateInterval = 0.01;

    // Made on first use; lives until the process ends.
    static Accelerometer* sharedAccelerometer();

    double updateInterval() const { return updateInterval_; }
    void setUpdateInterval(double seconds);
    AccelerometerDelegate* delegate() const;
    // Null stops the readings.
    void setDelegate(AccelerometerDelegate* delegate);

    // The device's current reading, delivered from the next interval on.
    void setReading(double x, double y, double z);
    Acceleration reading() const { return reading_; }
    // Makes (x, y, z) the current reading and hands it to the delegate (and
    // the shake detector) now.
    void deliverReading(double x, double y, double z);

    std::string description() const override;

protected:
    Accelerometer() = default;
    ~Accelerometer() override;

private:
    void restartTimer();
    void deliver();
    // Feeds the current reading to the shake detector and tells of a shake.
    void watchForShake();

    double updateInterval_ = kDefaultUpdateInterval;
    AccelerometerDelegate* delegate_ = nullptr;
    core::Weak<core::Object> delegateObject_;  // set when the delegate is an Object
    bool delegateIsObject_ = false;
    Acceleration reading_;
    core::Ref<core::Timer> timer_;
    ShakeDetector shake_;
};

}  // namespace ui
