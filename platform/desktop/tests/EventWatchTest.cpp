// The desktop's events on a private system bus (EventsStandIn): the
// low-memory service's warning and the end of a sleep each run their
// handler on the main run loop; going to sleep runs nothing; a watch that
// has gone hears nothing more. Each test alone in its process: GIO keeps
// one memory monitor per process, bound to the first watch.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/desktop/EventWatch.h"
#include "platform/desktop/testing/EventsStandIn.h"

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
    desktop::testing::EventsStandIn services;
    int lowMemory = 0, resumed = 0;
    auto watch = std::make_unique<desktop::EventWatch>(
        desktop::EventWatch::Handlers{[&] { ++lowMemory; }, [&] { ++resumed; }});
    ASSERT_TRUE(sendUntil([&] { return watch->isListening(); }, [] {}));

    EXPECT_TRUE(sendUntil([&] { return lowMemory > 0; }, [&] { services.warnLowMemory(100); }));
    EXPECT_EQ(resumed, 0);

    services.prepareForSleep(true);  // going to sleep: nothing yet
    EXPECT_TRUE(sendUntil([&] { return resumed > 0; }, [&] { services.prepareForSleep(false); }));

    watch = nullptr;
    const int heard = lowMemory + resumed;
    services.warnLowMemory();
    services.prepareForSleep(false);
    core::RunLoop::main()->runUntil([] { return false; }, 0.3);
    EXPECT_EQ(lowMemory + resumed, heard) << "nothing after the watch has gone";
}

}  // namespace
