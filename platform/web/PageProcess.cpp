// The page process, the parent's side (PageProcess.h).
#include "platform/web/PageProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

extern char** environ;

namespace web {
namespace {

constexpr const char* kProgramName = "varnotrek-page";

#if defined(__SANITIZE_ADDRESS__)
// Where this is true, spawn passes 0 as the memory limit and run arms a repeating tick, which
// leads to checkMemory; otherwise the tick comes once, at the deadline.
constexpr bool kReadsResidentSize = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReadsResidentSize = true;
#else
constexpr bool kReadsResidentSize = false;
#endif
#else
constexpr bool kReadsResidentSize = false;
#endif

bool isExecutable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::string runningProgramFolder() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // "/usr/bin/game" gives "/usr/bin".
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/'));
}

// Splits seconds for a timerfd: 2.5 becomes 2 s and 500000000 ns.
struct timespec timeSpec(double seconds) {
    struct timespec spec {};
    spec.tv_sec = time_t(seconds);
    spec.tv_nsec = long((seconds - double(spec.tv_sec)) * 1e9);
    if (spec.tv_sec == 0 && spec.tv_nsec == 0) spec.tv_nsec = 1;  // zero would disarm it
    return spec;
}

// "1 GiB", "256 MiB".
std::string bytesText(size_t bytes) {
    // Whole multiples of 1024 MiB print as GiB; the rest is rounded up to a full MiB, so 1.5 GiB
    // reads "1536 MiB" and a single byte "1 MiB".
    constexpr size_t kMiB = size_t(1) << 20;
    if (bytes % (kMiB << 10) == 0) return core::format("%zu GiB", bytes / (kMiB << 10));
    return core::format("%zu MiB", (bytes + kMiB - 1) / kMiB);
}

// The resident bytes of `pid` (0 when it cannot be read).
size_t residentBytes(pid_t pid) {
    FILE* file = std::fopen(core::format("/proc/%d/statm", int(pid)).c_str(), "r");
    if (!file) return 0;
    unsigned long size = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, both counted in pages,
    // hence the multiplication by the page size.
    const int read = std::fscanf(file, "%lu %lu", &size, &resident);
    std::fclose(file);
    return read == 2 ? size_t(resident) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// User and system time together, since the processor limit counts both.
double processorSeconds(const struct rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reaps `pid` once it has ended, on the run loop: never waits for it. Takes `pidfd`.
void reapLater(pid_t pid, int pidfd) {
    // The callback needs its own source id to remove itself, but the id exists only once addSource
    // has returned; the shared cell lets it be filled in afterwards.
    auto id = std::make_shared<core::RunLoop::SourceId>(0);
    *id =
        core::RunLoop::current()->addSource(pidfd, core::RunLoop::kReadable, [pid, pidfd, id](int, unsigned) {
            // Zero means the child has not ended yet, so the source stays. Both a reaped child and
            // an error end the watch.
            if (::waitpid(pid, nullptr, WNOHANG) == 0) return;
            core::RunLoop::current()->removeSource(*id);
            ::close(pidfd);
        });
}

}  // namespace

std::string PageProcess::programPath() {
    // A set, non-empty variable is taken as it is, with no check that the program exists; a wrong
    // path shows up later as a failed spawn.
    if (const char* set = std::getenv("VARNOTREK_PAGE_PROGRAM"); set && *set) return set;
    std::string folder = runningProgramFolder();
    if (isExecutable(folder + "/" + kProgramName)) return folder + "/" + kProgramName;
    // Climbs one folder a turn: from "/a/b" it tries "/a/b/app/", then "/a/app/", and stops when
    // the path is empty. It ends because the path from /proc/self/exe is absolute, so each cut
    // finds a slash.
    while (!folder.empty()) {
        const std::string candidate = folder + "/app/" + kProgramName;
        if (isExecutable(candidate)) return candidate;
        folder = folder.substr(0, folder.rfind('/'));
    }
    return kProgramName;
}

std::string PageProcess::messageFor(End end, const Limits& limits) {
    switch (end) {
        case End::ProcessorTime:
            return core::format("The page took longer than %g seconds to lay out.", limits.processorSeconds);
        case End::WallTime:
            return core::format("The page was not laid out within %g seconds.", limits.wallSeconds);
        case End::Memory:
            return "The page needed more than " + bytesText(limits.memoryBytes) + " of memory.";
        case End::NotStarted:
            return "The page could not be laid out (the layout process could not start).";
        case End::Stopped:
        case End::Replied:
            break;
    }
    return "The page could not be laid out (the layout process stopped).";
}

std::unique_ptr<PageProcess> PageProcess::start(const PageJob& job, const Limits& limits, Done done) {
    // spawn returns an object even on failure, with failedToStart_ set, so run can be called
    // without a check and reports the failure itself.
    std::unique_ptr<PageProcess> process = spawn(limits);
    process->run(job, std::move(done));
    return process;
}

void PageProcess::notStarted(const char* what) {
    // Reads errno, so a caller must have it hold the cause when it calls this.
    core::log("PageProcess: %s: %s", what, std::strerror(errno));
    failedToStart_ = true;
}

std::unique_ptr<PageProcess> PageProcess::spawn(const Limits& limits) {
    std::unique_ptr<PageProcess> process(new PageProcess);
    process->limits_ = limits;
    // The run loop callbacks hold this plain pointer. It stays good when the unique_ptr is moved,
    // and the destructor removes the sources before the object goes.
    PageProcess* self = process.get();
    // The job goes whole into a memory file (writing it never waits for the
    // process), the process told by a byte on its go pipe once it is there.
    const int jobFd = ::memfd_create("page-job", MFD_CLOEXEC);
    // Starting at -1 lets the failure path close just what was opened, whichever of the three
    // calls failed.
    int replyPipe[2] = {-1, -1}, goPipe[2] = {-1, -1};
    if (jobFd < 0 || ::pipe2(replyPipe, O_CLOEXEC) != 0 || ::pipe2(goPipe, O_CLOEXEC) != 0) {
        for (int fd : {jobFd, replyPipe[0], replyPipe[1], goPipe[0], goPipe[1]})
            if (fd >= 0) ::close(fd);
        self->notStarted("no files for the process");
        return process;
    }
    const std::string program = programPath();
    // Rounded up to whole seconds, the unit of RLIMIT_CPU: 2.5 is passed as "3". processEnded
    // compares with the limit rounded down.
    const std::string processor = core::format("%.0f", std::ceil(limits.processorSeconds));
    const std::string memory = core::format("%zu", kReadsResidentSize ? size_t(0) : limits.memoryBytes);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(processor.c_str()),
                               const_cast<char*>(memory.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The originals are close-on-exec, but the copies dup2 makes are not, so 3, 4 and 5 stay open
    // in the new program.
    posix_spawn_file_actions_adddup2(&actions, jobFd, 3);
    posix_spawn_file_actions_adddup2(&actions, replyPipe[1], 4);
    posix_spawn_file_actions_adddup2(&actions, goPipe[0], 5);
    posix_spawn_file_actions_addclosefrom_np(&actions, 6);  // none of the game's files
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's copies of the child's pipe ends are closed next. While the parent held the
    // write end of the reply pipe, readReply could not see the pipe's end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(replyPipe[1]);
    ::close(goPipe[0]);
    // The child is not reaped yet, so even if it has already ended its pid cannot have passed to
    // another process. The pidfd turns readable when it ends.
    const int pidfd = spawned == 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (spawned != 0 || pidfd < 0) {
        ::close(jobFd);
        ::close(replyPipe[0]);
        ::close(goPipe[1]);
        if (spawned == 0) {  // its end could not be heard: it does not run
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);  // just killed: ends at once
        }
        // posix_spawn returns its error number rather than setting errno, which notStarted reads.
        errno = spawned != 0 ? spawned : errno;
        self->notStarted(spawned != 0 ? program.c_str() : "no pidfd for the process");
        return process;
    }
    self->pid_ = pid;
    self->pidfd_ = pidfd;
    self->jobFd_ = jobFd;
    self->goFd_ = goPipe[1];
    // The read end is made non-blocking next: readReply reads until nothing is left, and a
    // blocking read would then stall the run loop.
    self->replyFd_ = replyPipe[0];
    ::fcntl(self->replyFd_, F_SETFL, ::fcntl(self->replyFd_, F_GETFL) | O_NONBLOCK);
    core::RunLoop* loop = core::RunLoop::current();
    self->replySource_ = loop->addSource(self->replyFd_, core::RunLoop::kReadable,
                                         [self](int, unsigned) { self->readReply(); });
    self->endSource_ = loop->addSource(self->pidfd_, core::RunLoop::kReadable,
                                       [self](int, unsigned) { self->processEnded(); });
    return process;
}

void PageProcess::run(const PageJob& job, Done done) {
    done_ = std::move(done);
    auto endLater = [this](End end) {
        // Posted rather than called, so done does not run inside run. The timer is kept so that
        // the destructor can invalidate it, and its reference is dropped before finish, which may
        // destroy this object.
        notStarted_ = core::RunLoop::current()->postAfter(0, [this, end] {
            notStarted_.reset();
            finish({end, {}, messageFor(end, limits_)});
        });
    };
    if (failedToStart_) {
        endLater(End::NotStarted);
        return;
    }
    if (ended_ || running_) {  // ended while it waited (or given a second job): no job runs
        endLater(End::Stopped);
        return;
    }
    // From here on processEnded passes the outcome to finish. The failures below therefore just
    // set killedFor_ and kill the process, and done is told once its end is heard.
    running_ = true;
    const std::string bytes = encodePageJob(job);
    size_t written = 0;
    while (written < bytes.size()) {  // at offsets: the file's position is the process's
        const ssize_t n = ::pwrite(jobFd_, bytes.data() + written, bytes.size() - written, off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    const char go = 1;
    // The go byte is sent only when the whole job is in the file, so the process does not start on
    // a part of one.
    const bool sent = written == bytes.size() && ::write(goFd_, &go, 1) == 1;
    ::close(goFd_);
    goFd_ = -1;
    if (!sent) {
        core::log("PageProcess: the job could not be written: %s", std::strerror(errno));
        killedFor_ = End::Stopped;
        ::kill(pid_, SIGKILL);  // its end is heard as any other
        return;
    }
    // Real time, whatever clock the run loop's timers follow (a test's, a
    // replay's stepped one): the deadline, and the memory checks where the
    // address space is not limited.
    deadline_ =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(limits_.wallSeconds));
    tickFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // Without memory checks one tick at the wall limit is enough. deadline_ was taken before the
    // timer is armed, so that single tick finds it passed. With them, the first tick comes after
    // 0.05 s, or sooner if the wall limit is shorter, and then every 0.05 s.
    const double first =
        kReadsResidentSize ? std::min(kMemoryCheckInterval, limits_.wallSeconds) : limits_.wallSeconds;
    struct itimerspec ticks {};
    ticks.it_value = timeSpec(first);
    if (kReadsResidentSize) ticks.it_interval = timeSpec(kMemoryCheckInterval);
    // Without the timer nothing would enforce the wall-clock limit, so the process is not left to
    // run.
    if (tickFd_ < 0 || ::timerfd_settime(tickFd_, 0, &ticks, nullptr) != 0) {
        core::log("PageProcess: no timer for the process's limits: %s", std::strerror(errno));
        killedFor_ = End::Stopped;
        ::kill(pid_, SIGKILL);
        return;
    }
    tickSource_ = core::RunLoop::current()->addSource(tickFd_, core::RunLoop::kReadable,
                                                      [this](int, unsigned) { tick(); });
}

PageProcess::~PageProcess() {
    if (notStarted_) notStarted_->invalidate();
    if (goFd_ >= 0) ::close(goFd_);  // an idle process reads the end and leaves
    if (jobFd_ >= 0) ::close(jobFd_);
    // ended_ is set once the child is reaped. Until then the pid is still this child's, so the
    // kill cannot hit another process.
    const bool running = pid_ > 0 && !ended_;
    stopWatching();
    if (running) {
        ::kill(pid_, SIGKILL);
        if (pidfd_ >= 0) {
            // stopWatching has already removed the old source on this pidfd. reapLater now owns
            // the descriptor, and -1 keeps the close below from touching it.
            reapLater(pid_, pidfd_);
            pidfd_ = -1;
        }
    }
    if (pidfd_ >= 0) ::close(pidfd_);
}

// Each source is removed before its descriptor is closed. Ids and descriptors are reset, so the
// destructor can call this again after processEnded. pidfd_ is left to the caller, which closes it
// or hands it to reapLater.
void PageProcess::stopWatching() {
    core::RunLoop* loop = core::RunLoop::current();
    if (replySource_) loop->removeSource(replySource_);
    if (endSource_) loop->removeSource(endSource_);
    replySource_ = endSource_ = 0;
    if (replyFd_ >= 0) ::close(replyFd_);
    replyFd_ = -1;
    if (tickSource_) loop->removeSource(tickSource_);
    tickSource_ = 0;
    if (tickFd_ >= 0) ::close(tickFd_);
    tickFd_ = -1;
}

void PageProcess::tick() {
    uint64_t expirations = 0;
    // Reading the count makes the timerfd unreadable until it next expires.
    if (::read(tickFd_, &expirations, sizeof expirations) < 0 && errno != EAGAIN) return;
    if (killedFor_) return;  // killed already: its end comes
    // The deadline is tested before memory, so a process past both limits is reported as WallTime.
    if (std::chrono::steady_clock::now() >= deadline_) {
        killedFor_ = End::WallTime;
        ::kill(pid_, SIGKILL);
    } else if (kReadsResidentSize) {
        checkMemory();
    }
}

void PageProcess::readReply() {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(replyFd_, buffer, sizeof buffer);
        if (n > 0) {
            reply_.append(buffer, size_t(n));
            // Past the cap the gathered bytes are dropped, and the loop goes on draining the pipe.
            // The outcome is Stopped, as killedFor_ outranks the reply in processEnded.
            if (reply_.size() > kMaxReplyBytes) {
                killedFor_ = End::Stopped;
                ::kill(pid_, SIGKILL);
                reply_.clear();
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A pipe at its end stays readable, so a source left in place would keep waking the loop.
        if (n == 0 && replySource_) {  // the process's end closed it: its end is heard on the pidfd
            core::RunLoop::current()->removeSource(replySource_);
            replySource_ = 0;
        }
        return;
    }
}

void PageProcess::checkMemory() {
    // A size that cannot be read counts as 0 and so passes; the next tick tries again.
    if (killedFor_ || residentBytes(pid_) <= limits_.memoryBytes) return;
    killedFor_ = End::Memory;
    ::kill(pid_, SIGKILL);
}

void PageProcess::processEnded() {
    int status = 0;
    struct rusage usage {};
    // wait4 reaps the child and also gives its processor time, needed below to tell the kernel's
    // kill at the limit from another. An error (-1) counts as ended too.
    const pid_t reaped = ::wait4(pid_, &status, WNOHANG, &usage);
    if (reaped == 0) return;  // not yet
    ended_ = true;
    // The pidfd may be heard before the reply pipe, so the rest of the reply is drained here,
    // before stopWatching closes the pipe.
    if (replyFd_ >= 0) readReply();  // what it wrote before it ended
    const std::string reply = std::move(reply_);
    const std::optional<End> killedFor = killedFor_;
    stopWatching();
    ::close(pidfd_);
    pidfd_ = -1;
    Outcome outcome;
    // The parent's own reason comes first: its SIGKILL looks the same in the status as one from
    // the kernel or from elsewhere.
    if (killedFor) {
        outcome.end = *killedFor;
    } else if (reaped > 0 && WIFSIGNALED(status) &&
               (WTERMSIG(status) == SIGXCPU ||
                (WTERMSIG(status) == SIGKILL &&
                 processorSeconds(usage) >= std::floor(limits_.processorSeconds)))) {
        // SIGXCPU is enough by itself, but SIGKILL counts only if the time used reaches the limit
        // rounded down. With a limit of 10, a SIGKILL after 10.1 s is ProcessorTime, and one after
        // 3 s is Stopped.
        outcome.end = End::ProcessorTime;  // the kernel's end at the processor limit
    } else if (reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory) {
        outcome.end = End::Memory;
    } else if (reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
               decodePageReply(reply, &outcome.reply)) {
        outcome.end = End::Replied;
    } else {
        // Also the end for exit status 0 with bytes that do not decode, and for exit statuses
        // other than 0 and kExitOutOfMemory.
        outcome.end = End::Stopped;
    }
    if (outcome.end != End::Replied) outcome.message = messageFor(outcome.end, limits_);
    if (running_) finish(std::move(outcome));  // one that ended while it waited tells its job (run)
}

void PageProcess::finish(Outcome outcome) {
    if (finished_) return;
    finished_ = true;
    // Moved to a local so that the function being run does not die with this object if it destroys
    // it. No member may be touched after the call.
    Done done = std::move(done_);
    if (done) done(std::move(outcome));  // may destroy this
}

}  // namespace web
