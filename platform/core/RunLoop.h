#pragma once
// The run loop: one per thread; it waits with poll() on file descriptors, a
// wake-up and the next timer, then runs what is due. Every call-back of the
// platform (timers, posted tasks, sockets, frames) runs from a run loop on
// the loop's own thread.
//
// One iteration (runOnce), in this order:
//   1. the observers run (hooks before waiting; the GL view pumps window
//      events and drives its display link from one);
//   2. poll(): without waiting when asked not to, when tasks are pending or a
//      stop was requested; otherwise until the next timer is due (on a clock
//      that advances by itself), a source is ready or something wakes the loop;
//   3. the ready file-descriptor sources run, in the order they were added;
//   4. the timers whose fire date has come (fire date <= now when the timers
//      step starts) fire, by fire date then by creation order;
//   5. the tasks posted before this step began run, in posting order; a task
//      posted from inside a task runs in a later iteration.
// Everything autoreleased during the iteration goes to a pool made for it and
// is released when it ends. After an outermost iteration the loop also
// drains the thread's outer pool (made by initMain() or core::Thread), if no
// other pool is open above it.
//
// The main loop is the loop of the thread that called RunLoop::initMain()
// first; the application calls it at start-up and tests call it before using
// anything that reports to the main thread. The slot that keeps it is never
// destroyed: at exit the main thread's loop is finished with the thread (its
// tasks, timers and sources dropped), and main() still answers that loop in
// the destructors of other statics, whatever the order between files.
//
// Thread safety. Any thread: post, postAll, performAndWait, performOnMainThread,
// postAfter, performAfter, cancelPerforms, addTimer, stop, wake, wakeAll,
// isCurrent, timerCount, nextFireDate. Loop thread only (asserted): runOnce,
// runUntil, run, the source and observer calls. Call-backs run on the loop's
// thread; an exception escaping one leaves runOnce (the loop stays usable and
// unrun posted tasks stay queued).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

namespace core {

class AutoreleasePool;
class Thread;
class Timer;

class RunLoop : public Object {
public:
    using Task = std::function<void()>;
    // Events of a file-descriptor source: interest and readiness.
    enum : unsigned {
        kReadable = 1,  // also reported at end of file, hang-up and error
        kWritable = 2,  // also reported on error
        kError = 4,     // reported only: POLLERR
    };
    using SourceCallback = std::function<void(int fd, unsigned events)>;
    using SourceId = uint64_t;    // 0 is never an id
    using ObserverId = uint64_t;  // 0 is never an id

    // --- Loops and threads ---------------------------------------------------

    // The calling thread's loop, made on first use; it lives until the thread ends.
    static RunLoop* current();
    // Makes the calling thread the main thread (the first call wins; calling
    // again on that thread returns the same loop, on another thread asserts).
    // Also makes the thread's outer autorelease pool when it has none yet.
    static RunLoop* initMain();
    // The main loop; asserts when initMain() was never called.
    static RunLoop* main();
    // The main loop, or null before initMain().
    static RunLoop* mainOrNull();
    // True on the thread that called initMain().
    static bool isMainThread();
    // True when called on this loop's thread.
    bool isCurrent() const;

    // --- Posting (any thread) -----------------------------------------------

    // Queues `task` to run on the loop's thread in a later iteration, without
    // blocking. Returns false (and drops the task) when the loop's thread has
    // ended.
    bool post(Task task);
    // Queues the tasks as post() would one after another, waking the loop
    // once: for a producer that hands over several results at a time.
    // Returns false (and drops them all) when the loop's thread has ended.
    bool postAll(std::vector<Task> tasks);
    // Runs `task` on the loop's thread and blocks until it has run; runs it
    // inline when called on that thread. An exception thrown by the task is
    // rethrown here. Returns false when the loop ended without running it.
    bool performAndWait(Task task);
    // post() or performAndWait() on the main loop.
    static bool performOnMainThread(Task task, bool waitUntilDone);

    // A one-shot timer that runs `task` after `delay` seconds; invalidate the
    // result to cancel it.
    Ref<Timer> postAfter(double delay, Task task);
    // Sends `selector` to `target` with `argument` after `delay` seconds.
    // Target and argument are retained until it runs or is cancelled.
    Ref<Timer> performAfter(double delay, Object* target, SenderSelector selector, Object* argument);
    // Cancels every pending performAfter() of `target` on this loop.
    void cancelPerforms(const Object* target);

    // Schedules `timer` on this loop (the loop retains it until it is
    // invalidated). A timer belongs to one loop; an invalid timer is ignored.
    void addTimer(Timer* timer);
    // The number of scheduled timers, and the earliest fire date (infinity
    // when there is none).
    size_t timerCount() const;
    double nextFireDate() const;

    // Ends the innermost run() or runUntil() of the loop. A stop requested
    // while none is running ends the next one at once.
    void stop();
    // Makes a waiting poll() return; on the loop's own thread, makes its
    // next wait return at once.
    void wake();
    // Wakes every loop of the process (ManualClock::advance).
    static void wakeAll();

    // --- Running (loop thread only) -----------------------------------------

    // One iteration. With `mayWait` false it never blocks: it runs exactly
    // what is due now. Returns true when a source, timer or task ran.
    bool runOnce(bool mayWait);
    // Runs iterations until `done()` is true (checked before each), stop() is
    // called, or `timeoutSeconds` of real time (not the installed clock's)
    // have passed. Returns done() on the way out. Another thread that makes
    // done() true must also wake the loop (a post or wake()) for it to be
    // seen before the next event.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Runs iterations until stop().
    void run();

    // Watches `fd` for `interest` (kReadable | kWritable). The call-back gets
    // the fd and the ready events; it may remove its own or other sources.
    // The loop never closes the fd. An fd that is closed without removing its
    // source is removed with one log line.
    SourceId addSource(int fd, unsigned interest, SourceCallback callback);
    // Changes the interest (0 pauses the source). Unknown ids are ignored.
    void setSourceInterest(SourceId id, unsigned interest);
    // Removes a source; its call-back is never called again. Unknown ids are ignored.
    void removeSource(SourceId id);

    // Adds a hook run at the start of every iteration, in the order added.
    ObserverId addObserver(Task hook);
    void removeObserver(ObserverId id);

    // The number of iterations run so far (loop thread).
    uint64_t iterationCount() const { return iterations_; }

    std::string description() const override;

protected:
    RunLoop() = default;
    ~RunLoop() override;

private:
    friend class Thread;
    friend class Timer;
    struct Waiter;
    struct ThreadState;
    static ThreadState& threadState();
    struct Posted {
        Task task;
        std::shared_ptr<Waiter> waiter;
    };
    struct Source {
        int fd;
        unsigned interest;
        std::shared_ptr<SourceCallback> callback;
    };
    using TimerKey = std::pair<double, uint64_t>;  // fire date, creation order

    static Ref<RunLoop> make();
    bool init();
    // Binds a loop made by make() to the calling thread as its current loop.
    static void adopt(const Ref<RunLoop>& loop);
    // Marks the loop ended: pending tasks are dropped (waiting senders return
    // false), timers invalidated, sources and observers removed. Loop thread.
    void finish();
    void setOuterPool(AutoreleasePool* pool) { outerPool_ = pool; }
    void assertCurrent(const char* what) const;

    bool iterate(bool mayWait, double maxWaitSeconds);
    void runObservers();
    // poll(); returns the ready sources as (id, revents).
    std::vector<std::pair<SourceId, short>> wait(bool mayWait, double maxWaitSeconds);
    int dispatchSources(const std::vector<std::pair<SourceId, short>>& ready, uint64_t generation);
    int fireTimers();
    int runPosted();
    void signalWake();

    // Timer bookkeeping, all under mutex_.
    void scheduleTimer(Timer* timer);
    void unscheduleTimer(Timer* timer);
    void rescheduleTimer(Timer* timer, double date);

    int wakeFd_ = -1;
    std::atomic<std::thread::id> owner_{};
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> stopRequested_{false};

    mutable std::mutex mutex_;  // guards everything below up to the marker
    bool closed_ = false;
    std::vector<Posted> posted_;
    std::map<TimerKey, Ref<Timer>> timers_;
    // --- loop-thread state
    std::map<SourceId, Source> sources_;
    std::vector<std::pair<ObserverId, std::shared_ptr<Task>>> observers_;
    uint64_t nextId_ = 1;
    uint64_t pollGeneration_ = 0;
    uint64_t iterations_ = 0;
    int depth_ = 0;
    AutoreleasePool* outerPool_ = nullptr;
    bool wakeFromWithin_ = false;  // wake() on the loop's thread: the next wait does not block
};

}  // namespace core
