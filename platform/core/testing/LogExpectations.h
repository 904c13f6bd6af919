#pragma once
// Holds a test to the log lines it declares, for GoogleTest suites: from
// construction on, every line of the platform log (core::log) is kept
// instead of printed; when the object goes (or at finish()) each kept line
// that no declaration matches, and each declaration that matched no line,
// is a test failure naming it.
//
//   core::testing::LogExpectations log;
//   log.expect("is not a picture");    // a substring of a line the test causes
//   ...                                // at the end: undeclared lines fail
//
// A fixture takes the check through LogChecked<Fixture> (below).
//
// A declaration matches any number of lines. Captures nest: a capture made
// later (core::LogCapture, another LogExpectations) takes the lines until it
// goes, and must go first. Lines are kept from any thread; declare and
// finish on one.
//
// Header-only; tests link GoogleTest.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace core::testing {

class LogExpectations {
public:
    LogExpectations() { previous_ = core::setLogSink(Sink{this}); }
    ~LogExpectations() { finish(); }
    LogExpectations(const LogExpectations&) = delete;
    LogExpectations& operator=(const LogExpectations&) = delete;

    // Declares that a line containing `text` is part of the test.
    void expect(std::string text) { expected_.push_back(std::move(text)); }

    // Stops capturing (the previous sink is back) and reports the lines no
    // declaration matched and the declarations no line matched. Once; later
    // calls do nothing.
    void finish() {
        if (finished_) return;
        finished_ = true;
        // Once the sink is swapped back no thread writes lines_ any more.
        const LogSink ours = core::setLogSink(std::move(previous_));
        const Sink* sink = ours.target<Sink>();
        if (!sink || sink->owner != this) ADD_FAILURE() << "a log capture made later was still active";
        std::vector<bool> seen(expected_.size(), false);
        for (const std::string& line : lines_) {
            bool declared = false;
            for (size_t i = 0; i < expected_.size(); ++i) {
                if (line.find(expected_[i]) == std::string::npos) continue;
                seen[i] = true;
                declared = true;
            }
            if (!declared) ADD_FAILURE() << "log line the test did not declare: " << line;
        }
        for (size_t i = 0; i < expected_.size(); ++i)
            if (!seen[i]) ADD_FAILURE() << "declared log line never logged: " << expected_[i];
    }

private:
    // Called under the log's lock, one line at a time.
    struct Sink {
        LogExpectations* owner;
        void operator()(std::string_view line) const { owner->lines_.emplace_back(line); }
    };

    std::vector<std::string> lines_;
    std::vector<std::string> expected_;
    LogSink previous_;
    bool finished_ = false;
};

// A GoogleTest fixture held to the log: the lines logged from its SetUp to
// its tear-down (its own members' included) fail the test unless it declared
// them with expectLog(). `Base` is the fixture it extends (::testing::Test or
// a fixture of its own).
//
//   class Banners : public core::testing::LogChecked<> { ... };
//   using ButtonPanel = core::testing::LogChecked<>;   // for TEST_F cases
template <class Base = ::testing::Test>
class LogChecked : public Base {
protected:
    // Declares a log line (a substring of it) the test causes.
    void expectLog(std::string text) { log_.expect(std::move(text)); }

private:
    LogExpectations log_;
};

}  // namespace core::testing
