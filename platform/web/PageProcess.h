#pragma once
// The page process: one page's job (PageJob.h) run by the project's own
// program, varnotrek-page (page/PageMain.cpp), in a fresh process of its
// own, so the layout engine never runs on the game's thread nor in its
// memory, and a page that loops, swells or crashes the engine is refused
// with its cause. The game has threads (loaders, sound), so it is never
// forked: the program is spawned (posix_spawn) with only its two pipes
// open, and uses no GL, sound or network.
//
//   auto process = web::PageProcess::start(job, {}, [](web::PageProcess::Outcome outcome) { … });
//
// The job goes to the process in a memory file (its fd 3), read whole
// once a byte on its go pipe (its fd 5) says it is there; the reply comes
// back through a pipe (its fd 4),
// read as it comes on the run loop; the process's end is heard through a
// pidfd on the run loop, and the process reaped then (never waited for).
// `done` runs once, on a later turn of the calling thread's run loop, never
// inside start or after the process object has gone. Destroying it kills
// the process (its reaping still on the run loop).
//
// Limits, each past which the process is killed (or ends itself) and the
// page refused with the cause named (kProcessor*, kMemory*, kWall*):
//   - processor time, RLIMIT_CPU set by the process on itself before it
//     reads the job: the kernel ends it;
//   - memory, RLIMIT_AS set the same way: the allocation past it fails and
//     the process ends with kExitOutOfMemory. AddressSanitizer builds
//     reserve terabytes of address space, so there the process sets no such
//     limit and the parent reads its resident size from /proc every
//     kMemoryCheckInterval, killing it past the limit;
//   - wall-clock time, a timerfd of the parent on the run loop, in real
//     time whatever clock the loop's timers follow (a test's, a replay's
//     stepped one): the process is killed (SIGKILL).
// Any other end without a whole reply (a signal, a crash of the engine,
// bytes that are not a reply) is a stop.
//
// The program is found (programPath): VARNOTREK_PAGE_PROGRAM when set;
// else beside the running program; else in `app/` of a folder above it
// (the build tree, where tests and benchmarks run from other folders).
//
// Main thread or any thread with a run loop; one thread per process object.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/web/PageJob.h"

// Whether this build runs under a sanitizer, which runs the engine several
// times slower (PageProcess::kBuildSlowdown).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VT_PAGE_PROCESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VT_PAGE_PROCESS_SANITIZED 1
#endif
#endif

namespace web {

class PageProcess {
public:
    // A sanitizer build runs the engine three to five times slower, and its
    // tests run many at once: the default time limits stretch by this much
    // there, so a page is refused for its own cost, never for the build's.
#if defined(VT_PAGE_PROCESS_SANITIZED)
    static constexpr double kBuildSlowdown = 4;
#else
    static constexpr double kBuildSlowdown = 1;
#endif
    // An ordinary page is built in well under a second; ten leaves a slow
    // machine room, and no page holds the view longer.
    static constexpr double kProcessorSeconds = 10;
    // The engine's tree for the largest page within the markup limits takes
    // a few hundred MB; a page that asks for more is hostile.
    static constexpr size_t kMemoryBytes = size_t(1) << 30;
    // Processor time and waiting together: a machine busy with other work
    // gives the process its ten seconds more slowly.
    static constexpr double kWallSeconds = 20;
    // The process's priority (nice), set by itself: below the game's
    // threads, so a page building never takes the processor from a frame.
    static constexpr int kNiceness = 10;
    // AddressSanitizer builds: how often the resident size is read.
    static constexpr double kMemoryCheckInterval = 0.05;
    // The exit status of a process whose allocation failed.
    static constexpr int kExitOutOfMemory = 3;
    // The exit status of a process given a job it cannot read.
    static constexpr int kExitBadJob = 4;
    // The most bytes a reply may take.
    static constexpr size_t kMaxReplyBytes = size_t(256) << 20;

    struct Limits {
        double processorSeconds = kProcessorSeconds * kBuildSlowdown;
        size_t memoryBytes = kMemoryBytes;
        double wallSeconds = kWallSeconds * kBuildSlowdown;
        bool operator==(const Limits&) const = default;
    };

    enum class End {
        Replied,        // reply holds the answer
        ProcessorTime,  // past Limits::processorSeconds
        Memory,         // past Limits::memoryBytes
        WallTime,       // past Limits::wallSeconds
        Stopped,        // crashed, or ended without a reply
        NotStarted,     // the program could not be started
    };
    struct Outcome {
        End end = End::Stopped;
        PageReply reply;      // End::Replied
        std::string message;  // otherwise: one line for people, the cause named
    };
    using Done = std::function<void(Outcome)>;

    // Null never: a process that cannot start reports End::NotStarted on a later turn.
    static std::unique_ptr<PageProcess> start(const PageJob& job, const Limits& limits, Done done);
    // start in two steps: a process spawned ahead of its job, which starts
    // (the program loaded, its limits set) and waits for it, so a page
    // arriving later does not wait for that; then its one job. Its wall-clock
    // limit counts from run. A process that ended while it waited, or one
    // given a second job, reports End::Stopped on a later turn.
    static std::unique_ptr<PageProcess> spawn(const Limits& limits);
    void run(const PageJob& job, Done done);
    const Limits& limits() const { return limits_; }
    // Whether it waits for its job (spawned, alive, not run).
    bool isWaiting() const { return pid_ > 0 && !running_ && !ended_; }
    ~PageProcess();
    PageProcess(const PageProcess&) = delete;
    PageProcess& operator=(const PageProcess&) = delete;

    // The process's id (0 when none started), for tests.
    pid_t pid() const { return pid_; }
    // The page process's program (above).
    static std::string programPath();
    // The message for an end that is not a reply.
    static std::string messageFor(End end, const Limits& limits);

private:
    PageProcess() = default;
    void notStarted(const char* what);
    void readReply();
    void processEnded();
    // The timerfd's tick: past the deadline the process is killed; else
    // its memory is checked where that is read (AddressSanitizer builds).
    void tick();
    void checkMemory();
    void finish(Outcome outcome);
    void stopWatching();

    Limits limits_;
    Done done_;
    pid_t pid_ = 0;
    int pidfd_ = -1;
    int replyFd_ = -1;
    int jobFd_ = -1;  // the memory file the job is written into
    int goFd_ = -1;   // the pipe whose byte tells the process its job is there
    bool failedToStart_ = false;
    bool running_ = false;
    core::RunLoop::SourceId replySource_ = 0;
    core::RunLoop::SourceId endSource_ = 0;
    std::chrono::steady_clock::time_point deadline_;  // the wall-clock limit, in real time
    int tickFd_ = -1;                                 // a timerfd: the deadline, the memory checks
    core::RunLoop::SourceId tickSource_ = 0;
    core::Ref<core::Timer> notStarted_;
    std::optional<End> killedFor_;  // the parent killed it past this limit
    std::string reply_;
    bool finished_ = false;  // done was told
    bool ended_ = false;     // the process has ended and been reaped
};

}  // namespace web
