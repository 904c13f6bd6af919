/*
 * Repeats the current reading to one delegate from a timer and looks for shakes in the same
 * stream. Changing the delegate or the interval rebuilds the timer, which exists only while a
 * delegate is set. A timer tick and a directly fed reading take the same path: the delegate hears
 * the reading first, then the shake detector gets it.
 */
#include "platform/ui/views/Accelerometer.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/SharedInstance.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace ui {

bool ShakeDetector::addReading(double x, double y, double z) {
    readings_[next_] = {x, y, z};
    next_ = (next_ + 1) % kReadings;
    count_ = std::min(count_ + 1, kReadings);
    for (size_t axis = 0; axis < 3; ++axis) {
        double lowest = 0, highest = 0;
        for (size_t i = 0; i < count_; ++i) {
            // next_ already points past the newest reading, so i = 0 is the newest: with next_ =
            // 3, (3 + 10 - 1) % 10 = 2. Only count_ entries are read, which is why reset() can
            // leave old values in the ring.
            const double value = readings_[(next_ + kReadings - 1 - i) % kReadings][axis];
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // Both comparisons are strict: 1.5 then -1.2 on one axis is a shake, 1.0 then -1.2 is not.
        if (lowest < -kThreshold && highest > kThreshold) {
            reset();
            return true;
        }
    }
    return false;
}

Accelerometer* Accelerometer::sharedAccelerometer() {
    static core::SharedInstance<Accelerometer> shared;  // never purged: lives until the process ends
    return shared.get([] { return core::Ref<Accelerometer>(new Accelerometer); });
}

Accelerometer::~Accelerometer() {
    // The timer's call-back holds a bare `this`, so it must not fire after destruction.
    if (timer_) timer_->invalidate();
}

void Accelerometer::setUpdateInterval(double seconds) {
    updateInterval_ = std::max(seconds, kMinimumUpdateInterval);
    restartTimer();
}

AccelerometerDelegate* Accelerometer::delegate() const {
    if (delegateIsObject_ && delegateObject_.expired()) return nullptr;
    return delegate_;
}

void Accelerometer::setDelegate(AccelerometerDelegate* delegate) {
    delegate_ = delegate;
    // The cast finds out at run time whether the delegate is also a core::Object; only then can
    // its death be noticed through the weak reference.
    auto* object = dynamic_cast<core::Object*>(delegate);
    delegateObject_ = core::Weak<core::Object>(object);
    delegateIsObject_ = object != nullptr;
    restartTimer();
}

void Accelerometer::setReading(double x, double y, double z) {
    reading_.x = x;
    reading_.y = y;
    reading_.z = z;
}

void Accelerometer::deliverReading(double x, double y, double z) {
    setReading(x, y, z);
    deliver();
    watchForShake();
}

void Accelerometer::restartTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    if (!delegate_) return;
    // The shared accelerometer outlives its timer, so the call-back may use it.
    timer_ = core::Timer::scheduledTimer(
        updateInterval_,
        [this](core::Timer*) {
            deliver();
            watchForShake();
        },
        true);
}

void Accelerometer::deliver() {
    if (!delegate_) return;
    core::Ref<core::Object> keep;  // alive across the call
    if (delegateIsObject_) {
        keep = delegateObject_.lock();
        if (!keep) {
            // The delegate has died: clearing it also stops the timer.
            setDelegate(nullptr);
            return;
        }
    }
    reading_.timestamp = core::clockNow();
    delegate_->accelerometer(this, reading_);
}

void Accelerometer::watchForShake() {
    if (!shake_.addReading(reading_.x, reading_.y, reading_.z)) return;
    // The delegate is looked up afresh, since the reading just delivered may have made it unset or
    // replace itself.
    if (AccelerometerDelegate* delegate = this->delegate()) {
        core::Ref<core::Object> keep = delegateIsObject_ ? delegateObject_.lock() : nullptr;
        delegate->accelerometerDidShake(this);
    }
    Window* window = Application::sharedApplication().keyWindow();
    if (!window) return;
    core::Ref<Responder> responder = window->firstResponder();
    if (!responder) responder = core::keepAlive(static_cast<Responder*>(window));
    responder->motionEnded(Motion::Shake);
}

std::string Accelerometer::description() const {
    return core::describe(this, "interval = %g | reading = (%g, %g, %g)", updateInterval_, reading_.x,
                          reading_.y, reading_.z);
}

}  // namespace ui
