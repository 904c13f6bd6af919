#pragma once
// One reader of outside input run with its 1st, 2nd, ... allocation failing
// in turn (failEachAllocationInTurn, AllocFailure.h), held to what every such
// reader owes: a failure reported, never a result built in part, and nothing
// left behind that spoils the next read.
//
//   EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
//       core::Ref<gfx::Image> image = gfx::Image::imageWithData(bytes.data(), bytes.size());
//       if (!image) return core::testing::ReadOutcome::Refused;
//       return sameAs(*image, whole) ? core::testing::ReadOutcome::Whole : core::testing::ReadOutcome::Wrong;
//   }));
//
// `read` reads its whole input afresh and tells what it got: Whole (the
// complete, right result), Refused (nothing, the failure reported as the
// reader reports it) or Wrong (anything else). A run whose allocation failed
// must answer Refused, or Whole where the reader did without what it could
// not allocate, or let std::bad_alloc out; never Wrong, never another
// exception. A normal read right after each such run must answer Whole, and
// so must the run that reaches no failing allocation, and at least one
// allocation must have failed (a read that allocates nothing through
// operator new proves nothing here). The sanitizer build adds that nothing
// leaks. A binary using this links platform_core_testing
// and so has its operator new replaced (AllocFailure.h).
//
// The first fault fails the result, naming the allocation. Main thread of a
// test; the read may use other threads (their allocations count too).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/testing/AllocFailure.h"

namespace core::testing {

enum class ReadOutcome { Whole, Refused, Wrong };

inline const char* readOutcomeName(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::Whole:
            return "the whole result";
        case ReadOutcome::Refused:
            return "nothing";
        case ReadOutcome::Wrong:
            return "a wrong or partial result";
    }
    return "?";
}

inline ::testing::AssertionResult readsWholeOrReportsEachFailedAllocation(
    const std::function<ReadOutcome()>& read, int64_t maxRuns = 100000) {
    if (const ReadOutcome first = read(); first != ReadOutcome::Whole)
        return ::testing::AssertionFailure()
               << "with nothing failing the read gave " << readOutcomeName(first);
    ReadOutcome outcome = ReadOutcome::Wrong;
    std::string fault;
    const AllocationSweep sweep = failEachAllocationInTurn(
        [&] {
            outcome = ReadOutcome::Wrong;
            outcome = read();
        },
        [&](const FailedAllocationRun& run) {
            const std::string at = "allocation " + std::to_string(run.nth) + ": ";
            if (!run.otherError.empty()) {
                fault = at + "threw " + run.otherError;
                return false;
            }
            if (!run.fired) {
                if (outcome != ReadOutcome::Whole)
                    fault = at + "ran through but gave " + readOutcomeName(outcome);
                return fault.empty();
            }
            if (!run.threwBadAlloc && outcome == ReadOutcome::Wrong) {
                fault = at + "failed, and the read gave " + std::string(readOutcomeName(outcome));
                return false;
            }
            if (const ReadOutcome again = read(); again != ReadOutcome::Whole) {
                fault = at + "failed, and a normal read after it gave " + readOutcomeName(again);
                return false;
            }
            return true;
        },
        maxRuns);
    if (!fault.empty()) return ::testing::AssertionFailure() << fault;
    if (!sweep) return ::testing::AssertionFailure() << sweep.fault();
    return ::testing::AssertionSuccess();
}

}  // namespace core::testing
