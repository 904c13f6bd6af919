// Sections: loops and threads · posting · timers · sources and observers · running

#include "platform/core/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <set>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"

namespace core {

namespace {

// A wait without end: infinity loses to a finite time-out in std::min, and wait() turns it into a
// null timespec.
constexpr double kForever = std::numeric_limits<double>::infinity();

// The main loop, reachable from any thread: made by initMain() and never
// destroyed (see RunLoop.h).
struct MainLoopSlot {
    std::mutex mutex;
    // A count of its own, so the main loop outlives the ThreadState of its thread.
    Ref<RunLoop> holder;
    // Read without the mutex by main(), mainOrNull() and isMainThread(); the mutex serialises
    // initMain().
    std::atomic<RunLoop*> loop{nullptr};
};
MainLoopSlot& mainLoopSlot() {
    static auto* slot = new MainLoopSlot;
    return *slot;
}

// Every live loop, for wakeAll(). Never destroyed: the main loop may be
// released during static destruction, after a static set would be gone.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<RunLoop*>& registry() {
    static auto* loops = new std::set<RunLoop*>;
    return *loops;
}

// Real elapsed time for runUntil()'s deadline, independent of core::Clock, which drives the timers
// and may not advance by itself.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A hang-up counts as readable so that the call-back reads and meets the end of the stream. An
// error sets all three bits, so a call-back watching just one direction still notices it.
unsigned eventsFrom(short revents) {
    unsigned events = 0;
    if (revents & (POLLIN | POLLHUP | POLLERR)) events |= RunLoop::kReadable;
    if (revents & (POLLOUT | POLLERR)) events |= RunLoop::kWritable;
    if (revents & POLLERR) events |= RunLoop::kError;
    return events;
}

}  // namespace

// The calling thread's loop and, on the main thread, the outer pool that
// initMain() made. Destroyed at thread exit: the loop is finished first.
struct RunLoop::ThreadState {
    Ref<RunLoop> loop;
    std::unique_ptr<AutoreleasePool> pool;
    ~ThreadState() {
        if (loop) loop->finish();
        loop = nullptr;
        pool.reset();
    }
};
RunLoop::ThreadState& RunLoop::threadState() {
    static thread_local ThreadState state;
    return state;
}

// Shared by performAndWait() and the loop for one task: the sender sleeps until `done`, then reads
// whether the task ran and what it threw. Both hold it by shared_ptr, so neither side has to
// outlast the other.
struct RunLoop::Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;

    void finish(bool didRun, std::exception_ptr e = nullptr) {
        std::lock_guard<std::mutex> g(mutex);
        done = true;
        ran = didRun;
        error = std::move(e);
        cv.notify_all();
    }
};

// --- Loops and threads -------------------------------------------------------

Ref<RunLoop> RunLoop::make() {
    Ref<RunLoop> loop(new RunLoop);
    if (!loop->init())
        fatal(format("run loop: cannot make its wake-up descriptor: %s", std::strerror(errno)));
    return loop;
}

// Joins the registry only once the descriptor exists, so wakeAll() does not meet a loop it cannot
// signal.
bool RunLoop::init() {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) return false;
    std::lock_guard<std::mutex> g(registryMutex());
    registry().insert(this);
    return true;
}

RunLoop::~RunLoop() {
    {
        // Leaves the registry before the descriptor is closed: wakeAll() signals under the same
        // mutex, so it cannot write to a descriptor number that has been closed or reused.
        std::lock_guard<std::mutex> g(registryMutex());
        registry().erase(this);
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RunLoop::adopt(const Ref<RunLoop>& loop) {
    CORE_ASSERT(!threadState().loop || threadState().loop == loop, "this thread already has a run loop");
    threadState().loop = loop;
    loop->owner_.store(std::this_thread::get_id(), std::memory_order_release);
}

// Makes the thread's loop on first use, so merely asking for it binds a new loop to the calling
// thread.
RunLoop* RunLoop::current() {
    if (!threadState().loop) adopt(make());
    return threadState().loop.get();
}

// Calling it again on the same thread returns the same loop and changes nothing; another thread
// fails the assertion. The outer pool is made only if the thread has none yet, and iterate()
// drains it between outermost iterations.
RunLoop* RunLoop::initMain() {
    RunLoop* loop = current();
    MainLoopSlot& slot = mainLoopSlot();
    std::lock_guard<std::mutex> g(slot.mutex);
    RunLoop* main = slot.loop.load(std::memory_order_acquire);
    CORE_ASSERT(main == nullptr || main == loop, "the main run loop belongs to another thread");
    if (!main) {
        slot.holder = Ref<RunLoop>(loop);
        slot.loop.store(loop, std::memory_order_release);
        if (!AutoreleasePool::current()) {
            threadState().pool = std::make_unique<AutoreleasePool>();
            loop->setOuterPool(threadState().pool.get());
        }
    }
    return loop;
}

RunLoop* RunLoop::main() {
    RunLoop* main = mainLoopSlot().loop.load(std::memory_order_acquire);
    CORE_ASSERT(main != nullptr, "the main run loop is not set up: call core::RunLoop::initMain() first");
    return main;
}

RunLoop* RunLoop::mainOrNull() {
    return mainLoopSlot().loop.load(std::memory_order_acquire);
}

bool RunLoop::isMainThread() {
    RunLoop* main = mainLoopSlot().loop.load(std::memory_order_acquire);
    return main && main->isCurrent();
}

bool RunLoop::isCurrent() const {
    return owner_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

// Guards the members that have no lock: sources_, observers_ and the polling state belong to the
// loop's thread, whereas posted_ and timers_ are shared under mutex_.
void RunLoop::assertCurrent(const char* what) const {
    CORE_ASSERT(isCurrent(), format("RunLoop::%s called off the loop's thread", what));
}

// Closes the loop for good. Queue and timers are swapped out under the lock and dealt with after
// it, because invalidate() comes back through unscheduleTimer(), which takes mutex_. Waiting
// senders are released with `ran` false, so their performAndWait() returns false instead of
// sleeping forever. A second call returns at once.
void RunLoop::finish() {
    std::vector<Posted> posted;
    std::map<TimerKey, Ref<Timer>> timers;
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (closed_) return;
        closed_ = true;
        posted.swap(posted_);
        timers.swap(timers_);
        for (auto& [key, timer] : timers) timer->inLoop_ = false;
    }
    for (auto& p : posted)
        if (p.waiter) p.waiter->finish(false);
    for (auto& [key, timer] : timers) timer->invalidate();
    sources_.clear();
    observers_.clear();
}

std::string RunLoop::description() const {
    std::lock_guard<std::mutex> g(mutex_);
    return describe(this, "Timers = %zu, Posted = %zu", timers_.size(), posted_.size());
}

// --- Posting -----------------------------------------------------------------

void RunLoop::signalWake() {
    // One write per sleep is enough: the loop clears the flag after reading
    // the descriptor and before taking the queue, so a post that finds the
    // flag set is seen by an iteration that has yet to take the queue.
    // Read before the exchange: a socket or a queue that wakes the loop for
    // every item finds the flag set nearly always, and a plain load keeps
    // that case free of a locked write.
    if (wakePending_.load(std::memory_order_acquire)) return;
    // Of several threads that got past the load, only the one that turns the flag from false to
    // true writes.
    if (wakePending_.exchange(true, std::memory_order_acq_rel)) return;
    uint64_t one = 1;
    ssize_t n;
    do {
        n = ::write(wakeFd_, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
}

void RunLoop::wake() {
    if (isCurrent()) {
        // The loop's own thread is not in its wait: the next wait only has
        // to return at once, which needs no write to the descriptor (nor
        // the read that would drain it).
        wakeFromWithin_ = true;
        return;
    }
    signalWake();
}

// Holding the registry lock throughout keeps each loop from finishing its destructor while it is
// being signalled.
void RunLoop::wakeAll() {
    std::lock_guard<std::mutex> g(registryMutex());
    for (RunLoop* loop : registry()) loop->signalWake();
}

// Tasks run in the order posted, on the loop's thread. The wake-up follows the push, so the woken
// iteration finds the task; false means the loop is closed and the task will not run.
bool RunLoop::post(Task task) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (closed_) return false;
        posted_.push_back(Posted{std::move(task), nullptr});
    }
    signalWake();
    return true;
}

// One lock and one wake-up for the whole batch, so the tasks stay adjacent in the queue and either
// all of them are queued or, on a closed loop, none.
bool RunLoop::postAll(std::vector<Task> tasks) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (closed_) return false;
        for (Task& task : tasks) posted_.push_back(Posted{std::move(task), nullptr});
    }
    signalWake();
    return true;
}

bool RunLoop::performAndWait(Task task) {
    // Queued from the loop's own thread, the task would wait for an iteration that cannot start
    // while this call blocks. Running it directly also lets it overtake tasks already posted.
    if (isCurrent()) {
        task();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (closed_) return false;
        posted_.push_back(Posted{std::move(task), waiter});
    }
    signalWake();
    std::exception_ptr error;
    bool ran;
    {
        std::unique_lock<std::mutex> lock(waiter->mutex);
        waiter->cv.wait(lock, [&] { return waiter->done; });
        // Taken out so that the exception is freed on this thread, whichever
        // thread drops the waiter last.
        error = std::move(waiter->error);
        ran = waiter->ran;
    }
    // What the task threw on the loop's thread reaches the sender here, so the loop itself carries
    // on undisturbed.
    if (error) std::rethrow_exception(error);
    return ran;
}

bool RunLoop::performOnMainThread(Task task, bool waitUntilDone) {
    RunLoop* loop = main();
    return waitUntilDone ? loop->performAndWait(std::move(task)) : loop->post(std::move(task));
}

Ref<Timer> RunLoop::postAfter(double delay, Task task) {
    Ref<Timer> timer = Timer::timerWithInterval(
        delay, [task = std::move(task)](Timer*) { task(); }, false);
    addTimer(timer);
    return timer;
}

Ref<Timer> RunLoop::performAfter(double delay, Object* target, SenderSelector selector, Object* argument) {
    CORE_ASSERT(target != nullptr && selector, "performAfter needs a target and a selector");
    // The call-back's captures keep target and argument alive until the timer lets go of it, even
    // if the caller drops them meanwhile.
    Ref<Object> keptTarget(target), keptArgument(argument);
    Ref<Timer> timer = Timer::timerWithInterval(
        delay,
        [keptTarget, keptArgument, selector](Timer*) { selector(keptTarget.get(), keptArgument.get()); },
        false);
    // Set before addTimer(): once the timer is in the map, cancelPerforms() on another thread may
    // read it.
    timer->performTarget_ = target;
    addTimer(timer);
    return timer;
}

// Matches are collected under the lock and invalidated after it, since invalidate() takes the same
// lock in unscheduleTimer(). A null target cancels nothing.
void RunLoop::cancelPerforms(const Object* target) {
    std::vector<Ref<Timer>> cancelled;
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (auto& [key, timer] : timers_)
            if (target && timer->performTarget_ == target) cancelled.push_back(timer);
    }
    for (auto& t : cancelled) t->invalidate();
}

// --- Timers ------------------------------------------------------------------

void RunLoop::addTimer(Timer* timer) {
    if (!timer) return;
    {
        std::lock_guard<std::mutex> g(timer->mutex_);
        if (!timer->isValid()) return;
        Ref<RunLoop> owner = timer->loop_.lock();
        CORE_ASSERT(!owner || owner.get() == this, "a timer is scheduled on one run loop only");
        if (owner) return;
        timer->loop_ = Weak<RunLoop>(this);
    }
    scheduleTimer(timer);
    // The loop's own thread needs no signal: its next wait() works out the earliest fire date
    // afresh. Another thread may have to cut short a wait that is already too long.
    if (!isCurrent()) signalWake();
}

void RunLoop::scheduleTimer(Timer* timer) {
    std::lock_guard<std::mutex> g(mutex_);
    // Re-checked under the loop's lock: an invalidate() that ran in between
    // has already been through unscheduleTimer().
    if (closed_ || !timer->isValid() || timer->inLoop_) return;
    // The key is the fire date with order_ breaking ties. While a timer is in the map its
    // fireDate_ must equal the key's date, or later lookups would miss the entry; so the date
    // changes only under mutex_, together with the entry.
    timers_.emplace(TimerKey(timer->fireDate(), timer->order_), Ref<Timer>(timer));
    timer->inLoop_ = true;
}

void RunLoop::unscheduleTimer(Timer* timer) {
    Ref<Timer> dropped;  // released after the lock
    std::lock_guard<std::mutex> g(mutex_);
    if (!timer->inLoop_) return;
    auto it = timers_.find(TimerKey(timer->fireDate(), timer->order_));
    if (it != timers_.end()) {
        dropped = std::move(it->second);
        timers_.erase(it);
    }
    timer->inLoop_ = false;
}

// Takes the entry out under its old date, stores the new date and puts it back, all under one
// lock. A timer outside the map is inserted too, which is how a one-shot timer can be re-armed
// from its own call-back.
void RunLoop::rescheduleTimer(Timer* timer, double date) {
    {
        Ref<Timer> kept;  // released after the lock
        std::lock_guard<std::mutex> g(mutex_);
        if (timer->inLoop_) {
            auto it = timers_.find(TimerKey(timer->fireDate(), timer->order_));
            if (it != timers_.end()) {
                kept = std::move(it->second);
                timers_.erase(it);
            }
        } else {
            kept = Ref<Timer>(timer);
        }
        timer->fireDate_.store(date, std::memory_order_release);
        if (!closed_ && timer->isValid()) {
            timers_.emplace(TimerKey(date, timer->order_), std::move(kept));
            timer->inLoop_ = true;
        } else {
            timer->inLoop_ = false;
        }
    }
    if (!isCurrent()) signalWake();
}

size_t RunLoop::timerCount() const {
    std::lock_guard<std::mutex> g(mutex_);
    return timers_.size();
}

double RunLoop::nextFireDate() const {
    std::lock_guard<std::mutex> g(mutex_);
    return timers_.empty() ? kForever : timers_.begin()->first.first;
}

// Fires what is due at a single reading of the clock. The Refs in `due` keep timers alive through
// the call-backs, and timers added by a call-back wait for the next pass. Each timer is moved or
// taken out of the map before its call-back runs, so the call-back may invalidate or reschedule
// it, and no lock is held meanwhile.
int RunLoop::fireTimers() {
    double now = clockNow();
    std::vector<Ref<Timer>> due;
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (auto it = timers_.begin(); it != timers_.end() && it->first.first <= now; ++it)
            due.push_back(it->second);
    }
    int fired = 0;
    for (Ref<Timer>& timer : due) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            // An earlier call-back may have invalidated or moved this timer.
            double date = timer->fireDate();
            if (!timer->inLoop_ || date > now) continue;
            timers_.erase(TimerKey(date, timer->order_));
            if (timer->repeats_) {
                double interval = timer->interval_;
                // Skips missed dates while keeping the rhythm: due at 10 with interval 0.5 and now
                // 11.2, floor(2.4) + 1 = 3 intervals give 11.5, so the timer fires once instead of
                // three times. The loop below covers rounding that leaves the result at or before
                // now.
                double next = date + interval * std::max(1.0, std::floor((now - date) / interval) + 1.0);
                while (next <= now) next += interval;
                timer->fireDate_.store(next, std::memory_order_release);
                timers_.emplace(TimerKey(next, timer->order_), timer);
            } else {
                timer->inLoop_ = false;
            }
        }
        ++fired;
        bool oneShot = !timer->repeats_;
        // A destructor, so that it also runs when the call-back throws. A one-shot timer is
        // invalidated after firing unless its call-back rescheduled it, which shows as inLoop_
        // being true again.
        struct AfterCall {
            RunLoop* loop;
            Timer* timer;
            bool oneShot;
            ~AfterCall() {
                if (!oneShot) return;
                bool rearmed;
                {
                    std::lock_guard<std::mutex> g(loop->mutex_);
                    rearmed = timer->inLoop_;
                }
                if (!rearmed) timer->invalidate();
            }
        } after{this, timer.get(), oneShot};
        timer->fire();
    }
    return fired;
}

// --- Sources and observers -----------------------------------------------------

RunLoop::SourceId RunLoop::addSource(int fd, unsigned interest, SourceCallback callback) {
    assertCurrent("addSource");
    CORE_ASSERT(fd >= 0, format("RunLoop::addSource: invalid file descriptor %d", fd));
    CORE_ASSERT(callback != nullptr, "RunLoop::addSource: a call-back is required");
    // Sources and observers draw from one counter, so an id of one kind is not repeated by the
    // other.
    SourceId id = nextId_++;
    sources_.emplace(id, Source{fd, interest & (kReadable | kWritable),
                                std::make_shared<SourceCallback>(std::move(callback))});
    return id;
}

// Zero interest mutes a source without removing it: wait() leaves it out of the poll set, so not
// even a hang-up is reported. Unknown ids are ignored.
void RunLoop::setSourceInterest(SourceId id, unsigned interest) {
    assertCurrent("setSourceInterest");
    auto it = sources_.find(id);
    if (it != sources_.end()) it->second.interest = interest & (kReadable | kWritable);
}

void RunLoop::removeSource(SourceId id) {
    assertCurrent("removeSource");
    sources_.erase(id);
}

RunLoop::ObserverId RunLoop::addObserver(Task hook) {
    assertCurrent("addObserver");
    CORE_ASSERT(hook != nullptr, "RunLoop::addObserver: a hook is required");
    ObserverId id = nextId_++;
    observers_.emplace_back(id, std::make_shared<Task>(std::move(hook)));
    return id;
}

void RunLoop::removeObserver(ObserverId id) {
    assertCurrent("removeObserver");
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [id](const auto& o) { return o.first == id; }),
        observers_.end());
}

void RunLoop::runObservers() {
    if (observers_.empty()) return;
    auto snapshot = observers_;  // hooks may add or remove observers
    // The snapshot's shared_ptr lets a hook remove itself while running. A hook removed by an
    // earlier one is skipped, and one added during the pass first runs in the next.
    for (auto& [id, hook] : snapshot) {
        bool present = std::any_of(observers_.begin(), observers_.end(),
                                   [id = id](const auto& o) { return o.first == id; });
        if (present) (*hook)();
    }
}

int RunLoop::dispatchSources(const std::vector<std::pair<SourceId, short>>& ready, uint64_t generation) {
    int handled = 0;
    for (auto [id, revents] : ready) {
        // A nested iteration inside a call-back polled again: what is left of
        // this list is stale.
        if (pollGeneration_ != generation) break;
        auto it = sources_.find(id);
        if (it == sources_.end()) continue;  // removed by an earlier call-back
        int fd = it->second.fd;
        // Kept in the poll set, a closed descriptor would make every ppoll return at once and the
        // loop would spin.
        if (revents & POLLNVAL) {
            log("run loop: file descriptor %d was closed while watched; its source is removed", fd);
            sources_.erase(it);
            continue;
        }
        std::shared_ptr<SourceCallback> callback = it->second.callback;  // survives removal
        ++handled;
        (*callback)(fd, eventsFrom(revents));
    }
    return handled;
}

// --- Running -----------------------------------------------------------------

std::vector<std::pair<RunLoop::SourceId, short>> RunLoop::wait(bool mayWait, double maxWaitSeconds) {
    // Sleeps until a source is ready, a wake-up arrives or the time is up, and returns the ready
    // sources. A wake() from the loop's own thread is used up here by making this one wait not
    // sleep.
    double timeout = mayWait && !wakeFromWithin_ ? maxWaitSeconds : 0;
    wakeFromWithin_ = false;
    if (timeout > 0) {
        bool pending;
        {
            std::lock_guard<std::mutex> g(mutex_);
            pending = !posted_.empty();
        }
        if (pending || stopRequested_.load(std::memory_order_acquire)) timeout = 0;
    }
    if (timeout > 0) {
        double next = nextFireDate();
        if (next != kForever) {
            Clock& clock = Clock::current();
            double untilNext = std::max(0.0, next - clock.now());
            // With a clock that is moved by hand, sleeping brings no timer closer, so only a timer
            // already due shortens the wait.
            if (clock.advancesByItself() || untilNext == 0) timeout = std::min(timeout, untilNext);
        }
    }

    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    // Slot 0 is the wake-up descriptor, so fds[i] belongs to ids[i - 1].
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (auto& [id, source] : sources_) {
        if (!source.interest) continue;
        short events = 0;
        if (source.interest & kReadable) events |= POLLIN;
        if (source.interest & kWritable) events |= POLLOUT;
        fds.push_back(pollfd{source.fd, events, 0});
        ids.push_back(id);
    }

    timespec ts{};
    timespec* tsp = nullptr;
    if (timeout != kForever) {
        // Round up so that a timer is due when the wait ends.
        double ns = std::ceil(std::max(0.0, timeout) * 1e9);
        // The cap of 1e18 ns, a billion seconds, keeps the conversion to time_t in range. A
        // time-out of 1.5 s becomes 1 s and 500000000 ns.
        ns = std::min(ns, 1e18);
        ts.tv_sec = static_cast<time_t>(ns / 1e9);
        ts.tv_nsec = static_cast<long>(ns - static_cast<double>(ts.tv_sec) * 1e9);
        tsp = &ts;
    }
    int n = ::ppoll(fds.data(), fds.size(), tsp, nullptr);
    ++pollGeneration_;
    std::vector<std::pair<SourceId, short>> ready;
    if (n <= 0) return ready;  // time-out, or EINTR: nothing to do this time
    if (fds[0].revents & POLLIN) {
        uint64_t count;
        while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
        // Cleared after the read: cleared before it, a new post could write and have its count
        // drained here, leaving the flag set with nothing to read, and later posts would no longer
        // wake the loop.
        wakePending_.store(false, std::memory_order_release);
    }
    for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents) ready.emplace_back(ids[i - 1], fds[i].revents);
    return ready;
}

int RunLoop::runPosted() {
    std::vector<Posted> batch;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Takes the whole queue at once, so tasks posted by these tasks run in the next iteration
        // and cannot starve sources and timers.
        batch.swap(posted_);
    }
    size_t i = 0;
    try {
        for (; i < batch.size(); ++i) {
            Posted& p = batch[i];
            if (!p.waiter) {
                p.task();
                continue;
            }
            std::exception_ptr error;
            try {
                p.task();
            } catch (...) {
                error = std::current_exception();  // belongs to the waiting sender
            }
            p.waiter->finish(true, std::move(error));
        }
    } catch (...) {
        // Keep what has not run for the next iteration, ahead of newer posts.
        std::lock_guard<std::mutex> g(mutex_);
        // Starts after the task that threw, which is not retried: if the third of five throws, the
        // fourth and fifth go back.
        posted_.insert(posted_.begin(),
                       std::make_move_iterator(batch.begin() + static_cast<ptrdiff_t>(i) + 1),
                       std::make_move_iterator(batch.end()));
        throw;
    }
    return static_cast<int>(batch.size());
}

// One turn: observers, wait, sources, timers, then posted tasks. True when a source, timer or task
// was handled; observers do not count.
bool RunLoop::iterate(bool mayWait, double maxWaitSeconds) {
    int handled = 0;
    {
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(depth_);
        ++iterations_;
        AutoreleasePool pool;  // what this iteration autoreleases dies with it
        runObservers();
        // Read after the observers, as a hook may run a nested iteration that polls. wait() raises
        // the counter by one, so a larger value in dispatchSources() means a call-back polled
        // again.
        uint64_t generation = pollGeneration_ + 1;
        auto ready = wait(mayWait, maxWaitSeconds);
        handled += dispatchSources(ready, generation);
        handled += fireTimers();
        handled += runPosted();
    }
    // The iteration's own pool is gone by now. Only the outermost turn drains the outer pool,
    // because code around a nested one may still use objects held there; a pool opened by the
    // caller on top also prevents it.
    if (depth_ == 0 && outerPool_ && AutoreleasePool::current() == outerPool_) outerPool_->drain();
    return handled > 0;
}

bool RunLoop::runOnce(bool mayWait) {
    assertCurrent("runOnce");
    return iterate(mayWait, kForever);
}

// Tests the condition before each turn, so nothing is iterated when it already holds. On a stop or
// at the deadline the result is a last look at the condition.
bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    assertCurrent("runUntil");
    double deadline = realNow() + timeoutSeconds;
    for (;;) {
        if (done()) return true;
        if (stopRequested_.exchange(false, std::memory_order_acq_rel)) return done();
        double remaining = deadline - realNow();
        if (remaining <= 0) return done();
        iterate(true, remaining);
    }
}

// A stop() made beforehand counts: the request is consumed and no iteration runs.
void RunLoop::run() {
    assertCurrent("run");
    while (!stopRequested_.exchange(false, std::memory_order_acq_rel)) iterate(true, kForever);
}

// The request ends one run() or runUntil(), the first to consume it; when they are nested that is
// the innermost. The signal ends a wait in progress, so any thread may call this.
void RunLoop::stop() {
    stopRequested_.store(true, std::memory_order_release);
    signalWake();
}

}  // namespace core
