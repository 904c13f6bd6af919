// The page image a bitmap-font description names is followed only to a
// regular file inside the bundle: for every hostile name the configuration
// names no page and the label is null; a valid name in a subfolder loads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/labels/CCBitmapFontAtlas.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/testing/HostileNames.h"
#include "platform/core/testing/Isolated.h"

namespace {

class FontPageNameTest : public spritetest::GLTest {
protected:
    void TearDown() override {
        CCBitmapFontAtlas::purgeCachedData();
        spritetest::GLTest::TearDown();
    }
    // A one-glyph description at the bundle's root naming `page`; its path.
    static std::string writeFont(const core::testing::HostileNameTree& tree, const std::string& page) {
        const std::string path = tree.bundle + "/font.fnt";
        testassets::writeText(
            path,
            "common lineHeight=16 base=12 scaleW=8 scaleH=8 pages=1 packed=0\n"
            "page id=0 file=\"" +
                page +
                "\"\n"
                "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n");
        return path;
    }
};

TEST_F(FontPageNameTest, PageNamesStayInTheBundle) {
    const assets::Bytes png = assets::encodePng(assets::solid(8, 8, {255, 0, 0, 255}), 8, 8);
    const core::testing::HostileNameTree tree =
        core::testing::makeHostileNameTree(file("tree"), std::string(png.begin(), png.end()), ".png");
    core::Bundle::setMainBundle(core::Bundle::bundleWithPath(tree.bundle).get());
    for (const auto& [name, what] : core::testing::hostileReferencedNames(tree)) {
        SCOPED_TRACE(name + ": " + what);
        core::testing::NameRefusals refusals;
        core::testing::expectLog("CCBitmapFontAtlas: cannot load the page image");
        EXPECT_TRUE(core::testing::runsWithinLimits([&, name = name] {
            const std::string font = writeFont(tree, name);
            core::Ref<CCBitmapFontConfiguration> c =
                CCBitmapFontConfiguration::configurationWithFNTFile(font);
            if (!c || !c->atlasName().empty()) std::_Exit(1);  // named anyway: it would be loaded
            if (CCBitmapFontAtlas::bitmapFontAtlasWithString("A", font)) std::_Exit(2);
        }));
        EXPECT_TRUE(refusals.named(name));
    }
    const std::string valid = writeFont(tree, tree.validName());
    core::Ref<CCBitmapFontConfiguration> configuration =
        CCBitmapFontConfiguration::configurationWithFNTFile(valid);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->atlasName(), tree.bundle + "/sub/ok.png");
    core::Ref<CCBitmapFontAtlas> label = CCBitmapFontAtlas::bitmapFontAtlasWithString("A", valid);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textureAtlas()->texture()->pixelsWide(), 8u);
}

}  // namespace
