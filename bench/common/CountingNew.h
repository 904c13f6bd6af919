#pragma once
// Counts heap allocations made through operator new. The counting operators
// are defined in CountingNew.cpp, linked through the bench_counting_new object
// library; a benchmark that links it gets them for the whole program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

namespace bench {

extern std::atomic<uint64_t> gAllocations;

// Sets the "allocs/iter" counter of the run to the allocations made while it
// lived, per iteration. Construct it before the timed loop.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : state_(state), start_(gAllocations.load()) {}
    ~AllocationCounter() {
        const double made = static_cast<double>(gAllocations.load() - start_);
        state_.counters["allocs/iter"] = made / static_cast<double>(state_.iterations());
    }

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace bench
