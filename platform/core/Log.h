#pragma once
// The platform log: one plain line per call, to stderr unless a test swaps
// the sink. Thread-safe; the sink is called under a lock, one line at a time.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using LogSink = std::function<void(std::string_view line)>;

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line);

// Installs `sink` (null restores stderr) and returns the previous one.
LogSink setLogSink(LogSink sink);

// Reads log lines for the lifetime of the object (tests). It sees every
// line and takes only those containing one of the texts it was made with;
// every other line goes on, as it comes, to the sink installed before it
// (in a test, the log check, which fails the test on a line it did not
// declare). An empty text takes nothing; a capture made with no texts only
// looks. A capture that takes
// every line (`LogCapture::everyLine`) is for a reader that judges each line
// itself or passes them on (a scene's declared lines, an assertion check).
// Captures nest: one made later must go first.
class LogCapture {
public:
    struct EveryLine {};
    static constexpr EveryLine everyLine{};

    LogCapture() : LogCapture(std::vector<std::string>{}) {}
    LogCapture(std::initializer_list<std::string> takes) : LogCapture(std::vector<std::string>(takes)) {}
    explicit LogCapture(std::vector<std::string> takes);
    explicit LogCapture(EveryLine);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line logged while the capture lives, taken or handed on.
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    // Whether lines()[i] was logged on the main thread (RunLoop::initMain's).
    bool loggedOnTheMainThread(size_t i) const { return onMainThread_.at(i); }

private:
    LogCapture(std::vector<std::string> takes, bool takesEveryLine);
    bool takes(std::string_view line) const;

    const std::vector<std::string> takes_;
    const bool takesEveryLine_;
    std::vector<std::string> lines_;
    std::vector<bool> onMainThread_;
    LogSink previous_;
};

}  // namespace core
