// Names read from data files: resolved against the referring file's folder,
// kept inside the bundle (or the referring folder's tree outside it), and
// never a folder, a device or a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/ReadFile.h"
#include "platform/core/ReferencedPath.h"
#include "platform/core/testing/HostileNames.h"
#include "platform/core/testing/TempDir.h"

namespace {

// Gtest makes a new fixture for each test, so each one gets its own scratch folder and tree, and
// files added by one test cannot affect another.
class ReferencedPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = files_.file("referenced");
        // The text "data" is what the test of valid names later reads back from sub/ok.png.
        tree_ = core::testing::makeHostileNameTree(root_, "data", ".png");
    }

    core::testing::TempDir files_;
    std::string root_;
    core::testing::HostileNameTree tree_;
};

TEST_F(ReferencedPathTest, HostileNamesAreNotFoundAndNothingOutsideIsNamed) {
    const std::string referring = tree_.bundle + "/level.tmx";
    for (const auto& [name, what] : core::testing::hostileReferencedNames(tree_)) {
        SCOPED_TRACE(name + ": " + what);
        core::Error error;
        EXPECT_FALSE(core::resolveReferencedPath(referring, name, tree_.bundle, &error));
        EXPECT_EQ(error.domain, core::kFileErrorDomain);
        // Both codes are accepted because the names fail in different ways: some lead to nothing
        // that may be found, others to something that is not a regular file.
        EXPECT_TRUE(error.code == core::kFileNotFound || error.code == core::kFileNotRegular) << error.code;
        EXPECT_NE(error.message.find(name), std::string::npos) << error.message;
    }
    // The loop would accept either code for the pipe, so it is resolved again here to pin the
    // exact one.
    core::Error pipe;
    core::resolveReferencedPath(referring, "pipe.png", tree_.bundle, &pipe);
    EXPECT_EQ(pipe.code, core::kFileNotRegular);
    core::Error empty;
    EXPECT_FALSE(core::resolveReferencedPath(referring, "", tree_.bundle, &empty));
    EXPECT_EQ(empty.code, core::kFileNotFound);
}

TEST_F(ReferencedPathTest, ValidNamesResolveAgainstTheReferringFolderWithinTheBundle) {
    struct Case {
        std::string referring, name, expected;
    };
    const std::string& b = tree_.bundle;
    // The expected paths are the folder and the name simply joined: "../sub/ok.png" from sub/
    // gives "sub/../sub/ok.png", with the ".." left in place.
    const Case cases[] = {
        {b + "/level.tmx", "sub/ok.png", b + "/sub/ok.png"},
        {b + "/sub/font.fnt", "ok.png", b + "/sub/ok.png"},
        // Up and down again, still inside the bundle.
        {b + "/sub/font.fnt", "../sub/ok.png", b + "/sub/../sub/ok.png"},
        {b + "/folder.png/x.tmx", "../sub/ok.png", b + "/folder.png/../sub/ok.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.referring + " names " + c.name);
        core::Error error;
        const std::optional<std::string> path = core::resolveReferencedPath(c.referring, c.name, b, &error);
        ASSERT_TRUE(path) << error.message;
        EXPECT_EQ(*path, c.expected);
        // Reading the result shows that the returned path opens the intended file, beyond merely
        // having the expected spelling.
        EXPECT_EQ(core::readFile(*path).value_or(""), "data");
    }
}

TEST_F(ReferencedPathTest, OutsideTheBundleANameStaysInTheReferringFilesFolderTree) {
    // A data file loaded from elsewhere (here: outside/) is confined to its own folder.
    std::filesystem::create_directories(tree_.outside + "/deeper");
    std::ofstream(tree_.outside + "/deeper/near.png") << "near";
    const std::string referring = tree_.outside + "/level.tmx";
    EXPECT_EQ(core::resolveReferencedPath(referring, "deeper/near.png", tree_.bundle).value_or(""),
              tree_.outside + "/deeper/near.png");
    // A file directly beside the referring one is allowed, even though it lies outside the bundle.
    EXPECT_EQ(core::resolveReferencedPath(referring, "secret.png", tree_.bundle).value_or(""),
              tree_.outside + "/secret.png");
    // The name climbs out of the referring file's folder. Pointing into the bundle earns no
    // exception when the referring file is outside it.
    EXPECT_FALSE(core::resolveReferencedPath(referring, "../bundle/sub/ok.png", tree_.bundle));
    // The same secret.png that was accepted above is refused here, because the referring file sits
    // one folder deeper and its tree starts at outside/deeper.
    EXPECT_FALSE(core::resolveReferencedPath(tree_.outside + "/deeper/x.tmx", "../secret.png", tree_.bundle));
    // No bundle at all: the same rule.
    EXPECT_FALSE(core::resolveReferencedPath(tree_.outside + "/deeper/x.tmx", "../secret.png", ""));
}

}  // namespace
