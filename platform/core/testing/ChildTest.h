#pragma once
// Tests that need a process of their own.
//
// runTestInChild: re-runs one test of the current test binary in a child
// process with a changed environment (no GL driver, another video driver)
// and returns its exit status (-1 when it could not run or did not exit
// normally).
//
// VT_RUN_ALONE(): for a test that needs state only a fresh process has (a
// once-per-process singleton not yet made, a main run loop not yet set up).
// First statement of the test body: when the binary runs other tests too,
// the test re-runs alone in a child process, its result is checked here and
// the body returns; run alone (as ctest runs it), the body goes on.
//
// runEachTestAlone: a suite's own main() for suites whose every test needs
// a fresh process (the director: its type is chosen once per process). Run
// with more than one test selected, it re-runs each selected test alone in a
// child and fails when any child fails; with one test, it runs it in place.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace core::testing {

inline int runTestInChild(const std::string& testName, const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + testName;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string fullName(const ::testing::TestInfo& info) {
    return std::string(info.test_suite_name()) + "." + info.name();
}

// True when the running test was re-run in a child (see VT_RUN_ALONE).
inline bool reranAlone() {
    ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->test_to_run_count() <= 1) return false;
    const std::string name = fullName(*unit->current_test_info());
    EXPECT_EQ(runTestInChild(name, {}), 0) << name << " failed in a process of its own";
    return true;
}

// Re-runs each selected test alone in a child, then ends the process with
// the result (see runEachTestAlone). The filter is applied by then.
class EachTestAlone : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        if (unit.test_to_run_count() <= 1) return;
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
        std::fflush(stdout);
        std::exit(failed.empty() ? 0 : 1);
    }
};

inline int runEachTestAlone(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone);
    return RUN_ALL_TESTS();
}

}  // namespace core::testing

#define VT_RUN_ALONE()                             \
    do {                                           \
        if (::core::testing::reranAlone()) return; \
    } while (0)
