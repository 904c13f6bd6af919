#pragma once
// For hostile-input tables: runs a piece of work in a forked child process
// and reports how it ended — its exit status or signal, whether it ran past
// its time limit (it is then killed), its processor and wall time and its
// peak resident memory (the child's maximum RSS). A crash, a hang or a
// memory blow-up in the work fails one table row, not the whole test binary.
//
// The limits are those of an optimised build; under the sanitizers, which
// slow code down and add shadow memory, runsWithinLimits scales them up.
// Lines the work logs (core::log) in the child are handed to the parent's
// log when the child ends, in order, so the test's log check holds them as
// its own: a row declares what its input makes the work log.
//
// IsolatedChild is the same door for a child the parent watches while it
// runs and ends itself (a writer killed mid-write): every child a test
// forks goes through one of the two (scripts/checks/forks.py refuses a bare
// fork in tests), so no child's lines escape the parent's log check.
//
// Call from a test's main thread, before the test starts threads of its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace core::testing {

struct IsolatedLimits {
    // Processor time (user + system) the work may use. It is judged by
    // processor time, not wall time, so a loaded machine does not fail a
    // row; a child that uses none and never ends (blocked) is killed when
    // its wall time reaches kWallBackstop times this.
    double seconds = 5;
    long maxResidentMiB = 600;  // peak resident memory allowed
};

inline constexpr double kWallBackstop = 10;

struct IsolatedRun {
    bool started = false;     // false when fork() failed
    int exitCode = -1;        // when it exited normally
    int signal = 0;           // the signal that ended it, if any
    bool timedOut = false;    // ran out of processor time, or killed at the wall-time backstop
    double seconds = 0;       // wall time
    double cpuSeconds = 0;    // processor time, user + system
    long maxResidentKiB = 0;  // the child's maximum RSS
    long inheritedKiB = 0;    // the parent's anonymous RSS when it forked: the child starts with those pages

    // What the work itself added to the memory it started with.
    long ownResidentKiB() const { return maxResidentKiB > inheritedKiB ? maxResidentKiB - inheritedKiB : 0; }

    std::string describe() const {
        if (!started) return "the child process could not be started";
        char text[160];
        if (timedOut)
            std::snprintf(text, sizeof text,
                          "killed after %.2f s of processor time, %.2f s of wall time (time limit)",
                          cpuSeconds, seconds);
        else if (signal)
            std::snprintf(text, sizeof text, "ended by signal %d (%s) after %.2f s", signal,
                          strsignal(signal), seconds);
        else
            std::snprintf(text, sizeof text, "exited %d after %.2f s", exitCode, seconds);
        return std::string(text) + ", peak memory " + std::to_string(ownResidentKiB() / 1024) +
               " MiB above the " + std::to_string(inheritedKiB / 1024) + " MiB it started with";
    }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// The limits as they apply to this build: unoptimised, instrumented code
// with shadow memory gets ten times the time and four times the memory.
inline IsolatedLimits sanitizerScaled(IsolatedLimits limits) {
    if (kSanitizedBuild) {
        limits.seconds *= 10;
        limits.maxResidentMiB *= 4;
    }
    return limits;
}

// This process's anonymous resident memory now (RssAnon: its heap and
// stacks), or 0 when it cannot be read. A forked child starts with exactly
// these pages resident; the pages of files (the binary, the libraries) it
// maps again only as it touches them, so they are not subtracted.
inline long anonymousResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

inline double secondsOf(timeval time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// The log lines of a child, carried to its parent through a pipe: each line
// its length (4 bytes) then its bytes. The parent keeps at most kMaxBytes
// of them (a hostile input that logs without end is bounded) and says so.
class ChildLogLines {
public:
    static constexpr size_t kMaxBytes = 4 << 20;

    ChildLogLines() {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~ChildLogLines() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    ChildLogLines(const ChildLogLines&) = delete;
    ChildLogLines& operator=(const ChildLogLines&) = delete;

    // In the child: every later line goes into the pipe.
    void sendFromChild() {
        close(std::exchange(fds_[0], -1));
        const int fd = fds_[1];
        // One write a line: a line shorter than the pipe's atomic size
        // (4 KiB) is in the pipe whole or not at all when a kill ends the
        // child.
        core::setLogSink([fd](std::string_view line) {
            const uint32_t size = uint32_t(std::min<size_t>(line.size(), UINT32_MAX));
            std::string frame(sizeof size, '\0');
            std::memcpy(frame.data(), &size, sizeof size);
            frame.append(line.data(), size);
            writeAll(fd, frame.data(), frame.size());
        });
    }
    // In the parent, once forked: only the child writes.
    void closeWriteEnd() {
        close(std::exchange(fds_[1], -1));
        if (fds_[0] >= 0) fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    // In the parent: what has come so far (call while waiting, so a child
    // that logs much never blocks on a full pipe).
    void drain() {
        if (fds_[0] < 0) return;
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(fds_[0], chunk, sizeof chunk);
            if (got <= 0) return;
            if (bytes_.size() < kMaxBytes)
                bytes_.append(chunk, std::min(size_t(got), kMaxBytes - bytes_.size()));
            else
                cut_ = true;
        }
    }
    // In the parent, once the child has ended: its lines into this process's
    // log. A child the parent killed may have been cut in the middle of a
    // long line: with `killed`, that last piece is dropped unsaid.
    void handOn(bool killed = false) {
        drain();
        size_t at = 0;
        while (bytes_.size() - at >= sizeof(uint32_t)) {
            uint32_t size = 0;
            std::memcpy(&size, bytes_.data() + at, sizeof size);
            at += sizeof size;
            if (size > bytes_.size() - at) break;
            core::logLine(std::string_view(bytes_).substr(at, size));
            at += size;
        }
        if (cut_ || (at < bytes_.size() && !killed))
            core::logLine("the isolated work's log was cut at " + std::to_string(kMaxBytes) + " bytes");
        bytes_.clear();
    }

private:
    static void writeAll(int fd, const void* data, size_t size) {
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t put = write(fd, at, size);
            if (put <= 0) return;
            at += put;
            size -= size_t(put);
        }
    }

    int fds_[2] = {-1, -1};
    std::string bytes_;
    bool cut_ = false;
};

// Forks; the child sends its log lines through `lines`, runs `work` and
// exits with what it returns (3 when it throws). The child's id, or -1 when
// fork() failed.
inline pid_t forkSendingLogLines(ChildLogLines& lines, const std::function<int()>& work) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid > 0) lines.closeWriteEnd();
    if (pid != 0) return pid;
    lines.sendFromChild();
    int code = 3;
    try {
        code = work();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(code);
}

// A child the parent watches while it runs: `work` runs in a forked child,
// which exits with what it returns; ended() tells whether it has ended
// (draining its lines meanwhile), end() kills it and wait() waits for it,
// either handing its log lines to this process's log. Destroyed while the
// child still runs, it kills it.
class IsolatedChild {
public:
    explicit IsolatedChild(const std::function<int()>& work) : pid_(forkSendingLogLines(lines_, work)) {}
    ~IsolatedChild() {
        if (pid_ > 0 && !status_) end();
    }
    IsolatedChild(const IsolatedChild&) = delete;
    IsolatedChild& operator=(const IsolatedChild&) = delete;

    bool started() const { return pid_ > 0; }
    bool ended() {
        if (status_ || pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped(status, false);
            return true;
        }
        lines_.drain();
        return false;
    }
    // Sends `signal` to a child still running and waits for it: its wait
    // status (as waitpid gives it).
    int end(int signal = SIGKILL) {
        if (ended()) return status_.value_or(-1);
        kill(pid_, signal);
        return waitFor(signal == SIGKILL);
    }
    // Waits for the child to end by itself: its wait status.
    int wait() { return ended() ? status_.value_or(-1) : waitFor(false); }

private:
    int waitFor(bool killed) {
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) != pid_) {
            lines_.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reaped(status, killed);
        return status;
    }
    void reaped(int status, bool killed) {
        status_ = status;
        lines_.handOn(killed);
    }

    ChildLogLines lines_;
    pid_t pid_;
    std::optional<int> status_;
};

// Forks; the child runs `work` and exits 0 (3 when `work` throws). The child
// is stopped by the kernel when its processor time passes `limits.seconds`
// (rounded up to whole seconds, the limit's grain); the parent kills it when
// its wall time passes kWallBackstop times that. The child's memory is judged
// by what the work added to the pages it inherited (a test binary run whole
// has grown by the time a later test forks).
inline IsolatedRun runIsolated(const std::function<void()>& work, IsolatedLimits limits) {
    IsolatedRun run;
    run.inheritedKiB = anonymousResidentKiB();
    ChildLogLines lines;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkSendingLogLines(lines, [&] {
        const auto cpuLimit = static_cast<rlim_t>(std::ceil(limits.seconds));
        const rlimit cpu{cpuLimit, cpuLimit + 1};  // SIGXCPU at the soft limit, SIGKILL at the hard one
        setrlimit(RLIMIT_CPU, &cpu);
        work();
        return 0;
    });
    if (pid < 0) return run;
    run.started = true;
    const auto deadline = start + std::chrono::duration<double>(limits.seconds * kWallBackstop);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            run.timedOut = true;
            break;
        }
        lines.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    lines.handOn();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    run.maxResidentKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !run.timedOut) {
        const int signal = WTERMSIG(status);
        // The processor-time limit ends the child with SIGXCPU (SIGKILL if it ignored that).
        if (signal == SIGXCPU || (signal == SIGKILL && run.cpuSeconds >= limits.seconds))
            run.timedOut = true;
        else
            run.signal = signal;
    }
    return run;
}

// Success when the child exited 0, with no signal, within the time and the
// memory; otherwise a message saying how it ended.
inline ::testing::AssertionResult ranWithin(const IsolatedRun& run, IsolatedLimits limits) {
    const bool ok = run.started && !run.timedOut && run.signal == 0 && run.exitCode == 0 &&
                    run.cpuSeconds <= limits.seconds && run.ownResidentKiB() <= limits.maxResidentMiB * 1024;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << run.describe() << " (limits " << limits.seconds << " s, " << limits.maxResidentMiB << " MiB)";
}

// runIsolated + ranWithin, with the limits scaled for this build.
inline ::testing::AssertionResult runsWithinLimits(const std::function<void()>& work,
                                                   IsolatedLimits limits = {}) {
    const IsolatedLimits scaled = sanitizerScaled(limits);
    return ranWithin(runIsolated(work, scaled), scaled);
}

// Inside the work of runsWithinLimits: ends the child with the message (an
// escaped exception, which fails the row) when the condition does not hold.
inline void require(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    throw std::runtime_error(what);
}

}  // namespace core::testing
