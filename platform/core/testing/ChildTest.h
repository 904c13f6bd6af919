#pragma once
// Tests that need a process of their own.
//
// runTestInChild: re-runs one test of the current test binary in a child
// process with a changed environment (no GL driver, another video driver).
// A child that runs nothing exits 0 too (a filter matching no test, a
// renamed test), so the child writes a JSON report and the run counts as
// passed only when that report shows exactly one test, run and passed.
// Returns 0 when it passed; otherwise the child's exit status when it failed,
// -1 when it could not run or did not exit normally, kChildRanNoPassingTest
// when it exited 0 without having run and passed exactly one test (what it
// ran is then written to stderr). The child's output is written to stderr
// only when it fails.
//
// VT_RUN_ALONE(): for a test that needs state only a fresh process has (a
// once-per-process singleton not yet made, a main run loop not yet set up).
// First statement of the test body: when the binary runs other tests too,
// the test re-runs alone in a child process, its result is checked here and
// the body returns; run alone (as ctest runs it), the body goes on. A
// process that runs its tests more than once (--gtest_repeat) re-runs such
// a test in a child every time: by the second round the process is no
// longer fresh.
//
// runEachTestAlone: a suite's own main() for suites whose every test needs
// a fresh process (the director: its type is chosen once per process). Run
// with more than one test selected, or more than one round of them, it
// re-runs each selected test alone in a child and fails when any child
// fails; with one test once, it runs it in place.
// Like the test main, it gives the process a home of its own (OwnHome.h)
// and holds every test to its log lines (checkTheLogOfEveryTest,
// LogExpectations.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/OwnHome.h"

namespace core::testing {

inline constexpr int kChildRanNoPassingTest = 125;

namespace child_detail {

// The number after the first `"key": ` in a gtest JSON report (its top-level
// value: the report's totals come before its test suites), or -1.
inline long firstCount(const std::string& report, const std::string& key) {
    const size_t at = report.find("\"" + key + "\": ");
    if (at == std::string::npos) return -1;
    return std::strtol(report.c_str() + at + key.size() + 4, nullptr, 10);
}

// Empty when the report shows exactly one test, run and passed; else what it shows.
inline std::string reportProblem(const std::string& report) {
    if (report.empty()) return "the child wrote no test report";
    const long tests = firstCount(report, "tests");
    if (tests != 1) return "the child ran " + std::to_string(tests) + " tests instead of one";
    if (firstCount(report, "failures") != 0 || firstCount(report, "errors") > 0)
        return "the child's test failed";
    if (report.find("\"status\": \"RUN\"") == std::string::npos) return "the child's test did not run";
    if (report.find("\"result\": \"COMPLETED\"") == std::string::npos) return "the child's test was skipped";
    return {};
}

// A new empty file in /tmp (its path), or "" when none could be made.
inline std::string makeTempFile() {
    char path[] = "/tmp/vt-child-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    return path;
}

// The file's contents; the file is removed.
inline std::string takeFile(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    unlink(path.c_str());
    return text.str();
}

}  // namespace child_detail

inline int runTestInChild(const std::string& testName, const std::vector<std::string>& extraEnvironment) {
    // Each extra "NAME=value" replaces the parent's NAME (the C library
    // reads the first of two same-named entries).
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || nameOf(extra) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child's report, and its output: shown only when it fails (a
    // skipped child's "[  SKIPPED ]" would make ctest count the parent as
    // skipped, not failed).
    std::string report = child_detail::makeTempFile(), log = child_detail::makeTempFile();
    if (report.empty() || log.empty()) return -1;
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + testName,
                output = "--gtest_output=json:" + report, once = "--gtest_repeat=1";
    char* argv[] = {self.data(), filter.data(), output.data(), once.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0 &&
                     waitpid(pid, &status, 0) == pid;
    posix_spawn_file_actions_destroy(&actions);
    const std::string reportText = child_detail::takeFile(report), logText = child_detail::takeFile(log);

    if (!ran) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "runTestInChild(%s): the child failed; its output:\n%s\n", testName.c_str(),
                     logText.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string problem = child_detail::reportProblem(reportText);
    if (problem.empty()) return 0;
    std::fprintf(stderr, "runTestInChild(%s): %s\n", testName.c_str(), problem.c_str());
    return kChildRanNoPassingTest;
}

// True when the process runs its tests more than once (--gtest_repeat).
inline bool runsItsTestsAgain() {
    return GTEST_FLAG_GET(repeat) != 1;
}

inline std::string fullName(const ::testing::TestInfo& info) {
    return std::string(info.test_suite_name()) + "." + info.name();
}

// True when the running test was re-run in a child (see VT_RUN_ALONE).
inline bool reranAlone() {
    ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->test_to_run_count() <= 1 && !runsItsTestsAgain()) return false;
    const std::string name = fullName(*unit->current_test_info());
    EXPECT_EQ(runTestInChild(name, {}), 0) << name << " failed in a process of its own";
    return true;
}

// Re-runs each selected test alone in a child, then ends the process with
// the result (see runEachTestAlone). The filter is applied by then.
class EachTestAlone : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        if (unit.test_to_run_count() <= 1 && !runsItsTestsAgain()) return;
        // Every round here (the process ends after them): each a child per test.
        const int rounds = std::max(1, int(GTEST_FLAG_GET(repeat)));
        bool anyFailed = false;
        for (int round = 1; round <= rounds; ++round) {
            if (round > 1) std::printf("\nRepeating all tests (iteration %d) . . .\n\n", round);
            std::vector<std::string> failed;
            int ran = 0;
            for (int s = 0; s < unit.total_test_suite_count(); ++s) {
                const ::testing::TestSuite* suite = unit.GetTestSuite(s);
                for (int t = 0; t < suite->total_test_count(); ++t) {
                    const ::testing::TestInfo* info = suite->GetTestInfo(t);
                    if (!info->should_run()) continue;
                    ++ran;
                    const std::string name = fullName(*info);
                    std::fflush(stdout);
                    if (runTestInChild(name, {}) != 0) failed.push_back(name);
                }
            }
            std::printf("[==========] %d tests ran, each in a process of its own\n", ran);
            for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
            if (failed.empty()) std::printf("[  PASSED  ] %d tests.\n", ran);
            anyFailed = anyFailed || !failed.empty();
        }
        std::fflush(stdout);
        std::exit(anyFailed ? 1 : 0);
    }
};

inline int runEachTestAlone(int argc, char** argv) {
    // A home of the process's own, as the test main gives (each child makes
    // its own in turn); static, so it goes at the std::exit ending the run.
    static const OwnHome home;
    ::testing::InitGoogleTest(&argc, argv);
    checkTheLogOfEveryTest();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone);
    return RUN_ALL_TESTS();
}

}  // namespace core::testing

#define VT_RUN_ALONE()                             \
    do {                                           \
        if (::core::testing::reranAlone()) return; \
    } while (0)
