// The draw list and its GL renderer on the screen target: blending, scissor
// and stencil clips, textures premultiplied on upload, run merging and a list
// that keeps its memory.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Exception.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/ui/render/DrawList.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/ScreenTarget.h"

namespace {

using gfx::AffineTransform;
using gfx::makeRect;

// A UI context current with a 100 × 80 screen target bound, cleared black.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = gl::Context::contextWithAPI(gl::API::ES1);
        if (!context_ || !gl::Context::setCurrentContext(context_.get()))
            throw core::Exception("GLUnavailable", "no OpenGL ES 1.1 context");
        target_ = std::make_unique<ui::ScreenTarget>(context_.get());
        ASSERT_TRUE(target_->resize(kW, kH));
        renderer_ = std::make_unique<ui::GlRenderer>(context_.get());
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    void TearDown() override {
        renderer_.reset();
        target_.reset();
        gl::Context::setCurrentContext(nullptr);
    }
    void render() {
        renderer_->render(list_, kW, kH);
        glFinish();
        pixels_ = target_->drawable()->readPixels();
    }
    // 0xRRGGBBAA at (x, y) from the top left.
    uint32_t at(int x, int y) const { return pixels_.at(x, kH - 1 - y); }
    static int channel(uint32_t rgba, int i) { return int(rgba >> (24 - 8 * i)) & 0xFF; }
    void expectColour(int x, int y, int r, int g, int b) const {
        const uint32_t p = at(x, y);
        EXPECT_NEAR(channel(p, 0), r, 2) << x << "," << y;
        EXPECT_NEAR(channel(p, 1), g, 2) << x << "," << y;
        EXPECT_NEAR(channel(p, 2), b, 2) << x << "," << y;
    }
    void fill(const AffineTransform& m, const gfx::Rect& r, float red, float green, float blue, float alpha) {
        uint8_t c[4];
        ui::premultiply(red, green, blue, alpha, c);
        list_.addQuad(m, r, gfx::Rect{}, c);
    }

    static constexpr int kW = 100, kH = 80;
    core::Ref<gl::Context> context_;
    std::unique_ptr<ui::ScreenTarget> target_;
    std::unique_ptr<ui::GlRenderer> renderer_;
    ui::DrawList list_;
    gl::Pixels pixels_;
};

TEST_F(RenderFixture, TargetHasAnEightBitStencil) {
    EXPECT_EQ(target_->stencilBits(), 8);
    EXPECT_TRUE(target_->drawable()->isScreenTarget());
}

TEST_F(RenderFixture, RedUnderHalfWhiteBlendsPremultipliedAndYRunsDown) {
    fill({}, makeRect(0, 0, 50, 20), 1, 0, 0, 1);      // red strip at the top
    fill({}, makeRect(0, 0, 100, 40), 1, 1, 1, 0.5f);  // half white over the top half
    render();
    expectColour(10, 10, 255, 128, 128);  // red under half white
    expectColour(70, 10, 128, 128, 128);  // black under half white
    expectColour(10, 60, 0, 0, 0);        // the bottom half untouched
    ASSERT_EQ(list_.runs().size(), 1u);   // same state: one run
}

TEST_F(RenderFixture, ScissorAndRotatedStencilLimitDrawing) {
    // A scissor box, then a square turned by 30° about (50, 40) as a stencil.
    ui::DrawClip box;
    box.scissor = true, box.x = 10, box.y = 10, box.width = 20, box.height = 15;
    list_.setClip(box);
    fill({}, makeRect(0, 0, 100, 80), 0, 1, 0, 1);
    list_.setClip({});
    const AffineTransform turn =
        AffineTransform::makeTranslation(50, 40).rotated(float(M_PI / 6)).translated(-20, -20);
    list_.pushStencil(turn, makeRect(0, 0, 40, 40));
    fill({}, makeRect(35, 0, 65, 80), 0, 0, 1, 1);
    list_.popStencil(turn, makeRect(0, 0, 40, 40));
    fill({}, makeRect(0, 70, 100, 10), 1, 0, 0, 1);  // after the pop: unclipped again
    render();

    expectColour(15, 15, 0, 255, 0);
    expectColour(29, 24, 0, 255, 0);
    expectColour(31, 15, 0, 0, 0);  // right of the box
    expectColour(15, 26, 0, 0, 0);  // below it
    // Inside the turned square (and right of x 35): blue. The unturned
    // square's corner (69, 59) lies outside the turned one.
    expectColour(50, 40, 0, 0, 255);
    expectColour(60, 30, 0, 0, 255);
    expectColour(68, 58, 0, 0, 0);
    expectColour(68, 21, 0, 0, 0);
    expectColour(40, 75, 255, 0, 0);
    expectColour(95, 75, 255, 0, 0);
}

TEST_F(RenderFixture, ImageTexturesArePremultipliedAndTintedByAlpha) {
    const uint8_t texels[] = {255, 0, 0, 128, 0, 0, 255, 255};  // half-transparent red, opaque blue
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(texels, 2, 1);
    const uint32_t texture = renderer_->imageTexture(image.get());
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(renderer_->imageTexture(image.get()), texture);  // made once
    list_.setTexture(texture);
    uint8_t white[4], halfWhite[4];
    ui::premultiply(1, 1, 1, 1, white);
    ui::premultiply(1, 1, 1, 0.5f, halfWhite);
    // Each texel stretched over 20 pixels; sample away from the middle.
    list_.addQuad({}, makeRect(0, 0, 40, 10), makeRect(0, 0, 1, 1), white);
    list_.addQuad({}, makeRect(0, 20, 40, 10), makeRect(0, 0, 1, 1), halfWhite);
    render();
    expectColour(2, 5, 128, 0, 0);    // red at half alpha over black
    expectColour(38, 5, 0, 0, 255);   // opaque blue
    expectColour(38, 25, 0, 0, 128);  // blue at the quad's half alpha
    ASSERT_EQ(list_.runs().size(), 1u);

    image = nullptr;  // the image dies: its texture goes on the next sweep
    renderer_->dropDeadImages();
    EXPECT_EQ(renderer_->imageTextureCount(), 0u);
}

TEST_F(RenderFixture, RunsSplitOnStateAndTheListKeepsItsMemory) {
    uint8_t c[4];
    ui::premultiply(1, 1, 1, 1, c);
    auto frame = [&] {
        list_.clear();
        list_.addQuad({}, makeRect(0, 0, 1, 1), {}, c);
        list_.addQuad({}, makeRect(1, 0, 1, 1), {}, c);
        list_.setTexture(7);
        list_.addQuad({}, makeRect(2, 0, 1, 1), {}, c);
        list_.setBlend(false);
        list_.addQuad({}, makeRect(3, 0, 1, 1), {}, c);
        list_.addQuad({}, makeRect(4, 0, 1, 1), {}, c);
    };
    frame();
    ASSERT_EQ(list_.runs().size(), 3u);
    EXPECT_EQ(list_.runs()[0].count, 12u);
    EXPECT_EQ(list_.runs()[1].texture, 7u);
    EXPECT_FALSE(list_.runs()[2].blend);
    EXPECT_EQ(list_.runs()[2].count, 12u);
    const size_t vertices = list_.vertexCapacity(), runs = list_.runCapacity();
    const ui::DrawVertex* memory = list_.vertices().data();
    frame();
    EXPECT_EQ(list_.vertexCapacity(), vertices);
    EXPECT_EQ(list_.runCapacity(), runs);
    EXPECT_EQ(list_.vertices().data(), memory);
}

// What cullHidden collapses, and that the picture stays the same whatever
// it collapses: each case draws a quad under a later one and says whether the
// earlier one is hidden whole.
TEST_F(RenderFixture, CullingDropsOnlyWhatALaterOpaqueQuadHidesWhole) {
    const AffineTransform turned =
        AffineTransform::makeTranslation(50, 40).rotated(float(M_PI / 8)).translated(-45, -45);
    ui::DrawClip cut;
    cut.scissor = true, cut.x = 10, cut.y = 10, cut.width = 30, cut.height = 30;
    struct Case {
        const char* what;
        gfx::Rect under;
        ui::DrawClip underClip;
        AffineTransform overTransform;
        float overAlpha;
        bool overBlend;
        bool overStencilled;
        bool hidden;
    };
    const Case cases[] = {
        {"inside an opaque colour", makeRect(20, 20, 10, 10), {}, {}, 1, true, false, true},
        {"sharing its edges", makeRect(0, 0, 100, 80), {}, {}, 1, true, false, true},
        {"reaching past it", makeRect(20, 20, 90, 10), {}, {}, 1, true, false, false},
        {"past it but cut by a scissor inside it",
         makeRect(-50, -50, 300, 300),
         cut,
         {},
         1,
         true,
         false,
         true},
        {"under a translucent colour", makeRect(20, 20, 10, 10), {}, {}, 0.99f, true, false, false},
        {"under a replacing quad", makeRect(20, 20, 10, 10), {}, {}, 0.5f, false, false, true},
        {"under a turned quad", makeRect(45, 35, 10, 10), {}, turned, 1, true, false, false},
        {"under a stencilled quad", makeRect(45, 35, 10, 10), {}, {}, 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.clear();
        list_.setClip(c.underClip);
        fill({}, c.under, 0, 0, 1, 1);
        list_.setClip({});
        const gfx::Rect stencilShape = makeRect(0, 0, 100, 80);
        if (c.overStencilled) list_.pushStencil({}, stencilShape);
        list_.setBlend(c.overBlend);
        fill(c.overTransform, makeRect(0, 0, 100, 80), 1, 0.5f, 0, c.overAlpha);
        list_.setBlend(true);
        if (c.overStencilled) list_.popStencil({}, stencilShape);

        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        render();
        const gl::Pixels whole = pixels_;
        EXPECT_EQ(list_.cullHidden(), c.hidden ? 1u : 0u);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        render();
        EXPECT_TRUE(pixels_.rgba == whole.rgba) << "the picture changed";
    }
}

}  // namespace
