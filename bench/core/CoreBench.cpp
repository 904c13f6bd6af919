// Costs of the foundation, each against a plain baseline doing the same work:
//  - a retain/release pair through a core::Ref copy vs a std::shared_ptr copy;
//  - 100,000 tasks posted from another thread to the main run loop and run
//    there vs the same through a mutex + condition-variable queue.
// After the usual Google Benchmark table, each pair prints ours, the baseline
// and their ratio (ours / baseline; below 1 is faster). Each side witnesses
// its work (bench::witnessWork): the copies that held the payload, the tasks
// that ran.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "bench/common/BenchSupport.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr int kTasks = 100000;

class Payload : public core::Object {
public:
    static core::Ref<Payload> make() { return core::Ref<Payload>(new Payload); }
    int value = 0;

protected:
    Payload() = default;
};

struct PlainPayload {
    int value = 0;
};

void BM_RefCopy(benchmark::State& state) {
    core::Ref<Payload> owner = Payload::make();
    int64_t held = 0;
    for (auto _ : state) {
        core::Ref<Payload> copy = owner;  // retain
        benchmark::DoNotOptimize(copy.get());
        held += copy.get() != nullptr;
    }  // release
    bench::witnessWork(state, double(held));
}
BENCHMARK(BM_RefCopy);

void BM_SharedPtrCopy(benchmark::State& state) {
    auto owner = std::make_shared<PlainPayload>();
    int64_t held = 0;
    for (auto _ : state) {
        std::shared_ptr<PlainPayload> copy = owner;
        benchmark::DoNotOptimize(copy.get());
        held += copy.get() != nullptr;
    }
    bench::witnessWork(state, double(held));
}
BENCHMARK(BM_SharedPtrCopy);

void BM_PostToMainLoop(benchmark::State& state) {
    core::RunLoop* loop = core::RunLoop::main();
    double tasksRun = 0;
    for (auto _ : state) {
        int ran = 0;  // touched on the loop thread only
        std::thread poster([loop, &ran] {
            for (int i = 0; i < kTasks; ++i) loop->post([&ran] { ++ran; });
        });
        loop->runUntil([&] { return ran == kTasks; }, 600.0);
        poster.join();
        if (ran != kTasks) state.SkipWithError("not every task ran");
        tasksRun += ran;
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
    bench::witnessWork(state, tasksRun);
}
BENCHMARK(BM_PostToMainLoop)->Unit(benchmark::kMillisecond);

// The baseline: one mutex, one condition variable, a deque of functions.
class PlainQueue {
public:
    void push(std::function<void()> f) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            tasks_.push_back(std::move(f));
        }
        cv_.notify_one();
    }
    std::function<void()> pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return !tasks_.empty(); });
        std::function<void()> f = std::move(tasks_.front());
        tasks_.pop_front();
        return f;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
};

void BM_MutexCvQueue(benchmark::State& state) {
    double tasksRun = 0;
    for (auto _ : state) {
        PlainQueue queue;
        int ran = 0;
        std::thread poster([&queue, &ran] {
            for (int i = 0; i < kTasks; ++i) queue.push([&ran] { ++ran; });
        });
        while (ran < kTasks) queue.pop()();
        poster.join();
        tasksRun += ran;
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
    bench::witnessWork(state, tasksRun);
}
BENCHMARK(BM_MutexCvQueue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The game is multi-threaded: once a thread has existed, shared_ptr counts
    // atomically, as Ref always does. Without this the baseline would use
    // plain increments.
    std::thread([] {}).join();
    core::RunLoop::initMain();
    return bench::runWithRatios(argc, argv,
                                {{"retain/release pair (Ref)", "BM_RefCopy", "BM_SharedPtrCopy"},
                                 {"100,000 posts to the main loop", "BM_PostToMainLoop", "BM_MutexCvQueue"}},
                                "(real time per iteration)");
}
