// What one frame puts on the surface: a filled quad placed, rotated and
// scaled in a parent lands where the node transforms and the orientation put
// it, the view conversions agree with it, and the 2-D and 3-D projections set
// the matrices they promise.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScene.h"
#include "engine/tests/director/DirectorHarness.h"
#include "platform/core/Format.h"
#include "platform/gl/GL.h"

using namespace directortest;
using core::Ref;

namespace {

// A test node that fills its content rectangle with one colour, untextured,
// and records the GL state its drawing was entered with.
class QuadNode : public CCNode {
public:
    static Ref<QuadNode> make(gfx::Size size, uint8_t red, uint8_t green, uint8_t blue) {
        Ref<QuadNode> node(new QuadNode);
        node->init();
        node->setContentSize(size);
        node->color_ = {red, green, blue};
        return node;
    }

    void draw() override {
        enteredWithFrameState = glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_VERTEX_ARRAY) &&
                                glIsEnabled(GL_COLOR_ARRAY) && glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        const float w = contentSize().width, h = contentSize().height;
        const GLfloat vertices[] = {0, 0, w, 0, 0, h, w, h};
        glColor4ub(color_[0], color_[1], color_[2], 255);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glColor4ub(255, 255, 255, 255);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
    }

    bool enteredWithFrameState = false;

protected:
    QuadNode() = default;

private:
    std::array<uint8_t, 3> color_{};
};

bool isRed(uint32_t rgba) {
    return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFF) < 50 && ((rgba >> 8) & 0xFF) < 50;
}
bool isBlack(uint32_t rgba) {
    return (rgba >> 24) < 50 && ((rgba >> 16) & 0xFF) < 50 && ((rgba >> 8) & 0xFF) < 50;
}

std::string hex(uint32_t rgba) {
    return core::format("%08X", rgba);
}

struct OrientationCase {
    const char* name;
    int32_t orientation;
    // Where a point of the scene's GL space lands on the 320 × 480 surface.
    gfx::Point (*toSurface)(gfx::Point);
};

class DirectorFrame : public ::testing::TestWithParam<OrientationCase> {
protected:
    void SetUp() override {
        events().clear();
        env_ = std::make_unique<VariantStage>(Variant::Timer, clock_);
    }
    void TearDown() override { env_->director()->end(); }

    SteppedClock clock_;
    std::unique_ptr<VariantStage> env_;
};

// The parent sits at (150, 200) of the window, turned 90 degrees clockwise
// and scaled 2; the 20 × 10 quad sits at (10, 5) in it.
TEST_P(DirectorFrame, QuadLandsWhereTheTransformsAndTheOrientationPutIt) {
    const OrientationCase& c = GetParam();
    CCDirector* director = env_->director();
    director->setDeviceOrientation(c.orientation);
    director->setProjection(kCCProjection2D);

    Ref<CCScene> scene = CCScene::node();
    Ref<CCNode> parent = CCNode::node();
    parent->setPosition({150, 200});
    parent->setRotation(90);
    parent->setScale(2);
    Ref<QuadNode> quad = QuadNode::make({20, 10}, 255, 0, 0);
    quad->setPosition({10, 5});
    parent->addChild(quad);
    scene->addChild(parent);
    director->runWithScene(scene);
    director->stopAnimation();
    director->drawScene();
    EXPECT_TRUE(quad->enteredWithFrameState);

    // In the scene: x from 150 + 2·5 = 160 to 160 + 2·10 = 180, y from
    // 200 − 2·10 − 2·20 = 140 to 180 (clockwise turn: x → −y).
    const gfx::Rect mapped = quad->nodeToWorldTransform().apply(gfx::makeRect(0, 0, 20, 10));
    const gfx::Rect world = gfx::makeRect(std::round(mapped.minX()), std::round(mapped.minY()),
                                          std::round(mapped.width()), std::round(mapped.height()));
    ASSERT_EQ(world, gfx::makeRect(160, 140, 20, 40));

    const gl::Pixels pixels = env_->view()->layer()->readPixels();
    ASSERT_EQ(pixels.width, 320);
    ASSERT_EQ(pixels.height, 480);
    auto at = [&](gfx::Point scenePoint) {
        const gfx::Point s = c.toSurface(scenePoint);
        return pixels.at(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
    };
    // Inside, half a pixel in from each corner, and one pixel outside each side.
    const float x0 = world.minX(), x1 = world.maxX(), y0 = world.minY(), y1 = world.maxY();
    for (gfx::Point p : {gfx::Point{x0 + 0.5f, y0 + 0.5f}, gfx::Point{x1 - 0.5f, y0 + 0.5f},
                         gfx::Point{x0 + 0.5f, y1 - 0.5f}, gfx::Point{x1 - 0.5f, y1 - 0.5f},
                         gfx::Point{(x0 + x1) / 2, (y0 + y1) / 2}})
        EXPECT_TRUE(isRed(at(p))) << p.x << "," << p.y << ": " << hex(at(p));
    for (gfx::Point p : {gfx::Point{x0 - 0.5f, y0 + 5}, gfx::Point{x1 + 0.5f, y0 + 5},
                         gfx::Point{x0 + 5, y0 - 0.5f}, gfx::Point{x0 + 5, y1 + 0.5f}})
        EXPECT_TRUE(isBlack(at(p))) << p.x << "," << p.y << ": " << hex(at(p));

    // The view's coordinates of the quad's centre (origin top left of the
    // portrait screen) name the same surface pixel, and come back.
    const gfx::Point centre{(x0 + x1) / 2, (y0 + y1) / 2};
    const gfx::Point viewPoint = director->convertToUI(centre);
    EXPECT_EQ(c.toSurface(centre), (gfx::Point{viewPoint.x, 480 - viewPoint.y}));
    EXPECT_EQ(director->convertToGL(viewPoint), centre);
    EXPECT_TRUE(isRed(pixels.at(static_cast<int>(viewPoint.x), static_cast<int>(480 - viewPoint.y))));

    // The frame leaves the state as it found it.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DirectorFrame,
                         ::testing::Values(OrientationCase{"Portrait", 1, [](gfx::Point p) { return p; }},
                                           OrientationCase{"UpsideDown", 2,
                                                           [](gfx::Point p) {
                                                               return gfx::Point{320 - p.x, 480 - p.y};
                                                           }},
                                           OrientationCase{"LandscapeLeft", 3,
                                                           [](gfx::Point p) {
                                                               return gfx::Point{p.y, 480 - p.x};
                                                           }},
                                           OrientationCase{"LandscapeRight", 4,
                                                           [](gfx::Point p) {
                                                               return gfx::Point{320 - p.y, p.x};
                                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- projections --------------------------------------------------------------------

using Matrix = std::array<float, 16>;

Matrix current(GLenum which) {
    Matrix m;
    glGetFloatv(which, m.data());
    return m;
}

::testing::AssertionResult near(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual[i] - expected[i]) > 1e-4f * std::max(1.0f, std::fabs(expected[i])))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " instead of " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class DirectorProjection : public ::testing::Test {
protected:
    void TearDown() override { env_.director()->end(); }

    // A frame with one red 20 × 20 quad centred on the window, `vertexZ` towards the eye.
    gl::Pixels drawCentredQuad(float vertexZ) {
        Ref<CCScene> scene = CCScene::node();
        Ref<QuadNode> quad = QuadNode::make({20, 20}, 255, 0, 0);
        quad->setPosition({150, 230});
        quad->setVertexZ(vertexZ);
        scene->addChild(quad);
        CCDirector* director = env_.director();
        if (director->runningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
            director->stopAnimation();
        }
        director->drawScene();
        return env_.view()->layer()->readPixels();
    }

    SteppedClock clock_;
    VariantStage env_{Variant::Timer, clock_};
};

TEST_F(DirectorProjection, TwoDIsAPixelBoxOfTheSurface) {
    env_.director()->setProjection(kCCProjection2D);
    const Matrix ortho = {2.0f / 320, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
    EXPECT_TRUE(near(current(GL_PROJECTION_MATRIX), ortho));
    EXPECT_TRUE(near(current(GL_MODELVIEW_MATRIX), kIdentity));
    // A quad lifted towards the eye keeps its size.
    const gl::Pixels pixels = drawCentredQuad(200);
    EXPECT_TRUE(isRed(pixels.at(151, 231)));
    EXPECT_TRUE(isRed(pixels.at(169, 249)));
    EXPECT_TRUE(isBlack(pixels.at(175, 255)));
    EXPECT_TRUE(isBlack(pixels.at(145, 225)));
}

TEST_F(DirectorProjection, ThreeDLooksAtTheSurfaceFromTheEyeDistance) {
    CCDirector* director = env_.director();
    director->setProjection(kCCProjection3D);
    const float f = 1 / std::tan(std::numbers::pi_v<float> / 6);  // 60 degrees vertically
    const float n = 0.5f, far = 1500.0f;
    const Matrix perspective = {
        f * 480 / 320,           0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0,
        2 * far * n / (n - far), 0};
    EXPECT_TRUE(near(current(GL_PROJECTION_MATRIX), perspective));
    const Matrix lookAt = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -160, -240, -director->getZEye(), 1};
    EXPECT_TRUE(near(current(GL_MODELVIEW_MATRIX), lookAt));

    // In the plane z = 0 the surface shows about one pixel per unit ...
    gl::Pixels pixels = drawCentredQuad(0);
    EXPECT_TRUE(isRed(pixels.at(152, 232)));
    EXPECT_TRUE(isRed(pixels.at(168, 248)));
    EXPECT_TRUE(isBlack(pixels.at(147, 227)));
    EXPECT_TRUE(isBlack(pixels.at(173, 253)));
    // ... and halfway to the eye twice as many.
    pixels = drawCentredQuad(director->getZEye() / 2);
    EXPECT_TRUE(isRed(pixels.at(142, 222)));
    EXPECT_TRUE(isRed(pixels.at(178, 258)));
    EXPECT_TRUE(isBlack(pixels.at(137, 217)));
    EXPECT_TRUE(isBlack(pixels.at(183, 263)));
}

}  // namespace
