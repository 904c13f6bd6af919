// The quad and point renderers: pool set-up (texture coordinates, indices,
// buffer), quad corners with and without rotation, texture rectangles and
// frames, the point renderer's limits, and drawing pixels with one call.
#include <cmath>
#include <functional>

#include "engine/director/CCConfiguration.h"
#include "engine/particles/CCPointParticleSystem.h"
#include "engine/particles/CCQuadParticleSystem.h"
#include "engine/testing/ParticleTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

using core::testing::expectAssertion;

// Drives the quad and point particle systems on a GL fixture and checks them at two levels. Some
// tests read the quads, vertices and indices straight from a system's arrays, without drawing. The
// pixel tests give the system a texture, place one particle with oneParticle, render, and then
// count or sample pixels. oneParticle ends with an update, because adding a particle alone does
// not yet make it drawable. The draw call counter is shared by the quad systems, so tests compare
// it before and after a render.
class RendererTest : public particletest::GLTest {
protected:
    // A white texture of w × h from raw data (straight alpha).
    static core::Ref<CCTexture2D> whiteTexture(uint32_t w, uint32_t h) {
        // Four bytes per RGBA8888 texel. The cast comes first so that the whole product is
        // computed in size_t, not in 32 bits.
        std::vector<uint8_t> texels(size_t(w) * h * 4, 255);
        return CCTexture2D::textureWithData(texels.data(), CCTexture2DPixelFormat::RGBA8888, w, h,
                                            gfx::Size{float(w), float(h)});
    }
    // One opaque white particle of `size` points at (x, y), the system grouped at the origin.
    template <class System>
    static void oneParticle(System* s, float x, float y, float size) {
        s->setPositionType(kCCPositionTypeGrouped);
        s->setCenterOfGravity(ccp(x, y));
        s->setStartSize(size);
        // No separate end size, so the particle keeps its start size and the coverage tests can
        // expect size × size pixels after the update.
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        s->setStartColor(ccc4f(1, 1, 1, 1));
        s->setEndColor(ccc4f(1, 1, 1, 1));
        s->setLife(10);
        s->addParticle();
        // Writes the particle into the quad or vertex array. The step is tiny against the life of
        // 10, so the particle is still alive when drawn.
        s->update(0.01f);
    }
};

// Compares with a tolerance, because rotated corners come out of float sines and cosines and need
// not be exact.
void expectCorner(const ccV2F_C4F_T2F& corner, float x, float y) {
    EXPECT_NEAR(corner.vertices.x, x, 1e-3);
    EXPECT_NEAR(corner.vertices.y, y, 1e-3);
}

TEST_F(RendererTest, QuadPoolHasWholeTextureCoordinatesIndicesAndABuffer) {
    core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(3);
    ASSERT_TRUE(s);
    EXPECT_NE(s->quadsID(), 0u);
    for (int i = 0; i < 3; ++i) {
        const ccV2F_C4F_T2F_Quad& q = s->quads()[i];
        // V is 1 at the bottom corners and 0 at the top ones, so the first row of the texture's
        // data is shown at the top of the quad.
        EXPECT_EQ(q.bl.texCoords, (ccTex2F{0, 1}));
        EXPECT_EQ(q.br.texCoords, (ccTex2F{1, 1}));
        EXPECT_EQ(q.tl.texCoords, (ccTex2F{0, 0}));
        EXPECT_EQ(q.tr.texCoords, (ccTex2F{1, 0}));
        // Four vertices per quad, six indices for two triangles that share vertices b + 1 and b +
        // 2. For i = 2 the indices are 8, 9, 10 and 11, 10, 9.
        const uint32_t b = uint32_t(4 * i);
        const uint32_t expected[6] = {b, b + 1, b + 2, b + 3, b + 2, b + 1};
        for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(s->indexAt(uint32_t(6 * i) + k), expected[k]);
    }
}

TEST_F(RendererTest, PoolBeyondSixteenBitIndicesUsesWideIndicesOrIsRefused) {
    // One quad more than 16-bit indices can address: 16384 quads use up vertices 0 to 65535, so
    // the last of these 16385 starts at 65536.
    const int count = int(kCCTextureAtlasMax16BitQuads) + 1;
    // The driver decides which branch runs, so a given machine exercises just one of the two
    // outcomes.
    if (CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_OES_element_index_uint")) {
        core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(count);
        ASSERT_TRUE(s);
        // 4 × 16384 would wrap to 0 in 16 bits.
        EXPECT_EQ(s->indexAt(6 * kCCTextureAtlasMax16BitQuads), 4 * kCCTextureAtlasMax16BitQuads);
        // The second triangle starts at the quad's highest vertex, 4 × 16384 + 3 = 65539, which
        // would wrap to 3 in 16 bits.
        EXPECT_EQ(s->indexAt(6 * kCCTextureAtlasMax16BitQuads + 3), 4 * kCCTextureAtlasMax16BitQuads + 3);
    } else {
        EXPECT_THROW(CCQuadParticleSystem::particleWithTotalParticles(count), core::AssertionFailure);
    }
}

TEST_F(RendererTest, QuadCornersAreAxisAlignedOrRotatedClockwise) {
    struct Case {
        float rotation;
        gfx::Point bl, br, tl, tr;  // particle of size 4 at (10, 20)
    };
    // Half the size is 2, so the unrotated quad spans 8 to 12 and 18 to 22. Turning clockwise by
    // 90 degrees takes the offset (x, y) to (y, -x): the bottom left (-2, -2) becomes (-2, 2),
    // which is (8, 22).
    const Case cases[] = {
        {0, {8, 18}, {12, 18}, {8, 22}, {12, 22}},
        {360, {8, 18}, {12, 18}, {8, 22}, {12, 22}},
        {90, {8, 22}, {8, 18}, {12, 22}, {12, 18}},
    };
    core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        sCCParticle p{};
        p.size = 4;
        p.rotation = c.rotation;
        p.color = ccc4f(2, 0.5f, 0.25f, -1);  // copied as it is, unclamped
        // Called directly, with no particle added, so it writes quad 0 each time and the cases can
        // share one system.
        s->updateQuadWithParticle(&p, ccp(10, 20));
        const ccV2F_C4F_T2F_Quad& q = s->quads()[0];
        expectCorner(q.bl, c.bl.x, c.bl.y);
        expectCorner(q.br, c.br.x, c.br.y);
        expectCorner(q.tl, c.tl.x, c.tl.y);
        expectCorner(q.tr, c.tr.x, c.tr.y);
        for (const ccV2F_C4F_T2F* corner : {&q.bl, &q.br, &q.tl, &q.tr}) EXPECT_EQ(corner->colors, p.color);
        // Writing a particle changes positions and colours but must leave the texture coordinates
        // from the pool set-up alone.
        EXPECT_EQ(q.bl.texCoords, (ccTex2F{0, 1}));
    }
}

TEST_F(RendererTest, TextureRectanglesAndFramesSetTheCoordinates) {
    core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(2);
    core::Ref<CCTexture2D> texture = whiteTexture(64, 32);
    // Columns 16 to 48 of 64 give U 0.25 to 0.75, and rows 8 to 24 of 32 give V 0.25 to 0.75. The
    // bottom corners take the larger V.
    s->setTexture(texture.get(), gfx::makeRect(16, 8, 32, 16));
    EXPECT_EQ(s->texture(), texture.get());
    EXPECT_EQ(s->blendFunc(), kCCBlendFuncStraightAlpha);
    // Looks at the second quad, to show that the rectangle reaches the pool beyond its first entry
    // although no particle is alive.
    EXPECT_EQ(s->quads()[1].bl.texCoords, (ccTex2F{0.25f, 0.75f}));
    EXPECT_EQ(s->quads()[1].tr.texCoords, (ccTex2F{0.75f, 0.25f}));
    // The same texture again still resets to the whole texture.
    s->setTexture(texture.get());
    EXPECT_EQ(s->quads()[1].bl.texCoords, (ccTex2F{0, 1}));
    EXPECT_EQ(s->quads()[1].tr.texCoords, (ccTex2F{1, 0}));

    core::Ref<CCTexture2D> other = whiteTexture(16, 16);
    core::Ref<CCSpriteFrame> offset =
        CCSpriteFrame::frameWithTexture(other.get(), gfx::makeRect(0, 0, 8, 8), ccp(1, 0));
    expectAssertion([&] { s->setDisplayFrame(offset.get()); },
                    "QuadParticle only supports SpriteFrames with no offsets");
    core::Ref<CCSpriteFrame> frame =
        CCSpriteFrame::frameWithTexture(other.get(), gfx::makeRect(0, 0, 8, 8), ccp(0, 0));
    s->setDisplayFrame(frame.get());
    EXPECT_EQ(s->texture(), other.get());
    // With the rectangle applied, U would be 8 / 16 = 0.5 here instead of 1.
    EXPECT_EQ(s->quads()[0].tr.texCoords, (ccTex2F{1, 0}));  // the frame's rectangle is not applied

    s->setTexture(nullptr);
    EXPECT_EQ(s->texture(), nullptr);
}

TEST_F(RendererTest, QuadSystemLightsItsParticlesWithOneDrawCall) {
    core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(4);
    // The temporary Ref ends with this statement, so the system has to hold its own count on the
    // texture until it is drawn.
    s->setTexture(whiteTexture(8, 8).get());
    oneParticle(s.get(), 100, 100, 20);
    const uint64_t before = CCQuadParticleSystem::drawCallCount();
    render(s.get());
    EXPECT_EQ(CCQuadParticleSystem::drawCallCount(), before + 1);
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(255, 255, 255)));
    // The particle spans 90 to 110 both ways, which is 400 pixels. The same count over the whole
    // screen shows that the three unused quads of the pool light nothing.
    EXPECT_EQ(coverage(80, 80, 120, 120), 20 * 20);
    EXPECT_EQ(coverage(0, 0, 320, 480), 20 * 20);
    EXPECT_EQ(blendSrc(), GL_ONE);  // the standing blend function is restored
}

TEST_F(RendererTest, EmptyQuadSystemStillDrawsAndPointSystemDoesNot) {
    core::Ref<CCQuadParticleSystem> quad = CCQuadParticleSystem::particleWithTotalParticles(4);
    const uint64_t before = CCQuadParticleSystem::drawCallCount();
    render(quad.get());
    EXPECT_EQ(CCQuadParticleSystem::drawCallCount(), before + 1);
    core::Ref<CCPointParticleSystem> point = CCPointParticleSystem::particleWithTotalParticles(4);
    render(point.get());
    EXPECT_EQ(coverage(0, 0, 320, 480), 0);
}

TEST_F(RendererTest, QuadDrawReportsParticlesNotYetUpdated) {
    core::Ref<CCQuadParticleSystem> s = CCQuadParticleSystem::particleWithTotalParticles(4);
    s->setLife(1);
    s->addParticle();
    // The capture has to exist before the render, since the line is logged while drawing. One
    // particle was added but no update has written its quad, hence 0 against 1.
    core::LogCapture log{"pd:0, pc:1"};
    render(s.get());
    EXPECT_TRUE(log.contains("pd:0, pc:1"));
}

TEST_F(RendererTest, PointSystemDrawsPointSpritesOfTheParticleSize) {
    core::Ref<CCPointParticleSystem> s = CCPointParticleSystem::particleWithTotalParticles(4);
    ASSERT_TRUE(s);
    EXPECT_NE(s->verticesID(), 0u);
    s->setTexture(whiteTexture(8, 8).get());
    oneParticle(s.get(), 100, 100, 16);
    EXPECT_EQ(s->vertices()[0].size, 16);
    render(s.get());
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(255, 255, 255)));
    // A 16-point sprite covers at most about 256 pixels. The bound of 196 leaves room for how the
    // driver rasterises the edges.
    EXPECT_GT(coverage(90, 90, 110, 110), 14 * 14);
    EXPECT_EQ(coverage(0, 0, 320, 480), coverage(90, 90, 110, 110));
    // The drawing state is handed back.
    GLboolean texCoords = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &texCoords);
    EXPECT_TRUE(texCoords);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_OES));
}

TEST_F(RendererTest, PointSystemRefusesSizesOutsideItsRangeAndSpin) {
    core::Ref<CCPointParticleSystem> s = CCPointParticleSystem::particleWithTotalParticles(1);
    const char* sizeMessage = "PointParticleSystem only supports 0 <= size <= 64";
    struct Case {
        float size;
        bool startOk, endOk;
    };
    // Both ends of the range, 0 and 64, are accepted. As an end size -1 passes too, while -0.5
    // does not, so the exception is that one value and not negative sizes in general.
    for (const Case& c : {Case{0, true, true}, Case{64, true, true}, Case{-1, false, true},
                          Case{64.5f, false, false}, Case{-0.5f, false, false}}) {
        SCOPED_TRACE(c.size);
        if (c.startOk) {
            s->setStartSize(c.size);
            EXPECT_EQ(s->startSize(), c.size);
        } else {
            expectAssertion([&] { s->setStartSize(c.size); }, sizeMessage);
        }
        if (c.endOk) {
            s->setEndSize(c.size);
            EXPECT_EQ(s->endSize(), c.size);
        } else {
            expectAssertion([&] { s->setEndSize(c.size); }, sizeMessage);
        }
    }
    const std::vector<std::function<void(float)>> spins = {
        [&](float v) { s->setStartSpin(v); }, [&](float v) { s->setStartSpinVar(v); },
        [&](float v) { s->setEndSpin(v); }, [&](float v) { s->setEndSpinVar(v); }};
    for (const auto& set : spins) {
        // Zero spin has to stay settable, so that code which sets the spins to their neutral value
        // works with this renderer too.
        EXPECT_NO_THROW(set(0));
        expectAssertion([&] { set(5); }, "PointParticleSystem doesn't support spinning");
    }
}

}  // namespace
