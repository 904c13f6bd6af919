#pragma once
// Holds every test to the log lines it declares, for GoogleTest suites: each
// line of the platform log (core::log) logged while a test runs is kept
// instead of printed; when the test ends, each kept line that no declaration
// matches, and each declaration that matched no line, is a test failure
// naming it. The test main installs the check (checkTheLogOfEveryTest), so a
// test only declares what it causes:
//
//   core::testing::expectLog("is not a picture");  // a substring of a line
//   ...                                            // at the end: undeclared lines fail
//
// Lines logged in a test suite but outside its tests (SetUpTestSuite,
// TearDownTestSuite, between tests) fail the suite, and lines logged outside
// any suite (a global environment) fail the run; expectLog() called there
// declares them. Lines logged before the tests start or after they end
// (static set-up and tear-down) are printed to stderr, unchecked.
//
// A declaration matches any number of lines. Captures nest: another
// LogExpectations made later takes every line until it goes, and must go
// first; a core::LogCapture takes only the lines it was made to take and
// hands every other one on to the check. expectLog() declares into the
// innermost LogExpectations. Lines are kept from any thread, in the capture of the
// test running at the time; declare and finish on the main thread. In a
// death test's child the lines go to stderr as well, where the death test
// reads them.
//
// Header-only; tests link GoogleTest.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace core::testing {

class LogExpectations {
public:
    // `undeclared` says in each failure whose line nobody declared: the
    // test's, or a suite's or the run's logged outside their tests.
    explicit LogExpectations(std::string undeclared = "the test did not declare")
        : undeclared_(std::move(undeclared)) {
        outer_ = std::exchange(innermost(), this);
        previous_ = core::setLogSink(Sink{this});
    }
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
        if (innermost() == this) innermost() = outer_;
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
            if (!declared) ADD_FAILURE() << "log line " << undeclared_ << ": " << line;
        }
        for (size_t i = 0; i < expected_.size(); ++i)
            if (!seen[i]) ADD_FAILURE() << "declared log line never logged: " << expected_[i];
    }

    // The capture made last of those still checking (null: none).
    static LogExpectations* current() { return innermost(); }

private:
    // Called under the log's lock, one line at a time.
    struct Sink {
        LogExpectations* owner;
        void operator()(std::string_view line) const {
            owner->lines_.emplace_back(line);
            // A death test reads the dying child's stderr; the child's
            // capture never reports.
            if (::testing::internal::InDeathTestChild())
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        }
    };

    // Main thread only.
    static LogExpectations*& innermost() {
        static LogExpectations* slot = nullptr;
        return slot;
    }

    std::string undeclared_;
    std::vector<std::string> lines_;
    std::vector<std::string> expected_;
    LogSink previous_;
    LogExpectations* outer_ = nullptr;
    bool finished_ = false;
};

// Declares a log line (a substring of it) the running test causes, in the
// innermost capture: the test's own, or a suite's outside its tests. With no
// check running (a process whose main did not install it) it does nothing.
inline void expectLog(std::string text) {
    if (LogExpectations* capture = LogExpectations::current()) capture->expect(std::move(text));
}

// The listener behind checkTheLogOfEveryTest: a capture for each test, one
// for each suite around its tests, one for the run around its suites.
class LogOfEveryTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int) override {
        run_ = std::make_unique<LogExpectations>("logged outside any test suite, undeclared");
    }
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
        suite_ = std::make_unique<LogExpectations>(std::string("logged outside the tests of suite ") +
                                                   suite.name() + ", undeclared");
    }
    void OnTestStart(const ::testing::TestInfo&) override { test_ = std::make_unique<LogExpectations>(); }
    // Runs before the result printer's (GoogleTest ends listeners in reverse),
    // so the failures count for the test and are printed with it.
    void OnTestEnd(const ::testing::TestInfo&) override { test_.reset(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { suite_.reset(); }
    void OnTestIterationEnd(const ::testing::UnitTest&, int) override { run_.reset(); }

private:
    std::unique_ptr<LogExpectations> run_, suite_, test_;
};

// Installs the check for every test of the process (the test main's part;
// after InitGoogleTest, once).
inline void checkTheLogOfEveryTest() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LogOfEveryTest);
}

// A GoogleTest fixture that declares log lines by a method of its own (the
// check itself is every test's). `Base` is the fixture it extends
// (::testing::Test or a fixture of its own).
//
//   class Banners : public core::testing::LogChecked<> { ... };
//   using ButtonPanel = core::testing::LogChecked<>;   // for TEST_F cases
template <class Base = ::testing::Test>
class LogChecked : public Base {
protected:
    // Declares a log line (a substring of it) the test causes.
    void expectLog(std::string text) { core::testing::expectLog(std::move(text)); }
};

}  // namespace core::testing
