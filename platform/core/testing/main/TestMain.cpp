// The test suites' main. Each test process gets a home folder of its own,
// removed when it ends, so no test reads or writes the real user's settings
// and data (user defaults, secrets, saved games) or another test's: HOME,
// XDG_CONFIG_HOME and XDG_DATA_HOME point into it. The caches stay where
// they were (the GL driver's compiled shaders, the font cache), so each
// process does not build them again. Every test is held to the lines it
// logs (core::testing::checkTheLogOfEveryTest).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/testing/LogExpectations.h"

namespace {

std::string variableOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string realHome = variableOr("HOME", "/tmp");
    const std::string cacheHome = variableOr("XDG_CACHE_HOME", realHome + "/.cache");
    std::string tmp = variableOr("TMPDIR", "/tmp") + "/vt-test-home-XXXXXX";
    const char* ownHome = mkdtemp(tmp.data());
    if (ownHome) {
        const std::string home(ownHome);
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    }
    testing::InitGoogleMock(&argc, argv);
    core::testing::checkTheLogOfEveryTest();
    const int result = RUN_ALL_TESTS();
    if (ownHome) {
        std::error_code ignored;
        std::filesystem::remove_all(ownHome, ignored);
    }
    return result;
}
