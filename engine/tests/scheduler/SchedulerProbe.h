#pragma once
// A scheduling target for the scheduler tests: every call is written to one
// shared event log as "name.method(dt)", and each method may run a hook after
// logging, which is how the tests act from inside a tick.
#include <functional>
#include <string>

#include "engine/scheduler/CCScheduler.h"
#include "engine/testing/EventLog.h"
#include "platform/core/Format.h"
#include "platform/core/Ref.h"

namespace schedtest {

using testlog::events;
using testlog::joined;

class Probe : public core::Object {
public:
    static core::Ref<Probe> make(std::string name) { return core::Ref<Probe>(new Probe(std::move(name))); }

    void update(float dt) { called("update", dt, onUpdate); }
    void fire(float dt) { called("fire", dt, onFire); }
    void fire2(float dt) { called("fire2", dt, onFire2); }
    void fire3(float dt) { called("fire3", dt, onFire3); }

    const std::string& name() const { return name_; }
    // Hooks run after the call is logged. They capture plain pointers only.
    std::function<void()> onUpdate, onFire, onFire2, onFire3;

protected:
    explicit Probe(std::string name) : name_(std::move(name)) {}

private:
    void called(const char* method, float dt, const std::function<void()>& hook) {
        testlog::logEvent(core::format("%s.%s(%.2f)", name_.c_str(), method, dt));
        if (hook) hook();
    }
    std::string name_;
};

inline const core::SchedulerSelector kFire = CORE_SELECTOR(Probe, fire);
inline const core::SchedulerSelector kFire2 = CORE_SELECTOR(Probe, fire2);
inline const core::SchedulerSelector kFire3 = CORE_SELECTOR(Probe, fire3);

}  // namespace schedtest
