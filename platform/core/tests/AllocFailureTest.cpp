// The allocation-failure sweep: each allocation of the work fails in turn
// until a run gets through, and a sweep that failed none proves nothing and
// says so, as does one whose check stopped it.
#include "platform/core/testing/AllocFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/testing/ReaderUnderFailingAllocations.h"

namespace {

using core::testing::AllocationSweep;
using core::testing::failEachAllocationInTurn;
using core::testing::FailedAllocationRun;

TEST(AllocFailure, ASweepFailsEachAllocationOnceAndSaysWhenItFailedNone) {
    std::vector<std::unique_ptr<int>> kept;
    kept.reserve(3);  // the work's own three allocations are the only ones
    std::vector<int64_t> failedAt;
    const AllocationSweep three = failEachAllocationInTurn(
        [&] {
            kept.clear();
            for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<int>(i));
        },
        [&](const FailedAllocationRun& run) {
            if (run.fired) failedAt.push_back(run.nth);
            EXPECT_EQ(run.threwBadAlloc, run.fired) << run.nth;
            return true;
        });
    EXPECT_TRUE(three) << three.fault();
    EXPECT_EQ(failedAt, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(three.failed, 3);
    EXPECT_EQ(three.runs, 4);
    EXPECT_EQ(three.wholeRunAllocations, 3);

    int sum = 0;
    const AllocationSweep none =
        failEachAllocationInTurn([&] { sum += 1; }, [](const FailedAllocationRun&) { return true; });
    EXPECT_FALSE(none);
    EXPECT_EQ(none.failed, 0);
    EXPECT_EQ(none.fault(),
              "no allocation failed: the work allocated nothing through operator new, so the "
              "sweep proves nothing");

    const AllocationSweep stopped = failEachAllocationInTurn(
        [&] {
            kept.clear();
            for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<int>(i));
        },
        [](const FailedAllocationRun& run) { return run.nth < 2; });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.fault(), "its check stopped the sweep at allocation 2");
}

// A reader held to the sweep's rules fails when no allocation of its read
// failed: a read that takes its memory elsewhere is not checked at all.
TEST(AllocFailure, AReadThatAllocatesNothingFailsTheReadersSweep) {
    const ::testing::AssertionResult quiet = core::testing::readsWholeOrReportsEachFailedAllocation(
        [] { return core::testing::ReadOutcome::Whole; });
    EXPECT_FALSE(quiet);
    EXPECT_NE(std::string(quiet.message()).find("no allocation failed"), std::string::npos)
        << quiet.message();

    std::vector<std::unique_ptr<std::string>> kept;
    kept.reserve(1);
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        kept.clear();
        try {
            kept.push_back(std::make_unique<std::string>("read"));
        } catch (const std::bad_alloc&) {
            return core::testing::ReadOutcome::Refused;
        }
        return core::testing::ReadOutcome::Whole;
    }));
}

}  // namespace
