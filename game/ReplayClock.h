#pragma once
// The clock of a replayable run: a manual clock (it moves only when told)
// whose wall time is its own time, so nothing of the real time of day leaks
// in. The director reads delta times from the wall time in whole
// microseconds; with the real time of day under it, 1/60 s steps would
// round to 16 666 or 16 667 µs in a pattern that changes from run to run,
// the particle systems would emit at other frames and draw other random
// numbers from the state the traffic shares (Random.h). Installs itself for
// its lifetime, as core::ManualClock does. Main thread.
#include "platform/core/Clock.h"

namespace game {

class ReplayClock : public core::ManualClock {
public:
    // Every replay starts here.
    static constexpr double kStart = 100000.0;

    ReplayClock() : core::ManualClock(kStart) {}
    double wallTime() const override { return now(); }
};

}  // namespace game
