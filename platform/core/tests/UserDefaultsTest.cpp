// User defaults: conversions of registered texts, the durable write, the
// tolerant read of a damaged or foreign file (kept aside, nothing lost), and
// the XDG location.
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/core/PropertyList.h"
#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/HostileInputs.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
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
    core::testing::expectLog("is damaged (malformed XML property list)");
    core::testing::expectLog("is damaged (not a dictionary)");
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

// Reals beyond the 64-bit range read as its ends, as texts do; not a
// number reads as 0.
TEST(UserDefaults, IntegersOfRealsBeyondTheRangeAreClamped) {
    core::testing::TempDir dir;
    UserDefaults d(dir.file("d.plist"));
    d.registerDefaults({{"huge", 1e30},
                        {"tiny", -1e30},
                        {"edge", 0x1p63},
                        {"below edge", -0x1p63},
                        {"infinite", std::numeric_limits<double>::infinity()},
                        {"nan", std::numeric_limits<double>::quiet_NaN()},
                        {"text", "99999999999999999999"},
                        {"fits", -2.9}});
    const std::pair<const char*, int64_t> cases[] = {
        {"huge", INT64_MAX},     {"tiny", INT64_MIN}, {"edge", INT64_MAX}, {"below edge", INT64_MIN},
        {"infinite", INT64_MAX}, {"nan", 0},          {"text", INT64_MAX}, {"fits", -2},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(d.integerForKey(key), value) << key;
}

// Whatever the file holds, the store that loads from it can be saved: a file
// the writer could not write back, or past the cap, is kept aside whole and
// a change made after the load survives a save and a new launch. Each row
// runs in a child within the hostile-input limits.
TEST(UserDefaults, AfterAnyMalformedFileAChangeIsSavedAndReadBack) {
    auto inputs = core::testing::hostilePropertyLists();
    for (auto& input : core::testing::hostileUserDefaults()) inputs.push_back(std::move(input));
    // A file the reader refuses is kept aside with a line saying so (the
    // child's lines are the test's).
    core::testing::expectLog("is damaged");
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(core::testing::runsWithinLimits([&, bytes = bytes] {
            core::testing::TempDir dir;
            const std::string path = dir.file("d.plist");
            std::ofstream(path, std::ios::binary) << bytes;
            UserDefaults d(path);
            d.setInteger("after", 1);
            if (!d.synchronize()) throw std::runtime_error("the store could not be saved");
            if (UserDefaults(path).storedValues() != Value::Dictionary{{"after", int64_t{1}}})
                throw std::runtime_error("the change was not read back alone");
            const auto aside = asideFiles(dir.path());
            if (aside.size() != 1 || slurp(aside[0]) != bytes)
                throw std::runtime_error("the file was not kept aside whole");
        }));
    }
}

// The writer refuses what the reader would refuse: a store past the cap is
// not written, and the change stays for a later try.
TEST(UserDefaults, AStorePastTheCapIsNotWritten) {
    core::testing::expectLog("cannot be written (the store would be larger than");
    core::testing::TempDir dir;
    const std::string path = dir.file("d.plist");
    UserDefaults d(path);
    d.setString("small", "kept");
    ASSERT_TRUE(d.synchronize());
    d.setString("big", std::string(UserDefaults::kMaxFileBytes, 'x'));
    core::Error error;
    EXPECT_FALSE(d.synchronize(&error));
    EXPECT_NE(error.message.find("larger than"), std::string::npos) << error.message;
    EXPECT_EQ(UserDefaults(path).storedValues(), (Value::Dictionary{{"small", "kept"}}));
    d.removeObject("big");
    EXPECT_TRUE(d.synchronize());
}

// A writer killed at any moment leaves the previous store or the new one,
// whole. Each round a child saves a growing count in a loop; once the file
// shows the round's count the child is killed, wherever it is, and the next
// launch reads at least that count from an undamaged store.
TEST(UserDefaults, AWriterKilledMidWriteLeavesAWholeStore) {
    core::testing::TempDir dir;
    const std::string path = dir.file("d.plist");
    for (int64_t seen : {1, 5, 25, 125}) {
        SCOPED_TRACE(seen);
        core::testing::IsolatedChild writer([&] {
            UserDefaults d(path);
            for (int64_t n = d.integerForKey("n") + 1; n < seen + 100000; ++n) {
                d.setInteger("n", n);
                d.setString("pad", std::string(static_cast<size_t>(n % 7) * 1000, 'p'));  // sizes vary
                d.synchronize();
            }
            return 0;
        });
        ASSERT_TRUE(writer.started());
        bool childEnded = false;
        while (!childEnded && UserDefaults(path).integerForKey("n") < seen) childEnded = writer.ended();
        ASSERT_FALSE(childEnded) << "the writer ended before the count was reached";
        writer.end();
        EXPECT_GE(UserDefaults(path).integerForKey("n"), seen);
        EXPECT_TRUE(asideFiles(dir.path()).empty()) << "a reader found a damaged store";
    }
}

TEST(UserDefaults, TwoDamagedFilesInARowAreBothKept) {
    core::testing::expectLog("is damaged (malformed XML property list)");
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

// Whatever the program sets, the store saves, and a new store (the next
// launch) reads back what the setter read: dates the file cannot hold are
// kept as their nearest date it holds, to the second; a value it cannot
// hold at all is not set, and the other keys are saved all the same.
// Memory running out at each allocation of reading a store in turn: the
// read lets std::bad_alloc out or reads every value; a sound file is never
// taken for a damaged one (moved aside, the store started empty, the values
// lost at the next write), and nothing leaks.
TEST(UserDefaults, RunningOutOfMemoryWhileReadingNeverLosesTheStore) {
    core::testing::TempDir dir;
    const std::string path = dir.file("d.plist");
    {
        UserDefaults d(path);
        d.setString("name", "A name long enough to own a block of memory");
        d.setInteger("launches", 3);
        d.setObject("list", Value(Value::Array{Value("one text long enough to own a block"), Value(2.5)}));
        d.setObject("nested",
                    Value(Value::Dictionary{{"inner", Value(Value::Dictionary{{"k", Value(true)}})}}));
        ASSERT_TRUE(d.synchronize());
    }
    const std::string bytes = slurp(path);
    const Value::Dictionary whole = UserDefaults(path).storedValues();
    ASSERT_EQ(whole.size(), 4u);
    std::optional<Value::Dictionary> read;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            read.reset();
            read = UserDefaults(path).storedValues();
        },
        [&](const core::testing::FailedAllocationRun& run) {
            if (!run.threwBadAlloc) {
                EXPECT_TRUE(read && *read == whole) << "allocation " << run.nth;
            }
            EXPECT_TRUE(asideFiles(dir.path()).empty()) << "allocation " << run.nth;
            EXPECT_EQ(slurp(path), bytes) << "allocation " << run.nth;
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}

TEST(UserDefaults, EveryValueSetIsSavedAndReadBackAsItWasRead) {
    core::testing::expectLog("cannot hold a NUL character");
    core::testing::expectLog("cannot hold a null value");
    struct Case {
        const char* what;
        Value value;
        std::optional<Value> readBack;  // nothing: not set
    };
    const double earliest = core::kPropertyListEarliestDate, latest = core::kPropertyListLatestDate;
    const Case cases[] = {
        {"year 1", Value(Value::Date{-62135596800.0}), Value(Value::Date{earliest})},
        {"year 9999", Value(Value::Date{253402300799.0}), Value(Value::Date{latest})},
        {"a fraction of a second", Value(Value::Date{1000.75}), Value(Value::Date{1000.0})},
        {"before 1970, with a fraction", Value(Value::Date{-1000.25}), Value(Value::Date{-1001.0})},
        {"nested", Value(Value::Dictionary{{"when", Value(Value::Array{Value(Value::Date{-1e12})})}}),
         Value(Value::Dictionary{{"when", Value(Value::Array{Value(Value::Date{earliest})})}})},
        {"a text with a NUL", Value(std::string("a\0b", 3)), std::nullopt},
        {"a null in a list", Value(Value::Array{Value(1), Value()}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::testing::TempDir dir;
        const std::string path = dir.file("d.plist");
        std::optional<Value> read;
        {
            UserDefaults d(path);
            d.setString("name", "Tester");
            d.setObject("value", c.value);
            read = d.objectForKey("value");
            EXPECT_EQ(read, c.readBack);
            core::Error error;
            ASSERT_TRUE(d.synchronize(&error)) << error.message;
        }
        UserDefaults again(path);
        EXPECT_EQ(again.stringForKey("name"), "Tester");
        EXPECT_EQ(again.objectForKey("value"), read);
        EXPECT_TRUE(asideFiles(dir.path()).empty());
    }
}

TEST(UserDefaults, AFailedWriteKeepsTheChangeForTheNextTry) {
    core::testing::expectLog("blocker/d.plist: Not a directory");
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
