// The durable writer under fault injection: its steps in their order (the
// bytes, their sync, the rename, the folder's sync), a failure at any step
// before the rename keeping the old file whole with no temporary left, and
// the temporaries a killed writer leaves removed at the owner's next start;
// the mode a file ends with, asked for or kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Documents.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/TempDir.h"

namespace {

using core::DurableWriteStep;

std::string slurp(const std::string& path) {
    return core::readFile(path).value_or("");
}

std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Clears the hook whatever the test's outcome.
struct HookGuard {
    ~HookGuard() { core::setDurableWriteHook(nullptr); }
};

TEST(DurableWrite, StepsRunInOrderBytesSyncRenameFolderSync) {
    core::testing::TempDir dir;
    const std::string path = dir.file("scores.plist");
    HookGuard guard;
    std::vector<DurableWriteStep> steps;
    core::setDurableWriteHook([&](DurableWriteStep step, const std::string& target) {
        EXPECT_EQ(target, path);
        // The name points at the new bytes only after the rename.
        if (step != DurableWriteStep::SyncFolder) {
            EXPECT_EQ(slurp(path), "old");
        }
        steps.push_back(step);
        return 0;
    });
    std::ofstream(path) << "old";
    ASSERT_TRUE(core::writeFileAtomically(path, bytes("new")));
    EXPECT_EQ(steps, (std::vector<DurableWriteStep>{DurableWriteStep::Write, DurableWriteStep::SyncFile,
                                                    DurableWriteStep::Rename, DurableWriteStep::SyncFolder}));
    EXPECT_EQ(slurp(path), "new");
}

TEST(DurableWrite, AFailureBeforeTheRenameKeepsTheOldFileAndNoTemporary) {
    const struct {
        DurableWriteStep step;
        int error;
    } cases[] = {
        {DurableWriteStep::Write, ENOSPC},
        {DurableWriteStep::SyncFile, EIO},
        {DurableWriteStep::Rename, EXDEV},
    };
    HookGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        core::testing::TempDir dir;
        const std::string path = dir.file("scores.plist");
        std::ofstream(path) << "old";
        core::setDurableWriteHook(
            [&](DurableWriteStep step, const std::string&) { return step == c.step ? c.error : 0; });
        std::string error;
        EXPECT_FALSE(core::writeFileAtomically(path, bytes("new"), &error));
        EXPECT_NE(error.find(std::strerror(c.error)), std::string::npos) << error;
        EXPECT_EQ(slurp(path), "old");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"scores.plist"});
    }
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The mode a file ends with: the one asked for whatever was there (and from the
// first byte written, so a secret is never readable by others on the way);
// without one, 0644 for a new file and a replaced file's own mode.
TEST(DurableWrite, TheFileGetsTheModeAskedForOrKeepsItsOwn) {
    const struct {
        const char* what;
        mode_t oldMode;  // 0: no old file
        std::optional<mode_t> asked;
        mode_t expected;
    } cases[] = {
        {"a new secret", 0, 0600, 0600},
        {"a secret over a readable file", 0644, 0600, 0600},
        {"a readable file over a secret", 0600, 0644, 0644},
        {"a new plain file", 0, std::nullopt, 0644},
        {"a plain file over one of its own mode", 0640, std::nullopt, 0640},
    };
    HookGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::testing::TempDir dir;
        const std::string path = dir.file("tokens");
        if (c.oldMode) {
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
        }
        mode_t temporaryMode = 0;
        core::setDurableWriteHook([&](DurableWriteStep step, const std::string&) {
            if (step == DurableWriteStep::Write)
                for (const std::string& name : namesIn(dir.path()))
                    if (name.find(".partial.") != std::string::npos) temporaryMode = modeOf(dir.file(name));
            return 0;
        });
        ASSERT_TRUE(core::writeFileAtomically(path, bytes("new"), nullptr, {.mode = c.asked}));
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(temporaryMode, c.expected);
        EXPECT_EQ(slurp(path), "new");
    }
}

TEST(DurableWrite, TemporariesOfAKilledWriterAreRemovedForTheirFileOnly) {
    core::testing::TempDir dir;
    for (const char* name : {"scores.plist", "scores.plist.partial.a1B2c3", "scores.plist.partial.zZ9yY8",
                             "scores.plist.old", "other.plist.partial.q1w2e3"})
        std::ofstream(dir.file(name)) << name;
    EXPECT_EQ(core::removeLeftoverTemporaries(dir.file("scores.plist")), 2u);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"other.plist.partial.q1w2e3", "scores.plist", "scores.plist.old"}));
    EXPECT_EQ(core::removeLeftoverTemporaries(dir.file("missing/scores.plist")), 0u);
}

}  // namespace
