#include "platform/ui/views/Accelerometer.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/SharedInstance.h"

namespace ui {

Accelerometer* Accelerometer::sharedAccelerometer() {
    static core::SharedInstance<Accelerometer> shared;  // never purged: lives until the process ends
    return shared.get([] { return core::Ref<Accelerometer>(new Accelerometer); });
}

Accelerometer::~Accelerometer() {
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
}

void Accelerometer::restartTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    if (!delegate_) return;
    // The shared accelerometer outlives its timer, so the call-back may use it.
    timer_ = core::Timer::scheduledTimer(
        updateInterval_, [this](core::Timer*) { deliver(); }, true);
}

void Accelerometer::deliver() {
    if (!delegate_) return;
    core::Ref<core::Object> keep;  // alive across the call
    if (delegateIsObject_) {
        keep = delegateObject_.lock();
        if (!keep) {
            setDelegate(nullptr);
            return;
        }
    }
    reading_.timestamp = core::clockNow();
    delegate_->accelerometer(this, reading_);
}

std::string Accelerometer::description() const {
    return core::describe(this, "interval = %g | reading = (%g, %g, %g)", updateInterval_, reading_.x,
                          reading_.y, reading_.z);
}

}  // namespace ui
