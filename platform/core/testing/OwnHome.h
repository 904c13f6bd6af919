#pragma once
// A home folder of the test process's own, removed when it goes, so no test
// reads or writes the real user's settings and data (user defaults, secrets,
// saved games) or another test's: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME
// point into it while it lives. The caches stay where they were (the GL
// driver's compiled shaders, the font cache), so each process does not
// build them again. Made first thing in a test main (the shared one,
// main/TestMain.cpp, and runEachTestAlone's, ChildTest.h). Main thread,
// before any thread starts: it sets the environment.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace core::testing {

class OwnHome {
public:
    OwnHome() {
        const std::string realHome = absoluteVariableOr("HOME", "/tmp");
        const std::string cacheHome = absoluteVariableOr("XDG_CACHE_HOME", realHome + "/.cache");
        std::string pattern = absoluteVariableOr("TMPDIR", "/tmp") + "/vt-test-home-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        home_ = pattern;
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    }
    ~OwnHome() {
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

    // The folder; empty when it could not be made (the real home is kept).
    const std::string& path() const { return home_; }

private:
    static std::string absoluteVariableOr(const char* name, const std::string& fallback) {
        const char* value = std::getenv(name);
        return value && *value == '/' ? std::string(value) : fallback;
    }

    std::string home_;
};

}  // namespace core::testing
