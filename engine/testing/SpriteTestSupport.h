#pragma once
// Shared set-up of the sprite and label suites: a 320 × 480 offscreen ES 1.1
// context in the engine's drawing state (vertex, colour and texture-coordinate
// arrays on, texturing on, blending GL_ONE / GL_ONE_MINUS_SRC_ALPHA, texture
// environment modulate), a fresh bundle folder holding the generated test
// assets, and pixel read-back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/testing/DrawingState.h"
#include "engine/testing/SpriteAssets.h"
#include "engine/testing/TextureTestSupport.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gl/testing/OffscreenContext.h"

namespace spritetest {

inline uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return texturetest::rgba(r, g, b, a);
}
inline uint32_t rgba(assets::Rgba c) {
    return rgba(c.r, c.g, c.b, c.a);
}

// Each channel within 2.
inline ::testing::AssertionResult near(uint32_t actual, uint32_t expected) {
    return texturetest::near(actual, expected, 2);
}

// The texture suites' context (ES 1.1 asserted, 2-D projection), switched to
// the engine's drawing state.
class GLTest : public texturetest::GLTest {
protected:
    void SetUp() override {
        texturetest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        testassets::setEngineDrawingState();
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir_.path()).get());
        testassets::writeSpriteSheet(dir_.path(), "sheet");
        testassets::writeCharMap(dir_.path(), "digits");
    }
    void TearDown() override {
        CCTextureCache::purgeSharedTextureCache();
        core::Bundle::setMainBundle(nullptr);
    }

    // Clears to transparent black and visits the node.
    void render(CCNode* node) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        node->visit();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // 0xRRGGBBAA at GL window coordinates (origin bottom left).
    uint32_t pixel(int x, int y) const { return gl_.pixel(x, y); }
    // The number of non-transparent pixels in [x0, x1) × [y0, y1).
    int coverage(int x0, int y0, int x1, int y1) const {
        const gl::Pixels p = gl_.readPixels();
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, gl_.height()); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, gl_.width()); ++x)
                if (p.at(x, y) & 0xFF) ++n;
        return n;
    }
    GLint blendSrc() const {
        GLint v = 0;
        glGetIntegerv(GL_BLEND_SRC, &v);
        return v;
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

    core::testing::TempDir dir_;
};

}  // namespace spritetest
