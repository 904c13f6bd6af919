// The draw list and its GL renderer on the screen target: blending, scissor
// and stencil clips, textures premultiplied on upload, run merging, the
// order runs are drawn in and a list that keeps its memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/ui/render/DrawList.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/RunBatches.h"
#include "platform/ui/render/ScreenTarget.h"

namespace {

using gfx::AffineTransform;
using gfx::makeRect;

// A UI context current with a 100 × 80 screen target bound, cleared black.
class RenderFixture : public ::testing::Test {
protected:
    // Order matters: the context has to be current before the target, the renderer or any gl call
    // here can use it. A missing context throws and a failed resize ends the set-up through
    // ASSERT_TRUE; either way gtest doesn't run the test body.
    void SetUp() override {
        context_ = gl::Context::contextWithAPI(gl::API::ES1);
        if (!context_ || !gl::Context::setCurrentContext(context_.get()))
            throw core::Exception("GLUnavailable", "no OpenGL ES 1.1 context");
        target_ = std::make_unique<ui::ScreenTarget>(context_.get());
        ASSERT_TRUE(target_->resize(kW, kH));
        renderer_ = std::make_unique<ui::GlRenderer>(context_.get());
        // The clear colour and clear stencil are context state, so every later glClear in a test
        // starts from opaque black and stencil 0 unless the test sets other values itself.
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // The renderer and the target go while the context is still current, because GL objects can
    // only be deleted in a current context. Unbinding comes last.
    void TearDown() override {
        renderer_.reset();
        target_.reset();
        gl::Context::setCurrentContext(nullptr);
    }
    // Draws over whatever the target already holds, as nothing is cleared here. A test that
    // renders twice to compare pictures must clear the colour and stencil in between.
    void render() {
        renderer_->render(list_, kW, kH);
        glFinish();
        pixels_ = target_->drawable()->readPixels();
    }
    // 0xRRGGBBAA at (x, y) from the top left.
    uint32_t at(int x, int y) const { return pixels_.at(x, kH - 1 - y); }
    // Channel 0 is red and 3 is alpha: for 0x11223344, i = 1 shifts right by 16 and keeps 0x22.
    static int channel(uint32_t rgba, int i) { return int(rgba >> (24 - 8 * i)) & 0xFF; }
    // Two steps of tolerance allow for rounding: half of 255 is 127.5, which may come out as 127
    // or 128.
    void expectColour(int x, int y, int r, int g, int b) const {
        const uint32_t p = at(x, y);
        EXPECT_NEAR(channel(p, 0), r, 2) << x << "," << y;
        EXPECT_NEAR(channel(p, 1), g, 2) << x << "," << y;
        EXPECT_NEAR(channel(p, 2), b, 2) << x << "," << y;
    }
    // Adds one quad under whatever clip, blend and texture the list has set at that moment. The
    // colour comes in straight and is premultiplied here, as the list's colours are.
    void fill(const AffineTransform& m, const gfx::Rect& r, float red, float green, float blue, float alpha) {
        uint8_t c[4];
        ui::premultiply(red, green, blue, alpha, c);
        list_.addQuad(m, r, gfx::Rect{}, c);
    }

    static constexpr int kW = 100, kH = 80;
    // Declared before the target and the renderer, so it is destroyed after them: members go in
    // reverse order, and both were built on this context's raw pointer.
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

// Half white is premultiplied to about (128, 128, 128, 128). Over red that gives 128 + 255 × 0.5,
// about 255 in the red channel, and 128 in the other two. With y running up instead, the quads
// would light the bottom half and the check at (10, 60) would fail.
TEST_F(RenderFixture, RedUnderHalfWhiteBlendsPremultipliedAndYRunsDown) {
    fill({}, makeRect(0, 0, 50, 20), 1, 0, 0, 1);      // red strip at the top
    fill({}, makeRect(0, 0, 100, 40), 1, 1, 1, 0.5f);  // half white over the top half
    render();
    expectColour(10, 10, 255, 128, 128);  // red under half white
    expectColour(70, 10, 128, 128, 128);  // black under half white
    expectColour(10, 60, 0, 0, 0);        // the bottom half untouched
    ASSERT_EQ(list_.runs().size(), 1u);   // same state: one run
}

// The box spans x 10 to 30 and y 10 to 25 with the far edges excluded, so (29, 24) is its last
// pixel, while (31, 15) and (15, 26) lie just outside. The green quad fills the whole target, so
// only the scissor can limit it.
TEST_F(RenderFixture, ScissorAndRotatedStencilLimitDrawing) {
    // A scissor box, then a square turned by 30° about (50, 40) as a stencil.
    ui::DrawClip box;
    box.scissor = true, box.x = 10, box.y = 10, box.width = 20, box.height = 15;
    list_.setClip(box);
    fill({}, makeRect(0, 0, 100, 80), 0, 1, 0, 1);
    list_.setClip({});
    // Read from the last call back: the 40 × 40 square is centred on the origin, turned, then
    // moved, so its own middle (20, 20) lands on (50, 40).
    const AffineTransform turn =
        AffineTransform::makeTranslation(50, 40).rotated(float(M_PI / 6)).translated(-20, -20);
    list_.pushStencil(turn, makeRect(0, 0, 40, 40));
    fill({}, makeRect(35, 0, 65, 80), 0, 0, 1, 1);
    // Takes the same transform and rectangle as the push, so that the pop undoes just the area the
    // push marked.
    list_.popStencil(turn, makeRect(0, 0, 40, 40));
    // The turned square reaches down to about y 67, so this strip lies wholly outside it and would
    // be missing if the stencil clip were still in force.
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
    // This pixel and the next are 18.5 from the middle in both x and y, inside an unturned square
    // of half side 20. Turned back by 30°, one coordinate grows to about 25, which puts them
    // outside.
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
    // The quad's colour multiplies the texel in all four channels: opaque blue (0, 0, 255, 255)
    // becomes about (0, 0, 128, 128), which over black leaves 128.
    list_.addQuad({}, makeRect(0, 20, 40, 10), makeRect(0, 0, 1, 1), halfWhite);
    render();
    expectColour(2, 5, 128, 0, 0);    // red at half alpha over black
    expectColour(38, 5, 0, 0, 255);   // opaque blue
    expectColour(38, 25, 0, 0, 128);  // blue at the quad's half alpha
    // The two quads differ only in colour, which travels with the vertices and isn't part of a
    // run's state, so they don't split.
    ASSERT_EQ(list_.runs().size(), 1u);

    image = nullptr;  // the image dies: its texture goes on the next sweep
    // The count can only reach 0 if the renderer's cache doesn't itself keep the image alive. The
    // sweep needs the context current, since it deletes textures.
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
        // Any number will do as a texture here: the list only records it, and this test renders
        // nothing.
        list_.setTexture(7);
        list_.addQuad({}, makeRect(2, 0, 1, 1), {}, c);
        list_.setBlend(false);
        list_.addQuad({}, makeRect(3, 0, 1, 1), {}, c);
        list_.addQuad({}, makeRect(4, 0, 1, 1), {}, c);
    };
    frame();
    ASSERT_EQ(list_.runs().size(), 3u);
    // A run counts vertices, not quads: two quads of six vertices each make 12.
    EXPECT_EQ(list_.runs()[0].count, 12u);
    EXPECT_EQ(list_.runs()[1].texture, 7u);
    EXPECT_FALSE(list_.runs()[2].blend);
    EXPECT_EQ(list_.runs()[2].count, 12u);
    const size_t vertices = list_.vertexCapacity(), runs = list_.runCapacity();
    // The address is compared as well as the capacities, because a buffer freed and allocated
    // again at the same size would show only here.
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
    // Puts the later quad's point (45, 45) on (50, 40), turned by 22.5°. It still covers the small
    // quad in its case completely, yet that quad is expected to stay: a turned quad doesn't count
    // as a cover.
    const AffineTransform turned =
        AffineTransform::makeTranslation(50, 40).rotated(float(M_PI / 8)).translated(-45, -45);
    ui::DrawClip cut;
    cut.scissor = true, cut.x = 10, cut.y = 10, cut.width = 30, cut.height = 30;
    // The later quad is the 100 × 80 rectangle in each case; the fields vary its transform, alpha,
    // blending and stencil. `hidden` says whether cullHidden must report one collapsed quad or
    // none.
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
    // The scissor case cuts a quad running from -50 to 250 down to x and y 10 to 40, which the
    // cover contains. An alpha of 0.99 still lets something through, so nothing may go. With
    // blending off the quad replaces the pixels, so even alpha 0.5 hides what is below. A
    // stencilled cover doesn't count, even though its stencil spans the whole target.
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
        // Collapses quads in the list itself, so it has to come after the first picture is taken;
        // the render below then draws the culled list.
        EXPECT_EQ(list_.cullHidden(), c.hidden ? 1u : 0u);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        render();
        // Compared exactly, without tolerance: dropping a hidden quad must not change a single
        // bit.
        EXPECT_TRUE(pixels_.rgba == whole.rgba) << "the picture changed";
    }
}

// What cullHiddenWithin collapses when only boxes are redrawn, and that the
// pixels inside them stay the same: each case fills two translucent quads
// over the whole target (a framed page's backgrounds), then its opaque
// quads, and redraws within its boxes.
TEST_F(RenderFixture, CullingWithinBoxesDropsWhatOpaqueQuadsCoverInEveryBox) {
    struct Case {
        const char* what;
        std::vector<gfx::Rect> opaque;
        std::vector<ui::DrawClip> boxes;
        bool stencil;  // the opaque quads drawn inside a stencil
        // Counted over the whole list, covers included: 2 means both backgrounds went, 1 in the
        // last case means the cover itself.
        size_t collapsed;
    };
    const ui::DrawClip layerBox{true, 10, 20, 60, 40, 0};
    // The box spans x 10 to 70 and y 20 to 60. Parts covering rows 20 to 45 and 45 to 60 close it
    // together; starting the second at 46 leaves row 45 open, and starting it at x 11 leaves a
    // column open below row 45. A background goes only if it is covered in each box. In the last
    // case the box ends at x 10, where the cover begins, so the cover draws nothing and the
    // backgrounds stay.
    const Case cases[] = {
        {"one quad covering the box", {makeRect(10, 20, 60, 40)}, {layerBox}, false, 2},
        {"a ring's two parts meeting along an edge",
         {makeRect(10, 20, 60, 25), makeRect(10, 45, 60, 15)},
         {layerBox},
         false,
         2},
        {"two parts meeting side by side, the wider first",
         {makeRect(30, 20, 40, 40), makeRect(10, 20, 20, 40)},
         {layerBox},
         false,
         2},
        {"two parts with a row between",
         {makeRect(10, 20, 60, 25), makeRect(10, 46, 60, 14)},
         {layerBox},
         false,
         0},
        {"two parts overlapping but not in line",
         {makeRect(10, 20, 60, 25), makeRect(11, 40, 59, 20)},
         {layerBox},
         false,
         0},
        {"covered in one box, shown in another",
         {makeRect(10, 20, 60, 40)},
         {layerBox, ui::DrawClip{true, 80, 0, 20, 10, 0}},
         false,
         0},
        {"covered in both boxes",
         {makeRect(10, 20, 60, 40), makeRect(80, 0, 20, 10)},
         {layerBox, ui::DrawClip{true, 80, 0, 20, 10, 0}},
         false,
         2},
        {"the cover inside a stencil", {makeRect(10, 20, 60, 40)}, {layerBox}, true, 0},
        {"a box the cover does not reach (the cover itself goes)",
         {makeRect(10, 20, 60, 40)},
         {ui::DrawClip{true, 0, 0, 10, 80, 0}},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.clear();
        fill({}, makeRect(0, 0, kW, kH), 0.2f, 0.6f, 0.9f, 0.5f);
        // Reaches 5 pixels past the target on each side, so it can only count as covered once it
        // is cut to the boxes. Both backgrounds are translucent, so neither can hide the other.
        fill({}, makeRect(-5, -5, kW + 10, kH + 10), 0.9f, 0.3f, 0.1f, 0.4f);
        const gfx::Rect whole = makeRect(0, 0, kW, kH);
        if (c.stencil) list_.pushStencil({}, whole);
        list_.setBlend(false);
        for (const gfx::Rect& r : c.opaque) fill({}, r, 0.1f, 0.8f, 0.3f, 1);
        list_.setBlend(true);
        if (c.stencil) list_.popStencil({}, whole);

        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer_->renderWithin(list_, kW, kH, c.boxes);
        glFinish();
        const gl::Pixels drawn = target_->drawable()->readPixels();
        EXPECT_EQ(list_.cullHiddenWithin(c.boxes), c.collapsed);
        // What the renderer is given: the backgrounds' quads, collapsed or whole.
        const std::vector<ui::DrawVertex>& v = list_.vertices();
        for (size_t quad = 0; quad < 2; ++quad) {
            // The backgrounds were added first, so they own vertices 0 to 11, and a collapsed quad
            // keeps its six places. Vertices 0 and 4 are different corners of a whole quad and
            // coincide only once it is collapsed.
            const bool zeroArea = v[quad * 6].x == v[quad * 6 + 4].x && v[quad * 6].y == v[quad * 6 + 4].y;
            EXPECT_EQ(zeroArea, c.collapsed == 2) << "background " << quad;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer_->renderWithin(list_, kW, kH, c.boxes);
        glFinish();
        EXPECT_TRUE(target_->drawable()->readPixels().rgba == drawn.rgba) << "the picture changed";
    }
}

}  // namespace

// The order runs are drawn in (RunBatches): each case lists its steps, one
// run each, and the batches expected (run indices, batches split by "|").
// Whatever the order, the picture must be the one the runs make drawn one
// by one in list order, whole or within boxes.
TEST_F(RenderFixture, BatchesBringRunsOfOneStateTogetherOnlyWherePainterOrderAllows) {
    // Mixed alphas make the result depend on drawing order, so two overlapping runs drawn the
    // wrong way round show up in the pixels.
    const uint8_t redTexels[] = {255, 0, 0, 160, 255, 64, 0, 255, 200, 0, 0, 90, 255, 0, 0, 255};
    const uint8_t blueTexels[] = {0, 0, 255, 200, 0, 128, 255, 100, 0, 0, 255, 255, 30, 0, 200, 60};
    core::Ref<gfx::Image> red = gfx::Image::imageWithRGBA(redTexels, 2, 2);
    core::Ref<gfx::Image> blue = gfx::Image::imageWithRGBA(blueTexels, 2, 2);
    const uint32_t textures[] = {renderer_->imageTexture(red.get()), renderer_->imageTexture(blue.get())};
    ASSERT_NE(textures[0], 0u);
    ASSERT_NE(textures[1], 0u);

    enum class Kind { Quad, Push, Pop };
    struct Step {
        Kind kind;
        gfx::Rect rect;
        int texture;  // index into textures, -1: a colour
        bool blend;
        ui::DrawClip clip;
    };
    const auto quad = [](gfx::Rect rect, int texture, bool blend = true, ui::DrawClip clip = {}) {
        return Step{Kind::Quad, rect, texture, blend, clip};
    };
    ui::DrawClip rightHalf, depth1;
    rightHalf.scissor = true, rightHalf.x = 50, rightHalf.y = 0, rightHalf.width = 50, rightHalf.height = kH;
    // Each step sets its whole clip, which would otherwise put the depth back to 0 after a push.
    // Steps between a push and its pop, and the pop itself, therefore carry depth 1.
    depth1.stencil = 1;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* batches;
    };
    // Run 2 may join run 0 only if it overlaps nothing drawn in between. Spans 20 to 50 and 40 to
    // 70 overlap, so it stays; 20 to 40 and 40 to 60 don't. Edges meeting at 39.5 share pixel
    // column 39 and count as overlapping. In the stencil case the last run has the first one's
    // state and touches nothing, yet may not pass the push and pop. A quad from -40 to -20 lands
    // in no pixel, so run 0 is missing from the last answer.
    const Case cases[] = {
        {"disjoint runs of one state join across another state",
         {quad(makeRect(0, 0, 20, 20), 0), quad(makeRect(30, 0, 20, 20), 1),
          quad(makeRect(60, 0, 20, 20), 0)},
         "0 2|1"},
        {"a run overlapping the run between keeps its place",
         {quad(makeRect(0, 0, 30, 30), 0), quad(makeRect(20, 20, 30, 30), 1),
          quad(makeRect(40, 40, 30, 30), 0)},
         "0|1|2"},
        {"a run may overlap the batch it joins",
         {quad(makeRect(0, 0, 30, 30), -1), quad(makeRect(50, 0, 30, 30), 1),
          quad(makeRect(10, 10, 30, 30), -1)},
         "0 2|1"},
        {"touching on a pixel edge is no overlap",
         {quad(makeRect(0, 0, 20, 20), 0), quad(makeRect(20, 0, 20, 20), 1),
          quad(makeRect(40, 0, 20, 20), 0)},
         "0 2|1"},
        {"touching inside a pixel is",
         {quad(makeRect(0, 0, 20, 20), 0), quad(makeRect(20, 0, 19.5f, 20), 1),
          quad(makeRect(39.5f, 0, 20, 20), 0)},
         "0|1|2"},
        {"blending is part of the state",
         {quad(makeRect(0, 0, 20, 20), -1), quad(makeRect(30, 0, 20, 20), -1, false),
          quad(makeRect(60, 0, 20, 20), -1), quad(makeRect(0, 40, 20, 20), -1, false)},
         "0 2|1 3"},
        {"a scissor that cuts a run away from another frees it",
         {quad(makeRect(0, 0, 40, 40), 0), quad(makeRect(0, 0, 100, 80), 1, true, rightHalf),
          quad(makeRect(5, 45, 30, 30), 0)},
         "0 2|1"},
        {"nothing crosses a stencil run, and the stencil depth is state",
         {quad(makeRect(0, 0, 20, 20), 0), Step{Kind::Push, makeRect(50, 40, 40, 30), -1, true, {}},
          quad(makeRect(40, 30, 60, 50), 0, true, depth1),
          Step{Kind::Pop, makeRect(50, 40, 40, 30), -1, true, depth1}, quad(makeRect(0, 50, 20, 20), 0)},
         "0|1|2|3|4"},
        {"runs that land outside the target are left out",
         {quad(makeRect(-40, -40, 20, 20), 0), quad(makeRect(10, 10, 20, 20), 1),
          quad(makeRect(40, 10, 20, 20), 0), quad(makeRect(45, 15, 20, 20), 1)},
         "1|2|3"},
    };
    uint8_t colour[4];
    ui::premultiply(0.6f, 1, 0.4f, 0.7f, colour);
    // Sets clip, texture and blending for each step rather than relying on the step before, so a
    // step gives the same run in a list of its own as in the full one.
    const auto add = [&](ui::DrawList& list, const Step& step) {
        list.setClip(step.clip);
        list.setTexture(step.texture < 0 ? 0 : textures[step.texture]);
        list.setBlend(step.blend);
        if (step.kind == Kind::Push)
            list.pushStencil({}, step.rect);
        else if (step.kind == Kind::Pop)
            list.popStencil({}, step.rect);
        else
            list.addQuad({}, step.rect, makeRect(0, 0, 1, 1), colour);
    };
    const auto clearTarget = [] { glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.clear();
        for (const Step& step : c.steps) add(list_, step);
        // The expected strings name runs by step number, which holds only while no two
        // neighbouring steps share a state and merge.
        ASSERT_EQ(list_.runs().size(), c.steps.size());

        ui::RunBatches batches;
        batches.build(list_, kW, kH, {ui::DrawClip{true, 0, 0, kW, kH, 0}});
        std::string got;
        for (const ui::RunBatches::Batch& batch : batches.batches()) {
            if (!got.empty()) got += "|";
            // A batch is a slice of order(), whose entries are run indices into the list: first 0
            // and count 2 over the order 0, 2, 1 prints "0 2".
            for (uint32_t k = batch.first; k < batch.first + batch.count; ++k)
                got += (k == batch.first ? "" : " ") + std::to_string(batches.order()[k]);
        }
        EXPECT_EQ(got, c.batches);

        // One run at a time in list order: nothing to reorder.
        clearTarget();
        // The target isn't cleared between these renders: a push drawn from one list leaves its
        // mark in the stencil buffer for the depth 1 quad in the next.
        for (const Step& step : c.steps) {
            ui::DrawList one;
            add(one, step);
            renderer_->render(one, kW, kH);
        }
        glFinish();
        const gl::Pixels oneByOne = target_->drawable()->readPixels();
        clearTarget();
        render();
        EXPECT_TRUE(pixels_.rgba == oneByOne.rgba) << "drawn whole, the picture changed";
        // Within three boxes that split the target, each cleared first.
        glClearColor(1, 1, 1, 1);
        // White on purpose: the clear colour goes back to black before the boxes are drawn, so a
        // pixel that renderWithin failed to clear would keep white and differ from the reference.
        clearTarget();
        glClearColor(0, 0, 0, 1);
        // The boxes tile the target with no gap or overlap: 45 × 80, 55 × 35 and 55 × 45 add up to
        // its 8000 pixels. The cuts at x 45 and y 35 run through several of the quads, so those
        // are drawn in pieces.
        renderer_->renderWithin(
            list_, kW, kH,
            {ui::DrawClip{true, 0, 0, 45, kH, 0}, ui::DrawClip{true, 45, 0, kW - 45, 35, 0},
             ui::DrawClip{true, 45, 35, kW - 45, kH - 35, 0}});
        glFinish();
        EXPECT_TRUE(target_->drawable()->readPixels().rgba == oneByOne.rgba)
            << "drawn within boxes, the picture changed";
    }
}
