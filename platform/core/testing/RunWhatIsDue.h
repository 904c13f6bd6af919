#pragma once
// Test support: runs what is due on the calling thread's run loop now (posted
// tasks, timers whose time has come on the installed clock, ready sources)
// and returns as soon as nothing more is, without waiting for time to pass.
// With a stepped clock this is how a test shows that a timer is not due yet.
// Header-only; only tests include it.
#include "platform/core/RunLoop.h"

namespace core::testing {

inline void runWhatIsDue() {
    core::RunLoop* loop = core::RunLoop::current();
    while (loop->runOnce(false)) {
    }
}

}  // namespace core::testing
