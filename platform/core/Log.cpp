#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

#include "platform/core/Format.h"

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
}  // namespace

void logLine(std::string_view line) {
    std::lock_guard<std::mutex> g(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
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
    std::lock_guard<std::mutex> g(sinkMutex());
    LogSink old = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return old;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace core
