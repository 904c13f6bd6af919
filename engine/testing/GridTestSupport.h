#pragma once
// The director in a 320 × 480 window with a manual clock, for the grid and
// transition suites: frames are drawn only when a test asks. GL is required:
// without an ES 1.1 context the fixture fails (it never skips).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/ccTypes.h"
#include "engine/support/EAGLView.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/GL.h"
#include "platform/ui/Window.h"

namespace gridtest {

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        director = CCDirector::sharedDirector();
        // The director outlives end(): undo what an earlier test of the binary turned.
        director->setDeviceOrientation(ui::Orientation::Portrait);
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        ASSERT_NO_THROW(director->attachInWindow(window)) << "no GL view";
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_TRUE(version && std::string(version).rfind("OpenGL ES-CM 1.1", 0) == 0)
            << "not an ES 1.1 context: " << (version ? version : "none");
    }
    void TearDown() override {
        if (director) director->end();
    }

    // One frame after `dt` seconds.
    void frame(double dt = 1.0 / 60) {
        clock.advance(dt);
        director->drawScene();
    }

    // 0xRRGGBBAA of the last presented frame at (x, y), from the bottom left.
    uint32_t pixel(int x, int y) { return director->openGLView()->layer()->readPixels().at(x, y); }
    static bool isRed(uint32_t rgba) { return (rgba >> 24) > 0xE0 && ((rgba >> 8) & 0xFFFF) == 0; }
    static bool isBlack(uint32_t rgba) { return (rgba >> 8) == 0; }

    core::ManualClock clock{1000.0};
    CCDirector* director = nullptr;
    core::Ref<ui::Window> window;
};

inline ::testing::AssertionResult vertexNear(ccVertex3F actual, ccVertex3F expected,
                                             float tolerance = 1e-3f) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace gridtest
