// The desktop's events on a private system bus (DesktopEventsStandIn): the
// low-memory service's warning and the end of a sleep each run their
// handler on the main run loop; going to sleep runs nothing; a watch that
// has gone hears nothing more. Each test alone in its process: GIO keeps
// one memory monitor per process, bound to the first watch.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/DesktopEvents.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/DesktopEventsStandIn.h"

namespace {

// Runs the main loop until `done`, sending `again` every 50 ms (a signal
// sent before the watch has found the service is lost); false after 10 s.
template <class Done, class Again>
bool sendUntil(Done done, Again again) {
    for (int i = 0; i < 200 && !done(); ++i) {
        again();
        core::RunLoop::main()->runUntil(done, 0.05);
    }
    return done();
}

TEST(DesktopEvents, LowMemoryAndTheEndOfASleepRunTheirHandlersOnTheMainLoop) {
    VT_RUN_ALONE();
    core::RunLoop::initMain();
    core::testing::DesktopEventsStandIn desktop;
    int lowMemory = 0, resumed = 0;
    auto watch = std::make_unique<core::DesktopEventWatch>(
        core::DesktopEventWatch::Handlers{[&] { ++lowMemory; }, [&] { ++resumed; }});
    ASSERT_TRUE(sendUntil([&] { return watch->isListening(); }, [] {}));

    EXPECT_TRUE(sendUntil([&] { return lowMemory > 0; }, [&] { desktop.warnLowMemory(100); }));
    EXPECT_EQ(resumed, 0);

    desktop.prepareForSleep(true);  // going to sleep: nothing yet
    EXPECT_TRUE(sendUntil([&] { return resumed > 0; }, [&] { desktop.prepareForSleep(false); }));

    watch = nullptr;
    const int heard = lowMemory + resumed;
    desktop.warnLowMemory();
    desktop.prepareForSleep(false);
    core::RunLoop::main()->runUntil([] { return false; }, 0.3);
    EXPECT_EQ(lowMemory + resumed, heard) << "nothing after the watch has gone";
}

}  // namespace
