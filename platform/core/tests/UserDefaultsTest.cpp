// User defaults: conversions of registered texts, the durable write, the
// tolerant read of a damaged or foreign file (kept aside, nothing lost), and
// the XDG location.
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/PropertyList.h"
#include "platform/core/testing/TempDir.h"

namespace {

using core::UserDefaults;
using core::Value;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> asideFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(e.path());
    return found;
}

TEST(UserDefaults, RegisteredTextsReadAsTheKindAsked) {
    core::testing::TempDir dir;
    UserDefaults d(dir.file("d.plist"));
    d.registerDefaults({{"poll", "30"}, {"prompt", "YES"}, {"chat", "NO"}, {"real", 2.9}, {"flag", true}});
    struct Case {
        const char* key;
        int64_t integer;
        bool boolean;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"poll", 30, true, "30"}, {"prompt", 0, true, "YES"},      {"chat", 0, false, "NO"},
        {"real", 2, true, "2.9"}, {"flag", 1, true, std::nullopt}, {"absent", 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.integerForKey(c.key), c.integer);
        EXPECT_EQ(d.boolForKey(c.key), c.boolean);
        EXPECT_EQ(d.stringForKey(c.key), c.text);
    }
    // A stored value wins over the registered one, and removing it brings
    // the registered one back; registered values are never stored.
    d.setInteger("poll", 12);
    EXPECT_EQ(d.integerForKey("poll"), 12);
    d.removeObject("poll");
    EXPECT_EQ(d.integerForKey("poll"), 30);
    EXPECT_FALSE(d.hasStoredValue("poll"));
    EXPECT_TRUE(d.storedValues().empty());
}

TEST(UserDefaults, SynchronizeWritesOnlyChangesAndANewStoreReadsThemBack) {
    core::testing::TempDir dir;
    const std::string path = dir.file("sub/folder/d.plist");
    {
        UserDefaults d(path);
        EXPECT_TRUE(d.synchronize());
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
        d.setString("name", "Tester");
        d.setInteger("count", 3);
        d.setObject("user", Value(Value::Dictionary{{"id", "7"}, {"name", "Tester"}}));
        d.setObject("when", Value(Value::Date{1000.0}));
        EXPECT_FALSE(std::filesystem::exists(path)) << "written only on synchronize";
        ASSERT_TRUE(d.synchronize());
    }
    const auto mtime = std::filesystem::last_write_time(path);
    UserDefaults again(path);
    EXPECT_EQ(again.stringForKey("name"), "Tester");
    EXPECT_EQ(again.integerForKey("count"), 3);
    ASSERT_TRUE(again.dictionaryForKey("user"));
    EXPECT_EQ(*again.dictionaryForKey("user")->find("id"), Value("7"));
    EXPECT_EQ(again.dateForKey("when")->secondsSince1970, 1000.0);
    again.setInteger("count", 3);  // the same value: no change
    EXPECT_TRUE(again.synchronize());
    EXPECT_EQ(std::filesystem::last_write_time(path), mtime);
    EXPECT_TRUE(asideFiles(dir.path() + "/sub/folder").empty());
}

TEST(UserDefaults, ADamagedFileIsKeptAsideAndTheStoreStartsFromTheDefaults) {
    const std::pair<const char*, std::string> damaged[] = {
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1"},
        {"not a property list", std::string("\0\1garbage", 9)},
        {"an array at the top", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        core::testing::TempDir dir;
        const std::string path = dir.file("d.plist");
        std::ofstream(path, std::ios::binary) << bytes;
        UserDefaults d(path);
        d.registerDefaults({{"prompt", "YES"}});
        EXPECT_TRUE(d.storedValues().empty());
        EXPECT_TRUE(d.boolForKey("prompt"));
        const auto aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), bytes) << "the damaged bytes are kept whole";
        d.setBool("fresh", true);
        ASSERT_TRUE(d.synchronize());
        EXPECT_TRUE(UserDefaults(path).boolForKey("fresh"));
        EXPECT_EQ(slurp(aside[0]), bytes);
    }
}

TEST(UserDefaults, TwoDamagedFilesInARowAreBothKept) {
    core::testing::TempDir dir;
    const std::string path = dir.file("d.plist");
    for (const char* bytes : {"first damage", "second damage"}) {
        std::ofstream(path, std::ios::binary) << bytes;
        UserDefaults d(path);
    }
    std::vector<std::string> kept;
    for (const std::string& f : asideFiles(dir.path())) kept.push_back(slurp(f));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST(UserDefaults, AFailedWriteKeepsTheChangeForTheNextTry) {
    core::testing::TempDir dir;
    const std::string blocker = dir.file("blocker");
    std::ofstream(blocker) << "a file where the folder should be";
    UserDefaults d(blocker + "/d.plist");
    d.setInteger("count", 1);
    core::Error error;
    EXPECT_FALSE(d.synchronize(&error));
    EXPECT_FALSE(error.message.empty());
    std::filesystem::remove(blocker);
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(blocker + "/d.plist").integerForKey("count"), 1);
}

TEST(UserDefaults, LivesInTheXdgConfigFolder) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(UserDefaults::defaultPath(), "/tmp/cfg/varnotrek/UserDefaults.plist");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
    EXPECT_EQ(UserDefaults::defaultPath(), home + "/.config/varnotrek/UserDefaults.plist");
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
