/*
 * Replaces the global operator new and delete and can make one chosen allocation fail. The new
 * forms go through take() or takeAligned(), which ask failsNow() first; that counts down the
 * process-wide atomics set by AllocFailure. failEachAllocationInTurn() arms one allocation further
 * on each run, hands the outcome to a check and keeps the totals from which
 * AllocationSweep::fault() judges the sweep.
 */
#include "platform/core/testing/AllocFailure.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

// remaining_ > 0: armed, the allocation that brings it to 0 fails.
std::atomic<int64_t> remaining_{0};
std::atomic<int64_t> counted_{0};
std::atomic<bool> fired_{false};

// True when this allocation is the one to fail.
bool failsNow() {
    if (remaining_.load(std::memory_order_relaxed) <= 0) return false;
    counted_.fetch_add(1, std::memory_order_relaxed);
    // Armed with 3, the calls see 3, 2 and 1 here, and the third fails. Only one thread can be
    // handed the 1, so one allocation fails even if several passed the test above; a count pushed
    // below 0 still reads as disarmed.
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    fired_.store(true, std::memory_order_release);
    return true;
}

void* take(std::size_t n) {
    if (failsNow()) throw std::bad_alloc();
    // malloc(0) may return null, which would look like a lack of memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* takeAligned(std::size_t n, std::align_val_t align) {
    if (failsNow()) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128,
    // and 0 bytes become 64.
    const std::size_t rounded = ((n ? n : 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

template <class F>
void* orNull(F take) noexcept {
    // The nothrow operators are noexcept, so the exception must be turned into null before it
    // leaves them.
    try {
        return take();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace core::testing {

AllocFailure::AllocFailure(int64_t nth) {
    // The results are reset before remaining_ is set, because a positive remaining_ is what starts
    // the counting. An nth of 0 or less leaves the switch disarmed.
    fired_.store(false);
    counted_.store(0);
    remaining_.store(nth > 0 ? nth : 0);
}

AllocFailure::~AllocFailure() {
    remaining_.store(0);
}

bool AllocFailure::fired() const {
    return fired_.load(std::memory_order_acquire);
}

int64_t AllocFailure::counted() const {
    return counted_.load();
}

std::string AllocationSweep::fault() const {
    if (stopped) return "its check stopped the sweep at allocation " + std::to_string(runs);
    if (!finished) return "no run got through in " + std::to_string(runs) + " runs";
    // Tested before the next condition, which this case would pass: work without allocations gives
    // 1 run and 0 failures.
    if (failed == 0)
        return "no allocation failed: the work allocated nothing through operator new, so the sweep "
               "proves nothing";
    // The run that got through is the one without a failure: work with 3 allocations takes 4 runs,
    // 3 of them failed.
    if (failed != runs - 1)
        return std::to_string(failed) + " of the first " + std::to_string(runs - 1) + " allocations failed";
    return "";
}

AllocationSweep failEachAllocationInTurn(const std::function<void()>& work,
                                         const std::function<bool(const FailedAllocationRun&)>& check,
                                         int64_t maxRuns) {
    AllocationSweep sweep;
    for (int64_t nth = 1; nth <= maxRuns; ++nth) {
        FailedAllocationRun run;
        run.nth = nth;
        std::exception_ptr thrown;
        int64_t counted = 0;
        {
            // The scope ends before the check runs, and that disarms the switch. The results are
            // read inside it, while they belong to this run. The work is called once per run, so
            // it must be repeatable.
            AllocFailure failing(nth);
            try {
                work();
            } catch (...) {
                thrown = std::current_exception();
            }
            run.fired = failing.fired();
            counted = failing.counted();
        }
        ++sweep.runs;
        sweep.failed += run.fired;
        // Sorted out disarmed: keeping the message allocates.
        if (thrown) {
            try {
                std::rethrow_exception(thrown);
            } catch (const std::bad_alloc&) {
                run.threwBadAlloc = true;
            } catch (const std::exception& e) {
                run.otherError = e.what();
            }
        }
        // The check also sees the last run, where fired is false and the work had all its memory.
        if (!check(run)) {
            sweep.stopped = true;
            return sweep;
        }
        // Not fired means that nth lies past the last allocation: with 3 allocations, run 4 ends
        // here with counted at 3.
        if (!run.fired) {
            sweep.finished = true;
            sweep.wholeRunAllocations = counted;
            return sweep;
        }
    }
    // Reached when maxRuns is used up; finished and stopped are both false, which fault() reports.
    return sweep;
}

}  // namespace core::testing

// An array counts as one allocation, however many elements it has.
void* operator new(std::size_t n) {
    return take(n);
}
void* operator new[](std::size_t n) {
    return take(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return orNull([n] { return take(n); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return orNull([n] { return take(n); });
}
// Chosen by the compiler for types aligned more strictly than plain operator new guarantees.
void* operator new(std::size_t n, std::align_val_t a) {
    return takeAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return takeAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return orNull([n, a] { return takeAligned(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return orNull([n, a] { return takeAligned(n, a); });
}

// free() takes blocks from malloc and aligned_alloc alike, and null too, so every delete form can
// ignore its size and alignment. A new form that used another source would break this.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
// The aligned counterpart, for the same constructor failure.
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
