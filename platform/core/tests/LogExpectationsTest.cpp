// The log check every test is held to: a line nobody declared fails, a
// declaration no line matched fails, declared lines pass; a capture made
// inside takes the lines it asks about and hands every other one on, lines
// of other threads count, and the previous sink is back afterwards. The listener gives each test, each suite
// outside its tests and the run outside its suites a capture, and the test main installs it.
#include "platform/core/testing/LogExpectations.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/testing/ChildTest.h"

namespace {

using core::testing::LogExpectations;
using core::testing::LogOfEveryTest;

// What each failure `run` reports says (its message's second line: the
// first is ADD_FAILURE's "Failed", a trace follows).
std::vector<std::string> failuresOf(const std::function<void()>& run) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // While this runs, failures reported on this thread go to `results` and leave the calling
        // test passing. The end of the block puts the real reporter back, so whatever `run` makes
        // must report before it returns.
        run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) {
        const std::string message = results.GetTestPartResult(i).message();
        // For "Failed\nlog line...\ntrace" the start is 7 and the text ends before the second line
        // feed. A message without a line feed is kept whole, because npos + 1 wraps to 0.
        const size_t start = message.find('\n') + 1;
        messages.push_back(message.substr(start, message.find('\n', start) - start));
    }
    return messages;
}

// A declaration is a part of the line's text and covers as many lines as contain it. When both
// kinds of failure occur, the undeclared lines are reported before the declarations nothing
// matched, as the last row expects.
TEST(LogExpectations, UndeclaredLinesAndUnseenDeclarationsFail) {
    struct Case {
        const char* what;
        std::vector<std::string> declared, logged, failures;
    };
    const Case cases[] = {
        {"quiet", {}, {}, {}},
        {"declared and logged", {"is not a picture"}, {"OFImageView: bo.png is not a picture"}, {}},
        {"one declaration, two lines",
         {"was not found"},
         {"Definition for leaderboard 7 was not found", "Definition for leaderboard 8 was not found"},
         {}},
        {"undeclared",
         {},
         {"Definition for leaderboard 7 was not found"},
         {"log line the test did not declare: Definition for leaderboard 7 was not found"}},
        {"declared, never logged",
         {"Presence: connected"},
         {},
         {"declared log line never logged: Presence: connected"}},
        {"another line than declared",
         {"HTTP 500"},
         {"no challenge service is running"},
         {"log line the test did not declare: no challenge service is running",
          "declared log line never logged: HTTP 500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There is no call to finish here: the check runs in the destructor of `log`, at the end
        // of this lambda and so still under the intercepting reporter.
        const std::vector<std::string> failures = failuresOf([&] {
            LogExpectations log;
            for (const std::string& text : c.declared) log.expect(text);
            for (const std::string& line : c.logged) core::logLine(line);
        });
        EXPECT_EQ(failures, c.failures);
    }
}

TEST(LogExpectations, InnerCapturesTakeTheirLinesOtherThreadsCountAndTheSinkComesBack) {
    // Sits beneath the check under test and takes what gets past it. It also keeps "after the
    // check" from the capture that the listener holds around this very test, where the line would
    // count as undeclared.
    core::LogCapture outside(core::LogCapture::everyLine);
    const std::vector<std::string> failures = failuresOf([] {
        LogExpectations log;
        {
            // Takes the one line that contains its text. The next line is visible to it as well,
            // but is also handed on to `log`, which reports it.
            core::LogCapture inner{"read by the test"};  // a test reading its own lines
            core::log("read by the test");
            core::log("not asked about");
            // An expectation that fails in here is intercepted too; it would show up as an extra
            // entry in `failures` and fail the comparison below.
            EXPECT_TRUE(inner.contains("read by the test"));
            EXPECT_TRUE(inner.contains("not asked about")) << "a capture sees every line";
            core::LogCapture looking;  // takes nothing
            core::log("only looked at");
            EXPECT_TRUE(looking.contains("only looked at"));
        }
        log.expect("from a worker");
        // The join makes sure that the worker's line has arrived before finish checks the
        // declarations.
        std::thread([] { core::log("from a worker"); }).join();
        // Checks now and gives the sink back while `log` is still in scope. Its destructor must
        // then not report a second time, or the list below would be longer than two.
        log.finish();
        core::log("after the check");
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"log line the test did not declare: not asked about",
                                                  "log line the test did not declare: only looked at"}));
    // Just one line got through: those logged before finish were held by `log` or by the captures
    // inside it.
    EXPECT_EQ(outside.lines(), std::vector<std::string>{"after the check"});
}

// Drives a second listener by hand through the calls the framework would make, with the
// framework's own objects for the test now running. The failures are intercepted, so the outcome
// of each made-up run can be compared.
TEST(LogOfEveryTest, EachTestSuiteAndRunIsHeldToTheLinesLoggedInIt) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const ::testing::TestSuite& suite = *unit.current_test_suite();
    const ::testing::TestInfo& test = *unit.current_test_info();
    const std::string suiteLine = "log line logged outside the tests of suite LogOfEveryTest, undeclared: ";
    struct Case {
        const char* what;
        std::function<void(LogOfEveryTest&)> steps;  // in a suite, in a run
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        {"a test's line, declared",
         [&](LogOfEveryTest& on) {
             on.OnTestStart(test);
             // expectLog takes no object: the declaration goes to the innermost LogExpectations
             // open at that moment, here the one OnTestStart made.
             core::testing::expectLog("was not found");
             core::log("Definition for leaderboard 7 was not found");
             on.OnTestEnd(test);
         },
         {}},
        {"a test's line, undeclared",
         [&](LogOfEveryTest& on) {
             on.OnTestStart(test);
             core::log("no challenge service is running");
             on.OnTestEnd(test);
         },
         {"log line the test did not declare: no challenge service is running"}},
        {"declared in one test, logged in the next",
         [&](LogOfEveryTest& on) {
             on.OnTestStart(test);
             core::testing::expectLog("HTTP 500");
             // The end of a test settles its declarations, so "HTTP 500" fails here as never
             // logged and does not carry over to cover the line of the next test.
             on.OnTestEnd(test);
             on.OnTestStart(test);
             core::log("the scores did not load (HTTP 500)");
             on.OnTestEnd(test);
         },
         {"declared log line never logged: HTTP 500",
          "log line the test did not declare: the scores did not load (HTTP 500)"}},
        {"declared into the fixture's capture that takes the line",
         [&](LogOfEveryTest& on) {
             on.OnTestStart(test);
             {
                 LogExpectations fixture;
                 // Goes to `fixture`, not to the test's capture around it. Had the outer one
                 // received it, both would fail: `fixture` on an undeclared line, the outer one on
                 // a declaration never matched.
                 core::testing::expectLog("is not a picture");
                 core::log("bo.png is not a picture");
             }
             on.OnTestEnd(test);
         },
         {}},
        {"a line between tests",
         [&](LogOfEveryTest& on) {
             on.OnTestStart(test);
             on.OnTestEnd(test);
             // No test is open but the suite still is, so its capture holds the line and reports
             // it with the suite's name.
             core::log("a worker left running");
         },
         {suiteLine + "a worker left running"}},
        {"declared by the suite's set-up",
         [&](LogOfEveryTest&) {
             // Runs after OnTestSuiteStart without any OnTestStart, as a suite's set-up does, so
             // the declaration and the line both reach the suite's capture.
             core::testing::expectLog("the shared store");
             core::log("opened the shared store");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> failures = failuresOf([&] {
            // Made inside the interception and driven in nested order: run, suite, tests, then the
            // ends in reverse. The captures stack the same way, and each end checks the innermost
            // one.
            LogOfEveryTest on;
            on.OnTestIterationStart(unit, 0);
            on.OnTestSuiteStart(suite);
            c.steps(on);
            on.OnTestSuiteEnd(suite);
            on.OnTestIterationEnd(unit, 0);
        });
        EXPECT_EQ(failures, c.failures);
    }
    // With no suite started, the line falls to the capture of the run, whose message names no
    // suite.
    const std::vector<std::string> outsideSuites = failuresOf([&] {
        LogOfEveryTest on;
        on.OnTestIterationStart(unit, 0);
        core::log("an environment's set-up");
        on.OnTestIterationEnd(unit, 0);
    });
    EXPECT_EQ(outsideSuites,
              std::vector<std::string>{
                  "log line logged outside any test suite, undeclared: an environment's set-up"});
}

// Passes when it logs nothing; logs VT_LOG_THIS when it is set.
TEST(LogOfEveryTest, LogsWhatItIsAskedTo) {
    // In an ordinary run the variable is unset and the test passes; the next test starts it in a
    // child process with the variable set.
    if (const char* line = std::getenv("VT_LOG_THIS")) core::logLine(line);
}

// Goes through the real test main in a child, since a failure here would fail this run. The first
// child, with nothing logged, must pass: it shows that the second one fails because of the line.
TEST(LogOfEveryTest, TheTestMainFailsATestOnALineItDidNotDeclare) {
    // Must match the suite and the name of the test above; renaming that test means changing this
    // text too.
    const std::string test = "LogOfEveryTest.LogsWhatItIsAskedTo";
    EXPECT_EQ(core::testing::runTestInChild(test, {}), 0);
    EXPECT_NE(core::testing::runTestInChild(test, {"VT_LOG_THIS=a line nobody declared"}), 0);
}

// Passes when it logs nothing; logs VT_LOG_THIS when it is set, inside a
// capture of its own that takes only the line it reads.
TEST(LogOfEveryTest, LogsWhatItIsAskedToInsideACaptureOfItsOwn) {
    // Stands between the line and the listener's capture: a line containing this text stops here,
    // any other is handed on and counts as undeclared.
    core::LogCapture capture{"the line the test reads"};
    if (const char* line = std::getenv("VT_LOG_THIS")) core::logLine(line);
}

TEST(LogOfEveryTest, ALineLoggedInsideATestsOwnCaptureFailsUnlessTheCaptureTakesIt) {
    const std::string test = "LogOfEveryTest.LogsWhatItIsAskedToInsideACaptureOfItsOwn";
    EXPECT_EQ(core::testing::runTestInChild(test, {}), 0);
    // The line is longer than the capture's text but contains it, so the capture takes it and the
    // child passes though nothing was declared.
    EXPECT_EQ(core::testing::runTestInChild(test, {"VT_LOG_THIS=the line the test reads, taken"}), 0);
    EXPECT_NE(core::testing::runTestInChild(test, {"VT_LOG_THIS=a line nobody declared"}), 0);
}

}  // namespace
