// varnotrek-page: the web view's page process (PageProcess.h). Spawned by
// the view for one page, never by hand:
//   varnotrek-page PROCESSOR_SECONDS MEMORY_BYTES   (0: no memory limit)
// It limits itself first, waits for the byte on fd 5 that says its job is
// there, reads the job whole from fd 3, runs it (PageJob.h) and writes the
// reply to fd 4. It opens no window, sound or
// connection; its log lines are dropped (the view logs the page's fate).
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/Log.h"
#include "platform/web/PageJob.h"
#include "platform/web/PageProcess.h"

namespace {

constexpr int kJobFd = 3;
constexpr int kReplyFd = 4;
constexpr int kGoFd = 5;

[[noreturn]] void outOfMemory() {
    ::_exit(web::PageProcess::kExitOutOfMemory);
}

bool limit(int resource, rlim_t soft, rlim_t hard) {
    const struct rlimit value { soft, hard };
    return ::setrlimit(resource, &value) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return web::PageProcess::kExitBadJob;
    const rlim_t seconds = std::strtoull(argv[1], nullptr, 10);
    const rlim_t bytes = std::strtoull(argv[2], nullptr, 10);
    if (seconds == 0 || !limit(RLIMIT_CPU, seconds, seconds + 1)) return web::PageProcess::kExitBadJob;
    if (bytes > 0 && !limit(RLIMIT_AS, bytes, bytes)) return web::PageProcess::kExitBadJob;
    // Below the game's threads: a page never takes the processor from a frame.
    if (::setpriority(PRIO_PROCESS, 0, web::PageProcess::kNiceness) != 0)
        return web::PageProcess::kExitBadJob;
    std::set_new_handler(outOfMemory);
    core::setLogSink([](std::string_view) {});

    // Started ahead of its job: it waits for the byte that says the job is
    // there; the pipe's end without one (the view let it go) ends it.
    char go = 0;
    ssize_t told = 0;
    while ((told = ::read(kGoFd, &go, 1)) < 0 && errno == EINTR) {
    }
    if (told != 1) return 0;
    ::close(kGoFd);
    std::string job;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(kJobFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return web::PageProcess::kExitBadJob;
        if (n == 0) break;
        job.append(buffer, size_t(n));
    }
    ::close(kJobFd);
    web::PageJob decoded;
    if (!web::decodePageJob(job, &decoded)) return web::PageProcess::kExitBadJob;
    job.clear();
    const std::string reply = web::encodePageReply(web::runPageJob(decoded));
    size_t written = 0;
    while (written < reply.size()) {
        const ssize_t n = ::write(kReplyFd, reply.data() + written, reply.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return web::PageProcess::kExitBadJob;
        written += size_t(n);
    }
    return 0;
}
