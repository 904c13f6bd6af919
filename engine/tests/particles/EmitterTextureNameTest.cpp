// The texture a particle file names ("textureFileName") is followed only to
// a regular file inside the bundle, relative to the particle file's folder:
// for every hostile name the file is refused as having no texture; a valid
// name in a subfolder loads.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/particles/CCQuadParticleSystem.h"
#include "engine/testing/ParticleTestSupport.h"
#include "platform/core/PropertyList.h"
#include "platform/core/testing/HostileNames.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

class EmitterTextureNameTest : public particletest::GLTest {
protected:
    void SetUp() override {
        particletest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        const assets::Bytes png = assets::encodePng(assets::solid(8, 4, {255, 0, 0, 255}), 8, 4);
        tree_ = core::testing::makeHostileNameTree(file("tree"), std::string(png.begin(), png.end()), ".png");
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(tree_.bundle).get());
    }
    // An emitter file at `path` (inside the bundle) naming `texture`.
    static std::string writeEmitter(const std::string& path, const std::string& texture) {
        const core::Value::Dictionary d{
            {"maxParticles", 3}, {"textureFileName", texture}, {"particleLifespan", 1.0}};
        core::Error error;
        EXPECT_TRUE(core::writePropertyListFile(core::Value(d), path, core::PropertyListFormat::XML, &error))
            << error.message;
        return path;
    }

    core::testing::HostileNameTree tree_;
};

TEST_F(EmitterTextureNameTest, TextureNamesStayInTheBundle) {
    for (const auto& [name, what] : core::testing::hostileReferencedNames(tree_)) {
        SCOPED_TRACE(name + ": " + what);
        core::testing::NameRefusals refusals;
        core::testing::expectLog("CCParticleSystem: error loading the texture");
        EXPECT_TRUE(core::testing::runsWithinLimits([&, name = name] {
            try {
                CCQuadParticleSystem::particleWithFile(writeEmitter(tree_.bundle + "/fx.plist", name));
            } catch (const core::AssertionFailure& e) {
                // Refused as a file without a texture: the expected answer.
                std::_Exit(e.message() == "CCParticleSystem: error loading the texture" ? 0 : 2);
            }
            std::_Exit(1);  // a texture was loaded from a file it may not name
        }));
        EXPECT_TRUE(refusals.named(name));
    }
}

TEST_F(EmitterTextureNameTest, ValidNamesResolveAgainstTheParticleFilesFolder) {
    core::Ref<CCQuadParticleSystem> fromRoot =
        CCQuadParticleSystem::particleWithFile(writeEmitter(tree_.bundle + "/fx.plist", tree_.validName()));
    ASSERT_TRUE(fromRoot);
    ASSERT_TRUE(fromRoot->texture());
    EXPECT_EQ(fromRoot->texture()->contentSize(), (gfx::Size{8, 4}));
    // The same image named from a file in the same subfolder.
    core::Ref<CCQuadParticleSystem> fromSub =
        CCQuadParticleSystem::particleWithFile(writeEmitter(tree_.bundle + "/sub/fx.plist", "ok.png"));
    ASSERT_TRUE(fromSub);
    ASSERT_TRUE(fromSub->texture());
    EXPECT_EQ(fromSub->texture()->contentSize(), (gfx::Size{8, 4}));
}

}  // namespace
