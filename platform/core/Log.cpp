#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

namespace core {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: a thread may still log while the process exits, after
// the destructors of statics made later than its first call have run.
LogSink& sinkSlot() {
    static LogSink* sink = new LogSink;
    return *sink;
}

void printLine(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// Installs `sink` and keeps the previous one in `previous` under the lock,
// so a line from another thread finds `previous` set.
void swapSink(LogSink sink, LogSink& previous) {
    std::lock_guard<std::mutex> g(sinkMutex());
    previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
}
}  // namespace

void logLine(std::string_view line) {
    std::lock_guard<std::mutex> g(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(line);
    } else {
        printLine(line);
    }
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    logLine(s);
}

LogSink setLogSink(LogSink sink) {
    LogSink old;
    swapSink(std::move(sink), old);
    return old;
}

LogCapture::LogCapture(std::vector<std::string> takes) : LogCapture(std::move(takes), false) {}

LogCapture::LogCapture(EveryLine) : LogCapture({}, true) {}

LogCapture::LogCapture(std::vector<std::string> takes, bool takesEveryLine)
    : takes_(std::move(takes)), takesEveryLine_(takesEveryLine) {
    // Called under the log's lock: the line goes straight to the sink before,
    // never through logLine again.
    swapSink(
        [this](std::string_view line) {
            lines_.emplace_back(line);
            onMainThread_.push_back(RunLoop::isMainThread());
            if (this->takes(line)) return;
            if (previous_) {
                previous_(line);
            } else {
                printLine(line);
            }
        },
        previous_);
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::takes(std::string_view line) const {
    if (takesEveryLine_) return true;
    for (const auto& text : takes_)
        if (!text.empty() && line.find(text) != std::string_view::npos) return true;
    return false;
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace core
