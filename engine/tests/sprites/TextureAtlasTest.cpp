// The texture atlas: index layout, quad moves, growth (zeroed slots), index
// checks in every build, 32-bit indices past 16,384 quads, one draw per call.
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/SpriteTestSupport.h"
#include "engine/textures/CCTextureAtlas.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using spritetest::rgba;

// Builds small atlases over one sheet texture and compares their quads, indices, counts and drawn
// pixels with known values. atlasOf fills an atlas through updateQuad with numbered quads and tags
// reads the numbers back in slot order, so a move or removal shows up as a changed list. square
// makes visible quads for the tests that read pixels from the framebuffer. The texture is loaded
// after the base fixture's SetUp and must exist before any atlas is made.
class TextureAtlas : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        texture = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null texture.
        ASSERT_TRUE(texture);
    }
    // A quad whose corners carry `tag` in x, so moves can be followed.
    static ccV3F_C4B_T2F_Quad tagged(float tag) {
        ccV3F_C4B_T2F_Quad q;
        q.tl.vertices.x = q.bl.vertices.x = q.tr.vertices.x = q.br.vertices.x = tag;
        return q;
    }
    static std::vector<float> tags(const CCTextureAtlas* a) {
        std::vector<float> out;
        // Reads only up to totalQuads, so a wrong count changes the length of the list even where
        // the slots themselves are right.
        for (uint32_t i = 0; i < a->totalQuads(); ++i) out.push_back(a->quads()[i].tl.vertices.x);
        return out;
    }
    // Updating slot i raises the count to i + 1, so {1, 2, 3} gives three quads and, with the
    // default capacity, five spare slots for inserts. The capacity must be no less than the number
    // of tags.
    core::Ref<CCTextureAtlas> atlasOf(std::vector<float> quadTags, uint32_t capacity = 8) {
        core::Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(texture.get(), capacity);
        for (uint32_t i = 0; i < quadTags.size(); ++i) {
            ccV3F_C4B_T2F_Quad q = tagged(quadTags[i]);
            a->updateQuad(&q, i);
        }
        return a;
    }
    // A 10 × 10 square at (x, y) showing the sheet's white frame in `c`.
    static ccV3F_C4B_T2F_Quad square(float x, float y, ccColor4B c) {
        // Positions in the sheet divided by 128 across and 64 down: the frame spans 97 to 127 and
        // 1 to 31. The top corners take the smaller v.
        const float u0 = 97 / 128.f, u1 = 127 / 128.f, v0 = 1 / 64.f, v1 = 31 / 64.f;
        ccV3F_C4B_T2F_Quad q;
        q.tl = {{x, y + 10, 0}, c, {u0, v0}};
        q.bl = {{x, y, 0}, c, {u0, v1}};
        q.tr = {{x + 10, y + 10, 0}, c, {u1, v0}};
        q.br = {{x + 10, y, 0}, c, {u1, v1}};
        return q;
    }

    core::Ref<CCTexture2D> texture;
};

TEST_F(TextureAtlas, IndicesMakeTwoTrianglesPerQuad) {
    core::Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(texture.get(), 3);
    // Each quad adds 4 to the pattern 0, 1, 2, 3, 2, 1; its two triangles share the edge between
    // vertices 1 and 2. The indices cover the whole capacity even while the count is still 0.
    const std::vector<uint32_t> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 18; ++i) indices.push_back(a->indexAt(i));
    EXPECT_EQ(indices, expected);
    EXPECT_EQ(a->totalQuads(), 0u);
    EXPECT_EQ(a->capacity(), 3u);
    EXPECT_FALSE(a->uses32BitIndices());
    EXPECT_EQ(a->texture(), texture.get());
    EXPECT_NE(a->description().find("| totalQuads =  0>"), std::string::npos) << a->description();
}

TEST_F(TextureAtlas, QuadsMoveAsAsked) {
    // insertQuadFromIndex takes the old index first, then the new one. The quads between them
    // shift by one instead of swapping: moving 2 to 0 turns {1, 2, 3} into {3, 1, 2}.
    struct Case {
        const char* what;
        std::vector<float> before;
        std::function<void(CCTextureAtlas*)> op;
        std::vector<float> after;
    } cases[] = {
        {"from 2 to 0", {1, 2, 3}, [](CCTextureAtlas* a) { a->insertQuadFromIndex(2, 0); }, {3, 1, 2}},
        {"from 0 to 2", {1, 2, 3}, [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, {2, 3, 1}},
        {"to itself", {1, 2, 3}, [](CCTextureAtlas* a) { a->insertQuadFromIndex(1, 1); }, {1, 2, 3}},
        {"insert at 1",
         {1, 2, 3},
         [](CCTextureAtlas* a) {
             auto q = tagged(9);
             a->insertQuad(&q, 1);
         },
         {1, 9, 2, 3}},
        {"insert at the end",
         {1, 2},
         [](CCTextureAtlas* a) {
             auto q = tagged(9);
             // An index equal to the count is valid and appends.
             a->insertQuad(&q, 2);
         },
         {1, 2, 9}},
        {"remove the middle", {1, 2, 3}, [](CCTextureAtlas* a) { a->removeQuadAtIndex(1); }, {1, 3}},
        {"remove the last", {1, 2, 3}, [](CCTextureAtlas* a) { a->removeQuadAtIndex(2); }, {1, 2}},
        {"shrink below the count", {1, 2, 3, 4}, [](CCTextureAtlas* a) { a->resizeCapacity(2); }, {1, 2}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh atlas, so no case depends on the moves of an earlier one.
        core::Ref<CCTextureAtlas> a = atlasOf(c.before);
        c.op(a.get());
        EXPECT_EQ(tags(a.get()), c.after) << c.what;
    }
}

TEST_F(TextureAtlas, NoStaleOrUninitialisedQuadIsEverInTheDrawnRange) {
    // Slots skipped by an update beyond the count held removed quads.
    core::Ref<CCTextureAtlas> a = atlasOf({1, 2, 3, 4, 5, 6});
    a->removeAllQuads();
    ccV3F_C4B_T2F_Quad q = tagged(7);
    // The count jumps from 0 to 6, which brings slots 0 to 4 into the drawn range although the
    // caller never wrote them.
    a->updateQuad(&q, 5);
    EXPECT_EQ(a->totalQuads(), 6u);
    EXPECT_EQ(tags(a.get()), (std::vector<float>{0, 0, 0, 0, 0, 7}));
    // Compares whole quads, because tags looks at a single x and would miss old colours or texture
    // coordinates.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(a->quads()[i], ccV3F_C4B_T2F_Quad{}) << i;

    // Growth zeroes the new slots.
    core::Ref<CCTextureAtlas> b = atlasOf({1, 2}, 2);
    // Fatal on failure, since the loop below reads slots that exist only after the growth.
    ASSERT_TRUE(b->resizeCapacity(40));
    EXPECT_EQ(b->capacity(), 40u);
    for (uint32_t i = 2; i < 40; ++i) EXPECT_EQ(b->quads()[i], ccV3F_C4B_T2F_Quad{}) << i;
    // The last index of the last quad: entry 239 must be 157, the pattern's closing 1 plus 39 × 4.
    EXPECT_EQ(b->indexAt(39 * 6 + 5), 39u * 4 + 1);
    EXPECT_TRUE(b->resizeCapacity(40));
}

TEST_F(TextureAtlas, IndicesAreCheckedInEveryBuild) {
    // Two quads in three slots. The cases share this atlas and run in order: the third one first
    // appends successfully at 2, which fills it, and only its second insert must fail.
    core::Ref<CCTextureAtlas> a = atlasOf({1, 2}, 3);
    ccV3F_C4B_T2F_Quad q = tagged(9);
    struct Case {
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {[&] { a->updateQuad(&q, 3); }, "updateQuadWithTexture: Invalid index"},
        {[&] { a->insertQuad(&q, 3); }, "insertQuadWithTexture: Invalid index"},
        {[&] { a->insertQuad(&q, 2), a->insertQuad(&q, 0); }, "invalid totalQuads"},
        {[&] { a->insertQuadFromIndex(3, 0); }, "insertQuadFromIndex:atIndex: Invalid index"},
        {[&] { a->insertQuadFromIndex(0, 3); }, "insertQuadFromIndex:atIndex: Invalid index"},
        {[&] { a->removeQuadAtIndex(3); }, "removeQuadAtIndex: Invalid index"},
        {[&] { a->drawNumberOfQuads(4); }, "CCTextureAtlas: drawNumberOfQuads beyond the capacity"},
    };
    for (const Case& c : cases) core::testing::expectAssertion(c.op, c.message);
    // Nothing was written out of bounds or counted beyond the capacity.
    EXPECT_EQ(a->totalQuads(), 3u);
}

TEST_F(TextureAtlas, DrawsItsQuadsInOneCall) {
    core::Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(texture.get(), 4);
    // The squares cover x 10 to 20 and 30 to 40, so x = 25 lies in the gap and must keep the clear
    // colour.
    const ccV3F_C4B_T2F_Quad q0 = square(10, 10, {255, 0, 0, 255}), q1 = square(30, 10, {0, 0, 255, 255});
    a->updateQuad(&q0, 0);
    a->updateQuad(&q1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The counter is shared by all atlases, so only its difference means anything.
    const uint64_t before = CCTextureAtlas::drawCallCount();
    a->drawQuads();
    EXPECT_EQ(CCTextureAtlas::drawCallCount(), before + 1);
    EXPECT_EQ(pixel(15, 15), rgba(255, 0, 0));
    EXPECT_EQ(pixel(35, 15), rgba(0, 0, 255));
    EXPECT_EQ(pixel(25, 15), 0u);

    // Zero quads is still one (empty) draw; nothing appears.
    glClear(GL_COLOR_BUFFER_BIT);
    a->drawNumberOfQuads(0);
    EXPECT_EQ(CCTextureAtlas::drawCallCount(), before + 2);
    EXPECT_EQ(pixel(15, 15), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureAtlas, ACapacityAboveTheLimitIsRefusedAndTheAtlasKept) {
    core::testing::expectLog("quads are more than the limit of");
    // The limit is static and would carry over into later tests; the destructor resets it however
    // this test is left. 0 selects the default.
    struct RestoreLimit {
        ~RestoreLimit() { CCTextureAtlas::setCapacityLimit(0); }
    } restore;
    EXPECT_EQ(CCTextureAtlas::capacityLimit(), kCCTextureAtlasMaxQuads);
    core::Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(texture.get(), 4);
    const ccV3F_C4B_T2F_Quad q = square(10, 10, {255, 0, 0, 255});
    // Writing slot 2 makes the count 3, so the refused resize can be checked for keeping capacity,
    // count and contents.
    a->updateQuad(&q, 2);
    CCTextureAtlas::setCapacityLimit(8);
    EXPECT_FALSE(a->resizeCapacity(9));
    EXPECT_FALSE(CCTextureAtlas::textureAtlasWithTexture(texture.get(), 9));
    EXPECT_EQ(a->capacity(), 4u);
    EXPECT_EQ(a->totalQuads(), 3u);
    EXPECT_TRUE(a->quads()[2] == q);
    // The limit itself is still allowed: 8 passes where 9 was refused.
    EXPECT_TRUE(a->resizeCapacity(8));
    EXPECT_TRUE(a->quads()[2] == q);
    // The default limit is a whole 4096 × 4096 tile layer; beyond it nothing is reserved.
    CCTextureAtlas::setCapacityLimit(0);
    EXPECT_FALSE(a->resizeCapacity(kCCTextureAtlasMaxQuads + 1));
    EXPECT_EQ(a->capacity(), 8u);
}

TEST_F(TextureAtlas, BeyondSixteenThousandQuadsTheRightVerticesAreDrawn) {
    // With 16-bit indices quad 16500 would use the vertices of quad 116
    // (4 × 16500 wraps at 65536), which are all zero: nothing would show.
    core::Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(texture.get(), 16384);
    // 16384 quads have 65536 vertices, so the highest index is 65535 and still fits in 16 bits.
    EXPECT_FALSE(a->uses32BitIndices());
    ASSERT_TRUE(a->resizeCapacity(16501));
    ASSERT_TRUE(a->uses32BitIndices());
    // Quad 16500 starts at entry 99000, and its first vertex is 4 × 16500 = 66000, past the 16-bit
    // range.
    EXPECT_EQ(a->indexAt(16500 * 6), 66000u);
    const ccV3F_C4B_T2F_Quad q = square(100, 200, {0, 255, 0, 255});
    // The 16500 quads before this one are zeroed; their triangles have no area and draw nothing.
    a->updateQuad(&q, 16500);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    a->drawQuads();
    EXPECT_EQ(pixel(105, 205), rgba(0, 255, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
