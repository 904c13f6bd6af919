#pragma once
// The director on a 320 × 480 stage (SceneStage) for the grid and transition
// suites: frames are drawn only when a test asks. GL is required: without an
// ES 1.1 context the stage throws and the test fails (it never skips).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/ccTypes.h"
#include "engine/testing/SceneStage.h"
#include "platform/core/Exception.h"
#include "platform/gfx/Geometry.h"

namespace gridtest {

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<enginetest::SceneStage>();
        director = stage->director();
    }
    // Ends the director.
    void TearDown() override {
        stage.reset();
        director = nullptr;
    }

    // One frame after `dt` seconds.
    void frame(double dt = 1.0 / 60) { stage->frameAfter(dt); }

    // 0xRRGGBBAA of the last presented frame at (x, y), from the bottom left.
    uint32_t pixel(int x, int y) {
        return stage->pixel(static_cast<float>(x), stage->size().height - 1 - static_cast<float>(y));
    }
    static bool isRed(uint32_t rgba) { return (rgba >> 24) > 0xE0 && ((rgba >> 8) & 0xFFFF) == 0; }
    static bool isBlack(uint32_t rgba) { return (rgba >> 8) == 0; }

    std::unique_ptr<enginetest::SceneStage> stage;
    CCDirector* director = nullptr;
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
