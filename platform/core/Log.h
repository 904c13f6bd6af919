#pragma once
// The platform log: one plain line per call, to stderr unless a test swaps
// the sink. Thread-safe; the sink is called under a lock, one line at a time.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using LogSink = std::function<void(std::string_view line)>;

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line);

// Installs `sink` (null restores stderr) and returns the previous one.
LogSink setLogSink(LogSink sink);

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace core
