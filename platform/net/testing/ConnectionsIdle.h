#pragma once
// Test support: the event that proves "no more replies will arrive". Runs
// the calling thread's run loop until none of the thread's URL connections
// is loading any more: each has then finished, failed or been cancelled, and
// whatever its delegate was going to hear it has heard. A test that checks
// that nothing happened waits for this instead of for a stretch of time.
// Header-only; only tests include it.
#include "platform/core/RunLoop.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace net::testing {

// True once no connection of the thread loads; false after `seconds` of
// real time (a reply that never comes).
// What is due on the loop runs first (a request posted for a later pass
// starts its connection there).
inline bool runUntilNoConnectionLoads(double seconds = 20) {
    core::testing::runWhatIsDue();
    return core::RunLoop::current()->runUntil([] { return UrlConnection::loadingOnThisThread() == 0; },
                                              seconds);
}

}  // namespace net::testing
