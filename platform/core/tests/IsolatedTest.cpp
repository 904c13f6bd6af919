// The hostile-input harness tells a crash, a hang, a memory blow-up and an
// escaped exception apart from a clean run.
#include "platform/core/testing/Isolated.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

using core::testing::IsolatedLimits;
using core::testing::runIsolated;

TEST(Isolated, TellsHowTheChildEnded) {
    const IsolatedLimits limits{0.5, 64};
    const auto clean = runIsolated([] {}, limits);
    EXPECT_TRUE(core::testing::ranWithin(clean, limits)) << clean.describe();

    const auto crashed = runIsolated([] { std::abort(); }, limits);
    EXPECT_EQ(crashed.signal, SIGABRT);
    EXPECT_FALSE(core::testing::ranWithin(crashed, limits));

    const auto hung = runIsolated(
        [] {
            for (;;) pause();
        },
        limits);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(core::testing::ranWithin(hung, limits));

    const auto spun = runIsolated(
        [] {
            volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        },
        limits);
    EXPECT_TRUE(spun.timedOut) << spun.describe();
    EXPECT_GE(spun.cpuSeconds, limits.seconds) << spun.describe();
    EXPECT_FALSE(core::testing::ranWithin(spun, limits));

    const auto threw = runIsolated([] { throw 1; }, limits);
    EXPECT_EQ(threw.exitCode, 3);
    EXPECT_FALSE(core::testing::ranWithin(threw, limits));
}

TEST(Isolated, MeasuresPeakMemory) {
    const IsolatedLimits limits{30, 2048};
    const auto run = runIsolated(
        [] {
            constexpr size_t kBytes = size_t{200} << 20;
            std::unique_ptr<char[]> block(new char[kBytes]);
            // Through a volatile pointer: an optimising compiler may drop an
            // allocation whose contents are never read.
            volatile char* bytes = block.get();
            for (size_t i = 0; i < kBytes; i += 4096) bytes[i] = 1;
            if (bytes[kBytes / 2] != 1) std::abort();
        },
        limits);
    // Nearly all of the block: the kernel may reclaim a few of the pages the
    // child inherited between the parent's count and the fork.
    EXPECT_GE(run.ownResidentKiB(), 195L * 1024) << run.describe();
    EXPECT_FALSE(core::testing::ranWithin(run, IsolatedLimits{30, 100}));
}

// A test binary run whole has grown by the time a later test forks: the
// child is judged by what its work adds, not by the pages it inherited.
TEST(Isolated, TheMemoryAParentAlreadyHeldIsNotTheChilds) {
    constexpr size_t kHeld = size_t{150} << 20;
    std::unique_ptr<char[]> held(new char[kHeld]);
    volatile char* bytes = held.get();
    for (size_t i = 0; i < kHeld; i += 4096) bytes[i] = 1;
    const IsolatedLimits limits{5, 64};
    const auto clean = runIsolated([] {}, limits);
    EXPECT_GE(clean.inheritedKiB, 150L * 1024) << clean.describe();
    EXPECT_TRUE(core::testing::ranWithin(clean, limits)) << clean.describe();
}

// The lines the work logs in the child reach the parent's log, in order,
// however the child ends: a test's log check holds them as the test's own,
// so an undeclared one fails it as it would in the parent.
TEST(Isolated, TheChildsLogLinesReachTheParentsLog) {
    struct Case {
        const char* name;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"a clean run", [] {}},
        {"a crash", [] { std::abort(); }},
        {"an escaped exception", [] { throw 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::LogCapture log{"child"};
        core::testing::runIsolated(
            [&] {
                core::log("the child's first line");
                core::logLine("the child's second line, with a\nline feed");
                c.work();
            },
            IsolatedLimits{0.5, 64});
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"the child's first line",
                                                         "the child's second line, with a\nline feed"}));
    }
}

// A child that logs without end hands on a bounded part and says so.
TEST(Isolated, AChildsLogIsBounded) {
    core::LogCapture log{"line of the child", "the isolated work's log was cut"};
    core::testing::runIsolated(
        [] {
            const std::string line = "line of the child " + std::string(1000, 'x');
            for (int i = 0; i < 10000; ++i) core::logLine(line);
        },
        IsolatedLimits{5, 256});
    ASSERT_FALSE(log.lines().empty());
    EXPECT_LT(log.lines().size(), 10000u);
    EXPECT_TRUE(log.contains("the isolated work's log was cut"));
}

}  // namespace
