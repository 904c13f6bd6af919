// Sprite sheets: atlas order for z orders and nested sprites, growth, removal,
// dirty tracking, one draw call for hundreds of sprites, nested and
// partially inheriting sprites on screen, and sprites that outlive their sheet
// or are left behind by a cleared sheet.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using spritetest::near;
using spritetest::rgba;

// Counts its updates; optionally writes its quad somewhere else.
class CountingSprite : public CCSprite {
public:
    static core::Ref<CountingSprite> make(CCSpriteSheet* sheet, gfx::Rect rect, bool own = false) {
        core::Ref<CountingSprite> s(new CountingSprite);
        s->ownTransform = own;
        s->initWithSpriteSheet(sheet, rect);
        return s;
    }
    void updateTransform() override {
        ++updates;
        CCSprite::updateTransform();
        if (ownTransform) {  // a subclass with its own placement: always at (0, 0)–(8, 8)
            ccV3F_C4B_T2F_Quad q = quad();
            q.bl.vertices = {0, 0, 0}, q.br.vertices = {8, 0, 0}, q.tl.vertices = {0, 8, 0},
            q.tr.vertices = {8, 8, 0};
            textureAtlas()->updateQuad(&q, atlasIndex());
        }
    }
    int updates = 0;
    bool ownTransform = false;

protected:
    CountingSprite() = default;
};

uint32_t childCountOf(const CCNode* node) {
    return node->children() ? node->children()->count() : 0;
}

class SpriteSheet : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        sheet = CCSpriteSheet::spriteSheetWithFile("sheet.png");
        ASSERT_TRUE(sheet);
    }
    core::Ref<CCSprite> frame(const char* name) {
        const testassets::FrameSpec& f = testassets::sheetFrame(name);
        return sheet->createSpriteWithRect(
            gfx::makeRect(float(f.x), float(f.y), float(f.width), float(f.height)));
    }
    // Every descendant sits at its own atlas index with its own quad.
    void expectConsistent() {
        CCArray* list = sheet->descendants();
        ASSERT_EQ(list->count(), sheet->textureAtlas()->totalQuads());
        for (uint32_t i = 0; i < list->count(); ++i) {
            auto* s = static_cast<CCSprite*>(list->objectAtIndex(i));
            EXPECT_EQ(s->atlasIndex(), i);
            EXPECT_EQ(s->spriteSheet(), sheet.get());
        }
    }
    std::vector<CCSprite*> order() {
        std::vector<CCSprite*> out;
        for (CCSprite* s : sheet->descendants()->objectsAs<CCSprite>()) out.push_back(s);
        return out;
    }

    core::Ref<CCSpriteSheet> sheet;
};

TEST_F(SpriteSheet, AtlasOrderFollowsZOrderAndNesting) {
    core::Ref<CCSprite> a = frame("red"), b = frame("green"), c = frame("blue");
    sheet->addChild(b, 0);
    sheet->addChild(c, 1);
    sheet->addChild(a, -1);
    EXPECT_EQ(order(), (std::vector<CCSprite*>{a.get(), b.get(), c.get()}));
    expectConsistent();

    // Children of b: negative z before b, the others after it.
    core::Ref<CCSprite> below = frame("walk0"), above = frame("walk1"), above2 = frame("walk2");
    b->addChild(above, 1);
    EXPECT_EQ(above->atlasIndex(), b->atlasIndex() + 1);
    b->addChild(below, -1);
    b->addChild(above2, 2);
    EXPECT_EQ(order(),
              (std::vector<CCSprite*>{a.get(), below.get(), b.get(), above.get(), above2.get(), c.get()}));
    expectConsistent();
    EXPECT_EQ(sheet->rebuildIndexInOrder(sheet.get(), 0), 6u);
    expectConsistent();
    EXPECT_EQ(sheet->highestAtlasIndexInChild(b.get()), 4u);
    EXPECT_EQ(sheet->lowestAtlasIndexInChild(b.get()), 1u);

    // Removing b takes its children's quads too; later indices drop by 3.
    sheet->removeChild(b, true);
    EXPECT_EQ(order(), (std::vector<CCSprite*>{a.get(), c.get()}));
    expectConsistent();
    EXPECT_FALSE(b->usesSpriteSheet());
    EXPECT_FALSE(above->usesSpriteSheet());
    EXPECT_EQ(above->atlasIndex(), CCSpriteIndexNotInitialized);

    // Reordering to the same z changes nothing; to another z moves the quad.
    sheet->reorderChild(c, 1);
    EXPECT_EQ(order(), (std::vector<CCSprite*>{a.get(), c.get()}));
    sheet->reorderChild(c, -5);
    EXPECT_EQ(order(), (std::vector<CCSprite*>{c.get(), a.get()}));
    expectConsistent();
}

TEST_F(SpriteSheet, GrowsByAThirdWhenFull) {
    std::vector<core::Ref<CCSprite>> sprites;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 41; ++i) {
        sprites.push_back(frame("red"));
        sheet->addChild(sprites.back());
        capacities.push_back(sheet->textureAtlas()->capacity());
    }
    EXPECT_EQ(capacities[28], 29u);
    EXPECT_EQ(capacities[29], 40u);
    EXPECT_EQ(capacities[39], 40u);
    EXPECT_EQ(capacities[40], 54u);
    expectConsistent();
}

// A sheet made for no sprites keeps the capacity asked for and grows by the
// same rule from there: 0, 1, 2, 4.
TEST_F(SpriteSheet, AnEmptySheetGrowsFromNothing) {
    core::Ref<CCSpriteSheet> empty = CCSpriteSheet::spriteSheetWithTexture(sheet->texture(), 0);
    ASSERT_TRUE(empty);
    std::vector<uint32_t> capacities{empty->textureAtlas()->capacity()};
    std::vector<core::Ref<CCSprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(empty->createSpriteWithRect(gfx::makeRect(0, 0, 4, 4)));
        empty->addChild(sprites.back());
        capacities.push_back(empty->textureAtlas()->capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(empty->textureAtlas()->totalQuads(), 3u);
}

// An atlas that cannot grow (here: held at its capacity limit) fails the
// call that needed the room, and the sprite is not half-added: the children,
// the descendants and the atlas are as they were, and the sheet grows once
// it may.
TEST_F(SpriteSheet, ASpriteTheAtlasHasNoRoomForIsNotAdded) {
    core::testing::expectLog("CCTextureAtlas: 40 quads are more than the limit of 29");
    struct RestoreLimit {
        ~RestoreLimit() { CCTextureAtlas::setCapacityLimit(0); }
    } restore;
    CCTextureAtlas::setCapacityLimit(CCSpriteSheet::kDefaultCapacity);
    std::vector<core::Ref<CCSprite>> sprites;
    for (uint32_t i = 0; i < CCSpriteSheet::kDefaultCapacity; ++i) {
        sprites.push_back(frame("red"));
        sheet->addChild(sprites.back(), int32_t(i));
    }
    CCSprite* parent = sprites[3].get();
    const std::vector<CCSprite*> before = order();
    core::Ref<CCSprite> extra = frame("green"), nested = frame("blue");
    const char* refused = "CCSpriteSheet: the atlas cannot grow from 29 to 40 quads";
    core::testing::expectAssertion([&] { sheet->addChild(extra, 5); }, refused);
    core::testing::expectAssertion([&] { parent->addChild(nested, 1); }, refused);
    for (CCSprite* s : {extra.get(), nested.get()}) EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(sheet->children()->count(), CCSpriteSheet::kDefaultCapacity);
    EXPECT_EQ(childCountOf(parent), 0u);
    EXPECT_EQ(sheet->textureAtlas()->capacity(), CCSpriteSheet::kDefaultCapacity);
    EXPECT_EQ(order(), before);
    expectConsistent();

    CCTextureAtlas::setCapacityLimit(0);
    sheet->addChild(extra, 5);
    parent->addChild(nested, 1);
    EXPECT_EQ(sheet->textureAtlas()->capacity(), 40u);
    EXPECT_EQ(nested->atlasIndex(), parent->atlasIndex() + 1);
    expectConsistent();
}

// Blending follows the texture: straight alpha unless the texture is
// premultiplied, and a missing texture is not premultiplied either.
TEST_F(SpriteSheet, BlendingFollowsTheTexture) {
    EXPECT_EQ(sheet->blendFunc(), kCCBlendFuncDefault);
    const uint8_t texel[4] = {255, 255, 255, 128};
    core::Ref<CCTexture2D> straight =
        CCTexture2D::textureWithData(texel, CCTexture2DPixelFormat::RGBA8888, 1, 1, gfx::Size{1, 1});
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    EXPECT_EQ(CCSpriteSheet::spriteSheetWithTexture(straight.get())->blendFunc(), kCCBlendFuncStraightAlpha);
    core::Ref<CCSpriteSheet> bare = CCSpriteSheet::spriteSheetWithTexture(nullptr);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->blendFunc(), kCCBlendFuncStraightAlpha);
}

TEST_F(SpriteSheet, FiveHundredSpritesTakeOneDrawCallPerFrame) {
    for (int i = 0; i < 500; ++i) {
        core::Ref<CCSprite> s = frame(i % 2 ? "red" : "blue");
        s->setPosition({float(16 + (i % 20) * 16), float(16 + (i / 20) * 16)});
        s->setScale(0.25f);
        sheet->addChild(s);
    }
    for (int f = 0; f < 3; ++f) {
        const uint64_t before = CCTextureAtlas::drawCallCount();
        render(sheet.get());
        EXPECT_EQ(CCTextureAtlas::drawCallCount() - before, 1u) << "frame " << f;
    }
    EXPECT_EQ(pixel(16, 16), rgba(0, 0, 255));             // sprite 0
    EXPECT_EQ(pixel(32, 16), rgba(255, 0, 0));             // sprite 1
    EXPECT_EQ(pixel(318, 16 + 24 * 16), rgba(255, 0, 0));  // sprite 499, at the right edge
    EXPECT_EQ(pixel(24, 24), 0u);                          // between sprites

    // An empty sheet draws nothing and leaves the blend function alone.
    core::Ref<CCSpriteSheet> empty = CCSpriteSheet::spriteSheetWithFile("sheet.png");
    const uint64_t before = CCTextureAtlas::drawCallCount();
    empty->setBlendFunc(kCCBlendFuncStraightAlpha);
    render(empty.get());
    EXPECT_EQ(CCTextureAtlas::drawCallCount(), before);
    EXPECT_EQ(blendSrc(), GL_ONE);
    // A non-default blend function is restored after the draw.
    sheet->setBlendFunc({GL_ONE, GL_ONE});
    render(sheet.get());
    EXPECT_EQ(blendSrc(), GL_ONE);
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(SpriteSheet, NestedSpritesInheritWhatTheirFlagsSay) {
    // A 32 × 32 red parent at (100, 100), turned a quarter, scaled by 2; its
    // 16 × 16 child at (48, 16) in the parent's space, i.e. 32 to the right of
    // the parent's centre before rotation and scaling.
    core::Ref<CCSprite> parent = frame("red");
    parent->setPosition({100, 100});
    parent->setRotation(90);
    parent->setScale(2);
    sheet->addChild(parent);
    core::Ref<CCSprite> child = frame("walk0");
    child->setPosition({48, 16});
    parent->addChild(child, 1);
    render(sheet.get());
    // Right of the centre, turned clockwise: below it, at 2 × 32 = 64.
    EXPECT_EQ(pixel(100, 100 - 64), rgba(0, 255, 255));
    EXPECT_EQ(pixel(100, 80), rgba(255, 0, 0));  // the parent, 64 × 64 around (100, 100)
    EXPECT_EQ(pixel(100, 60), 0u);               // between the two
    EXPECT_EQ(pixel(164, 100), 0u);
    // The parent's quad is its own node transform applied to its corners.
    const gfx::AffineTransform t = parent->nodeToParentTransform();
    const ccV3F_C4B_T2F_Quad& pq = sheet->textureAtlas()->quads()[parent->atlasIndex()];
    const std::pair<const ccV3F_C4B_T2F*, gfx::Point> corners[] = {
        {&pq.bl, {0, 0}}, {&pq.br, {32, 0}}, {&pq.tl, {0, 32}}, {&pq.tr, {32, 32}}};
    for (const auto& [corner, local] : corners) {
        const gfx::Point p = t.apply(local);
        EXPECT_NEAR(corner->vertices.x, p.x, 1e-3);
        EXPECT_NEAR(corner->vertices.y, p.y, 1e-3);
    }

    // Translation only: the parent's rotation and scale are ignored; its
    // position and anchor still apply.
    child->setHonorParentTransform(CC_HONOR_PARENT_TRANSFORM_TRANSLATE);
    child->setDirty(true);
    render(sheet.get());
    const ccV3F_C4B_T2F_Quad& q = sheet->textureAtlas()->quads()[child->atlasIndex()];
    EXPECT_EQ(q.bl.vertices, (ccVertex3F{100 + 48 - 16 - 8, 100 + 16 - 16 - 8, 0}));
    EXPECT_EQ(q.tr.vertices, (ccVertex3F{100 + 48 - 16 + 8, 100 + 16 - 16 + 8, 0}));
    EXPECT_EQ(pixel(100 + 48 - 16, 100), rgba(0, 255, 255));

    // An invisible sprite writes a quad of zeros.
    child->setVisible(false);
    render(sheet.get());
    const ccV3F_C4B_T2F_Quad& hidden = sheet->textureAtlas()->quads()[child->atlasIndex()];
    for (const ccV3F_C4B_T2F* c : {&hidden.tl, &hidden.bl, &hidden.tr, &hidden.br})
        EXPECT_EQ(c->vertices, (ccVertex3F{0, 0, 0}));
}

TEST_F(SpriteSheet, MovesAreUpdatedOncePerFrame) {
    core::Ref<CountingSprite> parent = CountingSprite::make(sheet.get(), gfx::makeRect(0, 0, 32, 32));
    core::Ref<CountingSprite> child = CountingSprite::make(sheet.get(), gfx::makeRect(0, 0, 8, 8));
    sheet->addChild(parent);
    parent->addChild(child);
    render(sheet.get());
    EXPECT_EQ(parent->updates, 1);
    EXPECT_EQ(child->updates, 1);
    render(sheet.get());  // nothing moved: nothing recomputed
    EXPECT_EQ(parent->updates, 1);
    parent->setPosition({10, 10});
    parent->setPosition({20, 20});
    parent->setRotation(5);
    EXPECT_TRUE(child->dirty());
    render(sheet.get());
    EXPECT_EQ(parent->updates, 2);
    EXPECT_EQ(child->updates, 2);
    // A colour change is written at once, without an update.
    child->setColor(ccc3(1, 2, 3));
    EXPECT_EQ(sheet->textureAtlas()->quads()[child->atlasIndex()].tl.colors, (ccColor4B{1, 2, 3, 255}));
    EXPECT_FALSE(child->dirty());
}

TEST_F(SpriteSheet, EachSpriteIsUpdatedThroughItsOwnClass) {
    core::Ref<CCSprite> plain = frame("red");
    core::Ref<CountingSprite> own = CountingSprite::make(sheet.get(), gfx::makeRect(0, 0, 32, 32), true);
    core::Ref<CCSprite> plain2 = frame("red");
    plain->setPosition({100, 100});
    own->setPosition({200, 200});
    plain2->setPosition({150, 150});
    sheet->addChild(plain);
    sheet->addChild(own);
    sheet->addChild(plain2);
    render(sheet.get());
    EXPECT_EQ(own->updates, 1);
    EXPECT_EQ(pixel(4, 4), rgba(255, 0, 0));      // the subclass's own placement
    EXPECT_EQ(pixel(200, 200), 0u);               // not the plain one
    EXPECT_EQ(pixel(100, 100), rgba(255, 0, 0));  // plain sprites placed as sprites
    EXPECT_EQ(pixel(150, 150), rgba(255, 0, 0));
}

TEST_F(SpriteSheet, SpritesLetGoOfDrawThemselvesAgain) {
    core::Ref<CCSprite> parent = frame("red");
    core::Ref<CCSprite> nested = frame("walk0");
    core::Ref<CCSprite> deeper = frame("walk1");
    sheet->addChild(parent);
    parent->addChild(nested);
    nested->addChild(deeper);

    // Clearing the sheet releases every sprite of the subtree, however deep.
    sheet->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(sheet->descendants()->count(), 0u);
    EXPECT_EQ(sheet->textureAtlas()->totalQuads(), 0u);
    for (CCSprite* s : {parent.get(), nested.get(), deeper.get()}) {
        EXPECT_FALSE(s->usesSpriteSheet());
        EXPECT_EQ(s->spriteSheet(), nullptr);
        EXPECT_EQ(s->textureAtlas(), nullptr);
    }
    sheet = nullptr;                  // the sheet and its atlas are gone
    deeper->setColor(ccc3(9, 9, 9));  // writes its own quad only
    EXPECT_EQ(deeper->quad().tl.colors, (ccColor4B{9, 9, 9, 255}));
    parent->setPosition({100, 100});
    render(parent.get());
    EXPECT_EQ(pixel(100, 100), rgba(255, 0, 0));

    // A sprite still inside a sheet that is destroyed goes back to self rendering.
    core::Ref<CCSpriteSheet> other = CCSpriteSheet::spriteSheetWithFile("sheet.png");
    core::Ref<CCSprite> kept = other->createSpriteWithRect(gfx::makeRect(32, 0, 32, 32));
    other->addChild(kept);
    other = nullptr;
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_FALSE(kept->usesSpriteSheet());
    kept->setOpacity(10);
}

TEST_F(SpriteSheet, WrongChildrenAreRefused) {
    const uint8_t texel[4] = {1, 2, 3, 4};
    core::Ref<CCTexture2D> other =
        CCTexture2D::textureWithData(texel, CCTexture2DPixelFormat::RGBA8888, 1, 1, gfx::Size{1, 1});
    core::Ref<CCSprite> foreign = CCSprite::spriteWithTexture(other.get());
    core::Ref<CCSprite> inside = frame("red");
    sheet->addChild(inside);
    core::Ref<CCNode> plainNode = CCNode::node();
    struct Case {
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {[&] { sheet->addChild(nullptr, 0, 0); }, "Argument must be non-nil"},
        {[&] { sheet->addChild(plainNode, 0, 0); }, "CCSpriteSheet only supports CCSprites as children"},
        {[&] { sheet->addChild(foreign, 0, 0); }, "CCSprite is not using the same texture id"},
        {[&] { inside->addChild(plainNode, 0, 0); },
         "CCSprite only supports CCSprites as children when using SpriteSheet"},
        {[&] { inside->addChild(foreign, 0, 0); }, "CCSprite is not using the same texture id"},
        {[&] { sheet->removeChild(foreign, true); },
         "CCSpriteSheet doesn't contain the sprite. Can't remove it"},
        {[&] { sheet->reorderChild(foreign, 2); }, "Child doesn't belong to Sprite"},
        {[&] { sheet->reorderChild(nullptr, 2); }, "Child must be non-nil"},
    };
    for (const Case& c : cases) core::testing::expectAssertion(c.op, c.message);
    // Refused children left no trace.
    EXPECT_EQ(plainNode->parent(), nullptr);
    EXPECT_EQ(foreign->parent(), nullptr);
    expectConsistent();
    sheet->removeChild(nullptr, true);  // nothing
    EXPECT_NE(sheet->description().find("| Tag = -1>"), std::string::npos) << sheet->description();
}

}  // namespace
