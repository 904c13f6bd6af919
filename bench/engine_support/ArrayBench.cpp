// CCArray against std::vector<core::Ref<...>> doing the same work on 10,000
// objects: appending (with growth), checked indexed reads, removing from the
// end, and removing by identity from the front. Each pair prints ours, the
// baseline and their ratio (ours / baseline; below 1 is faster) after the
// usual Google Benchmark table. Each side witnesses its work
// (bench::witnessWork): the objects it added, read or removed.
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/support/CCArray.h"

namespace {

constexpr int kCount = 10000;

class Element : public core::Object {
public:
    static core::Ref<Element> make() { return core::Ref<Element>(new Element); }

protected:
    Element() = default;
};

using Vector = std::vector<core::Ref<Element>>;

// The objects, made once: the benchmarks measure the containers, not allocation.
const Vector& pool() {
    static const Vector objects = [] {
        Vector v;
        for (int i = 0; i < kCount; ++i) v.push_back(Element::make());
        return v;
    }();
    return objects;
}

core::Ref<CCArray> filledArray() {
    auto array = CCArray::array();
    for (const auto& o : pool()) array->addObject(o.get());
    return array;
}

Vector filledVector() {
    Vector v;
    for (const auto& o : pool()) v.push_back(o);
    return v;
}

void Add_CCArray(benchmark::State& state) {
    double added = 0;
    for (auto _ : state) {
        core::Ref<CCArray> array = filledArray();
        benchmark::DoNotOptimize(array);
        added += array->count();
    }
    bench::witnessWork(state, added);
}

void Add_Vector(benchmark::State& state) {
    double added = 0;
    for (auto _ : state) {
        Vector v = filledVector();
        benchmark::DoNotOptimize(v);
        added += double(v.size());
    }
    bench::witnessWork(state, added);
}

void Index_CCArray(benchmark::State& state) {
    auto array = filledArray();
    double read = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < array->count(); ++i) benchmark::DoNotOptimize(array->objectAtIndex(i));
        read += array->count();
    }
    bench::witnessWork(state, read);
}

void Index_Vector(benchmark::State& state) {
    Vector v = filledVector();
    double read = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < v.size(); ++i) benchmark::DoNotOptimize(v.at(i).get());
        read += double(v.size());
    }
    bench::witnessWork(state, read);
}

// Fill, then remove from the end until empty (the fill is part of both).
void RemoveLast_CCArray(benchmark::State& state) {
    double removed = 0;
    for (auto _ : state) {
        auto array = filledArray();
        const double filled = array->count();
        while (array->count() > 0) array->removeLastObject();
        benchmark::DoNotOptimize(array);
        removed += filled - array->count();
    }
    bench::witnessWork(state, removed);
}

void RemoveLast_Vector(benchmark::State& state) {
    double removed = 0;
    for (auto _ : state) {
        Vector v = filledVector();
        const double filled = double(v.size());
        while (!v.empty()) v.pop_back();
        benchmark::DoNotOptimize(v);
        removed += filled - double(v.size());
    }
    bench::witnessWork(state, removed);
}

// Fill, then remove every object by identity, first to last (order kept).
void RemoveObject_CCArray(benchmark::State& state) {
    double removed = 0;
    for (auto _ : state) {
        auto array = filledArray();
        const double filled = array->count();
        for (const auto& o : pool()) array->removeObject(o.get());
        benchmark::DoNotOptimize(array);
        removed += filled - array->count();
    }
    bench::witnessWork(state, removed);
}

void RemoveObject_Vector(benchmark::State& state) {
    double removed = 0;
    for (auto _ : state) {
        Vector v = filledVector();
        const double filled = double(v.size());
        for (const auto& o : pool()) {
            auto it = std::find(v.begin(), v.end(), o);
            if (it != v.end()) v.erase(it);
        }
        benchmark::DoNotOptimize(v);
        removed += filled - double(v.size());
    }
    bench::witnessWork(state, removed);
}

BENCHMARK(Add_CCArray);
BENCHMARK(Add_Vector);
BENCHMARK(Index_CCArray);
BENCHMARK(Index_Vector);
BENCHMARK(RemoveLast_CCArray);
BENCHMARK(RemoveLast_Vector);
BENCHMARK(RemoveObject_CCArray);
BENCHMARK(RemoveObject_Vector);

}  // namespace

int main(int argc, char** argv) {
    // One heap that keeps what it gets: with the C library's defaults the
    // vector's growth (a new block, the handles moved, the old block freed)
    // hands its top pages back at each fill and faults them in again, and
    // the baseline measured page faults, not a container (0.1× then, 1.1×
    // on this heap). The array grows in place and never paid it.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    std::vector<bench::Row> rows;
    for (const char* work : {"Add", "Index", "RemoveLast", "RemoveObject"})
        rows.push_back({work, std::string(work) + "_CCArray", std::string(work) + "_Vector"});
    return bench::runWithRatios(argc, argv, rows, "(10,000 objects; CCArray vs vector<Ref>)");
}
