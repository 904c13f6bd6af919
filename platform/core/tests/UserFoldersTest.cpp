// The per-user folders from the environment: the pictures folder's order
// (its variable, then the user-dirs.dirs line with "$HOME" or an absolute
// path, then ~/Pictures) and the variables that do not count (relative,
// empty), over a table of environments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/core/UserFolders.h"
#include "platform/core/testing/TempDir.h"

namespace {

// Sets the variables for the scope and puts back what was there.
class EnvironmentForTest {
public:
    explicit EnvironmentForTest(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The old text is copied into a string of its own before set() runs, because the
            // pointer from getenv may no longer be valid once setenv changes the variable. No
            // value records a variable that was not set, which differs from one set to an empty
            // text.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~EnvironmentForTest() {
        for (const auto& [name, value] : saved_) set(name, value);
    }

private:
    // No value removes the variable, while an empty text sets it to empty. The constructor and the
    // destructor both go through here, so a variable that was absent before is absent again
    // afterwards.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserFolders, ThePicturesFolderFromTheVariableTheUserDirsFileOrHome) {
    core::testing::TempDir dir;
    const std::string config = dir.file("config");
    std::filesystem::create_directories(config);
    struct Row {
        const char* what;
        std::optional<std::string> picturesVariable;
        std::optional<std::string> userDirs;  // the file's text; none: no file
        std::string expected;
    };
    // HOME is /home/ann in each row. In the glued row, replacing only the leading "$HOME" would
    // give "/home/annWORK/x"; the line must be refused instead, which leaves /home/ann/Pictures.
    const Row rows[] = {
        {"the variable first", "/srv/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/pics"},
        {"a relative variable does not count", "pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"an empty variable does not count", "", std::nullopt, "/home/ann/Pictures"},
        {"$HOME in the file", std::nullopt,
         "# written by "
         "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"an absolute path in the file", std::nullopt, "XDG_PICTURES_DIR=\"/data/photos\"", "/data/photos"},
        {"$HOME glued to a name is not HOME", std::nullopt, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n",
         "/home/ann/Pictures"},
        {"a relative path in the file", std::nullopt, "XDG_PICTURES_DIR=\"Pictures\"\n",
         "/home/ann/Pictures"},
        {"an unclosed quote", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\n", "/home/ann/Pictures"},
        {"no file", std::nullopt, std::nullopt, "/home/ann/Pictures"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops the file of the row before, so that a row without a text finds none. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(config + "/user-dirs.dirs");
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // picturesFolder() reads it.
        if (row.userDirs) std::ofstream(config + "/user-dirs.dirs", std::ios::binary) << *row.userDirs;
        // XDG_CONFIG_HOME points into the temporary folder, which keeps the user's own
        // user-dirs.dirs out of the result. The variables are put back at the end of each row.
        EnvironmentForTest env(
            {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", config}, {"XDG_PICTURES_DIR", row.picturesVariable}});
        EXPECT_EQ(core::picturesFolder(), row.expected);
    }
}

TEST(UserFolders, DataAndConfigFoldersFallBackToHome) {
    {
        // This environment ends with its block, before the next one is set, so the second one
        // saves the original variables and not these.
        EnvironmentForTest env({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "rel"}});
        EXPECT_EQ(core::gameDataFolder(), "/d/varnotrek");
        EXPECT_EQ(core::gameConfigFolder(), "/home/ann/.config/varnotrek");
    }
    // Without HOME the folders fall back to /tmp, and an empty XDG_CONFIG_HOME counts as not set.
    EnvironmentForTest env(
        {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_CONFIG_HOME", ""}});
    EXPECT_EQ(core::gameDataFolder(), "/tmp/.local/share/varnotrek");
    EXPECT_EQ(core::gameConfigFolder(), "/tmp/.config/varnotrek");
}

}  // namespace
