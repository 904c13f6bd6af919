// Resolving resource names in the loading bundle.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/support/CCFileUtils.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

TEST(FileUtils, ResolvesInTheBundleOrReturnsTheInput) {
    core::testing::TempDir dir;
    std::filesystem::create_directories(dir.file("maps"));
    assets::writeFile(dir.file("maps/level.tmx"), {'x'});
    assets::writeFile(dir.file("a.png"), {'x'});
    core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/tmp/a.png", "/tmp/a.png"},                    // absolute: unchanged
        {"maps/level.tmx", dir.file("maps/level.tmx")},  // file level.tmx in directory maps
        {"a.png", dir.file("a.png")},
        {"maps//level.tmx", dir.file("maps/level.tmx")},
        {"b.png", "b.png"},        // not in the bundle: unchanged
        {"maps", "maps"},          // a directory is no resource
        {"../a.png", "../a.png"},  // never outside the bundle
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CCFileUtils::fullPathFromRelativePath(c.in), c.out) << c.in;
    core::Bundle::setMainBundle(nullptr);
}

}  // namespace
