// The user's data folder is looked up in one place: XDG_DATA_HOME when it is
// absolute, else HOME's .local/share, else /tmp's; the documents folder and
// every other file of the application's data live below it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Documents.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvironmentVariable() { set(old_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataHome, XdgWhenAbsoluteElseHomeElseTmp) {
    const struct {
        std::optional<std::string> xdg, home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/p", "/data"},
        {"relative/data", "/home/p", "/home/p/.local/share"},
        {"", "/home/p", "/home/p/.local/share"},
        {std::nullopt, "/home/p", "/home/p/.local/share"},
        {std::nullopt, "relative-home", "/tmp/.local/share"},
        {std::nullopt, std::nullopt, "/tmp/.local/share"},
    };
    const EnvironmentVariable noOwnDocuments("VARNOTREK_DOCUMENTS", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " / " + c.home.value_or("(unset)"));
        const EnvironmentVariable xdg("XDG_DATA_HOME", c.xdg);
        const EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(core::dataHomeDirectory(), c.expected);
        EXPECT_EQ(core::documentsDirectory(), std::string(c.expected) + "/varnotrek/Documents");
    }
}

}  // namespace
