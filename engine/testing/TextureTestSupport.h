#pragma once
// Shared set-up of the texture suites: an offscreen ES 1.1 context with the
// engine's 2-D state, and drawing a texture 1:1 to read its texels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Format.h"

#include "engine/textures/CCTexture2D.h"
#include "platform/gl/testing/OffscreenContext.h"

namespace texturetest {

// Binds `gl` (current on this thread) and sets it up to draw textures' texels
// as they are: cleared, 2-D projection, no blending, replace.
inline void setUpTexelDrawing(const gl::testing::OffscreenContext& gl) {
    gl.bind();
    gl.loadOrtho2D();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);  // texels as they are
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// Draws the texture's content at (0, 0) of the current context, one texel
// per pixel, nearest filtering.
inline void drawContentAtOrigin(CCTexture2D* t) {
    glClear(GL_COLOR_BUFFER_BIT);
    t->setAliasTexParameters();
    t->drawInRect(gfx::makeRect(0, 0, t->contentSize().width, t->contentSize().height));
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The texel of content pixel (x, y), counted from the top, as drawn by
// drawContentAtOrigin into `gl`; 0xRRGGBBAA.
inline uint32_t drawnTexel(const gl::testing::OffscreenContext& gl, CCTexture2D* t, int x, int y) {
    return gl.pixel(x, int(t->contentSize().height) - 1 - y);
}

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gl::testing::OffscreenContext::version().rfind("OpenGL ES-CM 1.1", 0), 0u)
            << gl::testing::OffscreenContext::version();
        setUpTexelDrawing(gl_);
    }

    void drawContent(CCTexture2D* t) { drawContentAtOrigin(t); }
    uint32_t texel(CCTexture2D* t, int x, int y) { return drawnTexel(gl_, t, x, y); }

    gl::testing::OffscreenContext gl_;
};

inline uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
    return r << 24 | g << 16 | b << 8 | a;
}

// Each channel within `tolerance`.
inline ::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << core::format("0x%08X is not near 0x%08X", actual, expected);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace texturetest
