#pragma once
// A switch that makes one heap allocation fail, for tests of what code does
// when memory runs out.
//
//   {
//       core::testing::AllocFailure failing(3);  // the 3rd allocation from now
//       Ref<CCNode> node = CCNode::node();       // ... throws std::bad_alloc
//       bool hit = failing.fired();
//   }                                           // disarmed again
//
// How: linking this file replaces the program's global operator new and
// delete (every form: plain, array, nothrow, aligned, sized) with ones that
// take memory from malloc / aligned_alloc and hand it back with free. The
// replacement is pulled into a test binary only when the binary uses this
// header's functions. AddressSanitizer still sees every block (it watches
// malloc and free), so leak and use-after-free checks keep working; what it
// loses is telling new from malloc (mismatched delete), which these binaries
// give up. A global replacement is used rather than a hook in core::Object
// because the allocations that fail in real life are mostly not objects
// (strings, vectors, arrays, buffers inside init).
//
// While armed, allocations of every thread count, from the moment of arming;
// the armed one throws std::bad_alloc (the nothrow forms return null) and
// disarms the switch, so clean-up code can allocate again. Disarmed (the
// default) nothing fails and nothing counts. One switch per process: arm from
// one thread at a time.
#include <cstdint>
#include <functional>
#include <string>

namespace core::testing {

class AllocFailure {
public:
    // Arms the switch: the nth allocation from now (1 = the next) fails.
    explicit AllocFailure(int64_t nth);
    // Disarms (if the failure has not happened yet).
    ~AllocFailure();
    AllocFailure(const AllocFailure&) = delete;
    AllocFailure& operator=(const AllocFailure&) = delete;

    // Whether the armed allocation was reached and failed.
    bool fired() const;
    // Allocations counted since arming (up to and including the failed one).
    int64_t counted() const;
};

// One run of the work in failEachAllocationInTurn.
struct FailedAllocationRun {
    int64_t nth = 0;             // the allocation armed to fail (1 = the first)
    bool fired = false;          // it was reached and failed; false: the work ran through
    bool threwBadAlloc = false;  // the work let std::bad_alloc out
    std::string otherError;      // what() of any other exception it let out
};

// What failEachAllocationInTurn did. A sweep proves something only when its
// failures reached the work: at least one allocation failed, each of the 1st
// to the last failed in its own run, and then a run got through.
struct AllocationSweep {
    int64_t runs = 0;                 // runs of the work made
    int64_t failed = 0;               // runs whose armed allocation was reached and failed
    int64_t wholeRunAllocations = 0;  // allocations of the run that got through
    bool finished = false;            // a run got through, and check never stopped the sweep
    bool stopped = false;             // check returned false (at run `runs`)

    // Empty when the sweep proves something; else why it does not.
    std::string fault() const;
    explicit operator bool() const { return fault().empty(); }
};

// Runs `work` with its 1st, 2nd, ... allocation failing in turn, until a run
// does not reach the failing one. After each run `check` judges it (the work
// leaves its result where check can read it); check returns false to stop
// early (one report per fault is enough). The switch is disarmed while check
// runs, so check may allocate and may call the work again normally.
// std::bad_alloc and std::exception from work are caught and reported in the
// run; anything else is rethrown after the run. At most `maxRuns` runs.
//
// Only the C++ allocations (operator new in every form) are counted and
// failed: memory a C library takes with its own malloc never fails here. A
// sweep whose work allocates nothing through new fails nothing, and its
// result says so (`fault()`):
//
//   const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(work, check);
//   EXPECT_TRUE(sweep) << sweep.fault();
AllocationSweep failEachAllocationInTurn(const std::function<void()>& work,
                                         const std::function<bool(const FailedAllocationRun&)>& check,
                                         int64_t maxRuns = 100000);

}  // namespace core::testing
