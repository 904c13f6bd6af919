// Self-rendered sprites: texture coordinates, flips, colour and opacity with
// and without premultiplied alpha, blending, frames and their offsets,
// images that are never cached by address, mode checks, and what reaches the
// screen when sprites are placed, rotated, flipped and tinted.
#include <gtest/gtest.h>

#include <optional>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

using spritetest::near;
using spritetest::rgba;

// Fixture for sprites that draw themselves. Tests take a texture from `sheet()` or build a small
// one in memory, change a sprite through its setters, then check either its quad directly or the
// pixels left after `render()`. Both helpers reach the texture through the shared cache, so that
// cache is state common to the tests, and a test that counts its entries must compare with a count
// taken at its own start.
class Sprite : public spritetest::GLTest {
protected:
    core::Ref<CCTexture2D> sheet() { return CCTextureCache::sharedTextureCache()->addImage("sheet.png"); }
    // `rect` picks the part of the sheet in pixels; `at` is where the sprite's centre lands, as
    // the default anchor is the middle. A 64 × 32 rectangle at (100, 100) therefore covers x 68 to
    // 132 and y 84 to 116.
    core::Ref<CCSprite> spriteOf(gfx::Rect rect, gfx::Point at) {
        core::Ref<CCSprite> s = CCSprite::spriteWithTexture(sheet().get(), rect);
        s->setPosition(at);
        return s;
    }
};

TEST_F(Sprite, TextureCoordinatesCoverTheRectangleAndFollowFlips) {
    // Neither side is a power of two, so the picture fills only part of its texture and the
    // coordinates must stop short of 1.
    assets::writeFile(file("wide.png"), assets::encodePng(assets::solid(100, 30, {9, 9, 9, 255}), 100, 30));
    core::Ref<CCSprite> s = CCSprite::spriteWithFile("wide.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->contentSize(), (gfx::Size{100, 30}));
    const ccV3F_C4B_T2F_Quad& q = s->quad();
    // Texture coordinates start at the picture's top left and run downwards, while the vertices
    // start at the bottom left and run upwards. So `tl` has the zero texture coordinate, but `bl`
    // has the zero vertex.
    EXPECT_EQ(q.tl.texCoords, (ccTex2F{0, 0}));
    // The texture is 128 × 32: 100 / 128 = 0.78125 and 30 / 32 = 0.9375.
    EXPECT_EQ(q.br.texCoords, (ccTex2F{0.78125f, 0.9375f}));
    EXPECT_EQ(q.bl.vertices, (ccVertex3F{0, 0, 0}));
    EXPECT_EQ(q.tr.vertices, (ccVertex3F{100, 30, 0}));

    s->setFlipX(true);
    // Flipping swaps texture coordinates and leaves the corners in place: `bl` had u = 0 and now
    // takes the right edge's 0.78125, with v unchanged.
    EXPECT_EQ(s->quad().bl.texCoords, (ccTex2F{0.78125f, 0.9375f}));
    s->setFlipY(true);
    // The second flip adds to the first. `bl` now shows the picture's top right corner, which is a
    // half turn in all.
    EXPECT_EQ(s->quad().bl.texCoords, (ccTex2F{0.78125f, 0}));
    s->setFlipX(false);
    s->setFlipY(false);
    EXPECT_EQ(s->quad(), q);
}

TEST_F(Sprite, ColourAndOpacityWithAndWithoutPremultipliedAlpha) {
    // `quadColour` is what the vertices must hold for colour (255, 128, 0) at opacity 128. With
    // `modify` each channel is scaled by 128 / 255, so 255 gives 128 and 128 gives 64; without it
    // the channels stay and only alpha carries the opacity.
    struct Case {
        bool modify;
        ccColor4B quadColour;
    } cases[] = {{true, {128, 64, 0, 128}}, {false, {255, 128, 0, 128}}};
    for (const Case& c : cases) {
        core::Ref<CCSprite> s = spriteOf(gfx::makeRect(0, 0, 32, 32), {});
        s->setOpacityModifyRGB(c.modify);
        s->setColor(ccc3(255, 128, 0));
        s->setOpacity(128);
        EXPECT_EQ(s->quad().tl.colors, c.quadColour);
        EXPECT_EQ(s->quad().br.colors, c.quadColour);
        // The getter must return the colour as set, not one worked back from the quad: 64 × 255 /
        // 128 is 127.5, so the rounding could not be undone reliably.
        EXPECT_EQ(s->color(), ccc3(255, 128, 0));
        // Switching the flag keeps the colour as set.
        s->setOpacityModifyRGB(!c.modify);
        EXPECT_EQ(s->color(), ccc3(255, 128, 0));
    }
}

TEST_F(Sprite, BlendingFollowsTheTextureAndDrawRestoresIt) {
    core::Ref<CCSprite> premultiplied = spriteOf(gfx::makeRect(0, 0, 32, 32), {50, 50});
    ASSERT_TRUE(premultiplied->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied->blendFunc(), kCCBlendFuncDefault);
    EXPECT_TRUE(premultiplied->doesOpacityModifyRGB());

    // White at half alpha with its colour not scaled by that alpha, so a premultiplied blend would
    // give 255 on screen instead of 128.
    const uint8_t texel[4] = {255, 255, 255, 128};
    core::Ref<CCTexture2D> straight =
        CCTexture2D::textureWithData(texel, CCTexture2DPixelFormat::RGBA8888, 1, 1, gfx::Size{1, 1});
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    core::Ref<CCSprite> s = CCSprite::spriteWithTexture(straight.get());
    EXPECT_EQ(s->blendFunc(), kCCBlendFuncStraightAlpha);
    EXPECT_FALSE(s->doesOpacityModifyRGB());
    s->setPosition({10, 10});
    // Scaling the single texel by 10 makes it cover 5 to 15 on both axes, so the pixel read at
    // (10, 10) is well inside.
    s->setScale(10);
    render(s.get());
    // The source alpha factor applies to the alpha channel as well: 128 × 128 / 255 is about 64.
    EXPECT_TRUE(near(pixel(10, 10), rgba(128, 128, 128, 64)));  // straight alpha: 255 × 0.5
    // The straight-alpha source factor was needed only for this draw; afterwards the default one
    // must be in force again for whatever is drawn next.
    EXPECT_EQ(blendSrc(), GL_ONE);

    // A sprite without texture blends as straight alpha too.
    core::Ref<CCSprite> bare = CCSprite::spriteWithSpriteSheet(
        CCSpriteSheet::spriteSheetWithFile("sheet.png").get(), gfx::makeRect(0, 0, 1, 1));
    // Must come before `setTexture()`, which asserts while a sheet renders the sprite.
    bare->useSelfRender();
    bare->setTexture(nullptr);
    EXPECT_EQ(bare->blendFunc(), kCCBlendFuncStraightAlpha);
}

TEST_F(Sprite, FrameOffsetsPlaceTheRectangleInsideTheUntrimmedSize) {
    // A 30 × 30 picture trimmed from a 40 × 40 original, its centre moved by (2, -3) from the
    // original's centre.
    core::Ref<CCSpriteFrame> frame =
        CCSpriteFrame::frameWithTexture(sheet().get(), gfx::makeRect(0, 0, 30, 30), {2, -3}, {40, 40});
    core::Ref<CCSprite> s = CCSprite::spriteWithSpriteFrame(frame.get());
    EXPECT_EQ(s->contentSize(), (gfx::Size{40, 40}));
    // Half the trimmed margin plus the offset: (40 - 30) / 2 + 2 = 7 and (40 - 30) / 2 - 3 = 2.
    EXPECT_EQ(s->offsetPosition(), (gfx::Point{7, 2}));
    EXPECT_EQ(s->quad().bl.vertices, (ccVertex3F{7, 2, 0}));
    s->setFlipX(true);
    // A horizontal flip mirrors the offset as well, so the picture turns about the middle of the
    // untrimmed size: 5 - 2 = 3. The y offset is untouched.
    EXPECT_EQ(s->offsetPosition(), (gfx::Point{3, 2}));
    s->setFlipX(false);

    // The displayed frame has offset (0, 0): showing it again drops the trim
    // offset, and it is not "displayed" by the offset comparison.
    EXPECT_FALSE(s->isFrameDisplayed(frame.get()));
    core::Ref<CCSpriteFrame> shown = s->displayedSpriteFrame();
    EXPECT_EQ(shown->rect(), frame->rect());
    EXPECT_EQ(shown->offset(), gfx::kPointZero);

    // With a zero offset the comparison in `isFrameDisplayed()` can succeed, unlike for the
    // trimmed frame above.
    core::Ref<CCSpriteFrame> plain =
        CCSpriteFrame::frameWithTexture(sheet().get(), gfx::makeRect(32, 0, 32, 32), gfx::kPointZero);
    s->setDisplayFrame(plain.get());
    EXPECT_TRUE(s->isFrameDisplayed(plain.get()));
    EXPECT_FALSE(s->isFrameDisplayed(frame.get()));
    EXPECT_EQ(s->textureRect(), plain->rect());
}

TEST_F(Sprite, NamedAnimationsGiveTheirFrames) {
    core::Ref<CCAnimation> walk = CCAnimation::animationWithName("walk", 0.1f);
    walk->addFrameWithTexture(sheet().get(), gfx::makeRect(64, 32, 16, 16));
    walk->addFrameWithTexture(sheet().get(), gfx::makeRect(80, 32, 16, 16));
    core::Ref<CCSprite> s = spriteOf(gfx::makeRect(0, 0, 32, 32), {});
    s->addAnimation(walk.get());
    EXPECT_EQ(s->animationByName("walk"), walk.get());
    // An unknown name is an ordinary miss and gives null, without an assertion.
    EXPECT_EQ(s->animationByName("run"), nullptr);
    // Frames are numbered from 0 in the order they were added, so 1 is the second rectangle and 2,
    // tried below, is the first invalid index.
    s->setDisplayFrame("walk", 1);
    EXPECT_EQ(s->textureRect(), gfx::makeRect(80, 32, 16, 16));
    core::testing::expectAssertion([&] { s->setDisplayFrame("walk", 2); },
                                   "CCSprite#setDisplayFrame. Invalid frame");
}

TEST_F(Sprite, AnEmptySpriteShowsNothingUntilAFrameIsGiven) {
    core::Ref<CCSprite> s = CCSprite::node();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->contentSize(), (gfx::Size{0, 0}));
    EXPECT_FALSE(s->usesSpriteSheet());
    s->setPosition({100, 100});
    render(s.get());
    EXPECT_EQ(pixel(100, 100), 0u);
    // A frame (as the blast's animation gives one) makes it a sprite of that picture.
    core::Ref<CCSpriteFrame> frame =
        CCSpriteFrame::frameWithTexture(sheet().get(), gfx::makeRect(0, 0, 32, 32), gfx::kPointZero);
    // The sprite takes over the frame's texture and size but keeps its position, so the same pixel
    // can be checked before and after.
    s->setDisplayFrame(frame.get());
    EXPECT_EQ(s->contentSize(), (gfx::Size{32, 32}));
    render(s.get());
    EXPECT_TRUE(near(pixel(100, 100), rgba(255, 0, 0)));
}

TEST_F(Sprite, ImagesAreNeverCachedByAddress) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    // The cache is shared by the whole process, so only the change from this count means anything.
    const size_t before = cache->count();
    auto spriteOfColour = [](assets::Rgba c) {
        const assets::Bytes px = assets::solid(4, 4, c);
        core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(px.data(), 4, 4);
        // Once the first image is freed, the second may be allocated at the same address. A cache
        // keyed by address would then hand the red texture to the blue sprite.
        return CCSprite::spriteWithCGImage(image.get());  // the image is freed on return
    };
    core::Ref<CCSprite> red = spriteOfColour({255, 0, 0, 255});
    core::Ref<CCSprite> blue = spriteOfColour({0, 0, 255, 255});
    EXPECT_EQ(cache->count(), before);
    EXPECT_NE(red->texture(), blue->texture());
    blue->setPosition({20, 20});
    render(blue.get());
    EXPECT_EQ(pixel(20, 20), rgba(0, 0, 255));

    // With a key of the caller's, the texture is shared.
    const assets::Bytes px = assets::solid(4, 4, {0, 255, 0, 255});
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(px.data(), 4, 4);
    // The first call with this key adds the texture; the second finds it, so the count rises by
    // one for two sprites.
    core::Ref<CCSprite> a = CCSprite::spriteWithCGImage(image.get(), "green");
    core::Ref<CCSprite> b = CCSprite::spriteWithCGImage(image.get(), "green");
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_EQ(cache->count(), before + 1);
}

TEST_F(Sprite, WrongUseIsRefusedWithTheMessages) {
    core::Ref<CCSpriteSheet> sheetNode = CCSpriteSheet::spriteSheetWithFile("sheet.png");
    // Tied to the sheet from creation, even though it is never added as a child, which is enough
    // for the mode checks below to refuse it.
    core::Ref<CCSprite> inSheet = sheetNode->createSpriteWithRect(gfx::makeRect(0, 0, 32, 32));
    core::Ref<CCSprite> self = spriteOf(gfx::makeRect(0, 0, 32, 32), {});
    struct Case {
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {[&] { CCSprite::spriteWithTexture(nullptr); }, "Invalid texture for sprite"},
        {[&] { CCSprite::spriteWithFile(""); }, "Invalid filename for sprite"},
        {[&] { CCSprite::spriteWithCGImage(nullptr); }, "Invalid CGImageRef for sprite"},
        {[&] { CCSprite::spriteWithSpriteFrame(nullptr); }, "Invalid spriteFrame for sprite"},
        {[&] { CCSprite::spriteWithSpriteFrameName("nothing by that name"); },
         "Invalid spriteFrame for sprite"},
        {[&] { inSheet->setTexture(sheet().get()); },
         "CCSprite: setTexture doesn't work when the sprite is rendered using a CCSpriteSheet"},
        {[&] { inSheet->updateBlendFunc(); },
         "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteSheet"},
        {[&] { inSheet->draw(); },
         "If CCSprite is being rendered by CCSpriteSheet, CCSprite#draw SHOULD NOT be called"},
        {[&] { inSheet->setIsRelativeAnchorPoint(false); }, "relativeTransformAnchor is invalid in CCSprite"},
        {[&] { self->updateTransform(); },
         "updateTransform is only valid when CCSprite is being renderd using an CCSpriteSheet"},
        {[&] { self->reorderChild(inSheet.get(), 3); }, "Child doesn't belong to Sprite"},
        {[&] { self->animationByName(""); }, "animationName parameter must be non nil"},
    };
    for (const Case& c : cases) core::testing::expectAssertion(c.op, c.message);
    // A file that cannot be found gives a null sprite rather than an assertion, so callers have to
    // check the result.
    EXPECT_FALSE(CCSprite::spriteWithFile("missing.png"));
    // A sprite that draws itself has no place in an atlas, which the description prints as -1.
    EXPECT_NE(self->description().find("| Rect = (0.00,0.00,32.00,32.00) | tag = -1 | atlasIndex = -1>"),
              std::string::npos)
        << self->description();
}

TEST_F(Sprite, PlacedRotatedFlippedAndTintedOnScreen) {
    // Red on the left half, green on the right, 64 × 32, centred at (100, 100).
    core::Ref<CCSprite> s = spriteOf(gfx::makeRect(0, 0, 64, 32), {100, 100});
    const uint32_t red = rgba(255, 0, 0), green = rgba(0, 255, 0);
    // The cases run in order on one sprite, and each change builds on the state the previous one
    // left. Reordering them or dropping one alters what the later ones must show, such as the flip
    // that the rotation case undoes. y grows upwards, so a clockwise quarter turn brings the red
    // left half to the top. Tints multiply channel by channel: yellow leaves pure red and pure
    // green as they are, while blue turns both black, leaving only the alpha of 128.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::tuple<int, int, uint32_t>> pixels;
    } cases[] = {
        {"placed",
         [] {},
         {{70, 100, red}, {98, 100, red}, {102, 100, green}, {130, 100, green}, {66, 100, 0}, {100, 118, 0}}},
        {"flipped", [&] { s->setFlipX(true); }, {{70, 100, green}, {130, 100, red}}},
        {"rotated a quarter clockwise",
         [&] { s->setFlipX(false), s->setRotation(90); },
         {{100, 130, red}, {100, 70, green}, {70, 100, 0}, {120, 100, 0}}},
        {"scaled and moved",
         [&] {
             // At half size the sprite is 32 × 16 and spans x 184 to 216, so 185 and 215 are just
             // inside and 180 is outside. The old place at (100, 100) must be empty.
             s->setRotation(0), s->setScale(0.5f), s->setPosition({200, 300});
         },
         {{185, 300, red}, {215, 300, green}, {180, 300, 0}, {100, 100, 0}}},
        {"tinted", [&] { s->setColor(ccc3(255, 255, 0)); }, {{185, 300, red}, {215, 300, green}}},
        {"tinted blue and half faded",
         [&] { s->setColor(ccc3(0, 0, 255)), s->setOpacity(128); },
         {{185, 300, 0x00000080}, {215, 300, 0x00000080}}},
    };
    for (const Case& c : cases) {
        c.change();
        render(s.get());
        for (auto [x, y, expected] : c.pixels)
            EXPECT_TRUE(near(pixel(x, y), expected)) << c.what << " at " << x << "," << y;
    }
    // A white frame takes the tint's colour.
    core::Ref<CCSprite> white = spriteOf(gfx::makeRect(96, 0, 32, 32), {50, 50});
    white->setColor(ccc3(255, 0, 255));
    white->setOpacity(128);
    render(white.get());
    // White times the tint is (255, 0, 255); this texture is premultiplied, so opacity 128 scales
    // that to (128, 0, 128).
    EXPECT_TRUE(near(pixel(50, 50), rgba(128, 0, 128, 128)));
}

// A sprite at opacity 0 is skipped only where drawing it would change no
// pixel; an additive straight-alpha sprite or one drawn without blending
// still changes them.
TEST_F(Sprite, AnInvisibleSpriteIsSkippedOnlyWhereItWouldChangeNothing) {
    const uint8_t grey[4] = {100, 100, 100, 255}, light[4] = {200, 150, 50, 255};
    core::Ref<CCTexture2D> greyTexture =
        CCTexture2D::textureWithData(grey, CCTexture2DPixelFormat::RGBA8888, 1, 1, gfx::Size{1, 1});
    core::Ref<CCTexture2D> lightTexture =
        CCTexture2D::textureWithData(light, CCTexture2DPixelFormat::RGBA8888, 1, 1, gfx::Size{1, 1});
    struct Case {
        const char* what;
        bool premultiplied;
        // Without a value the sprite keeps the blend function chosen from its texture.
        std::optional<ccBlendFunc> blend;
        bool blending;
        uint32_t expected;
    };
    const uint32_t under = rgba(100, 100, 100);
    // At opacity 0 a premultiplied sprite's colour is scaled to 0, so adding it changes nothing. A
    // straight-alpha colour stays unscaled, and GL_ONE ignores alpha: 100 + 200 is clamped to 255,
    // 100 + 150 = 250 and 100 + 50 = 150. With blending off the scaled black, alpha 0 included,
    // overwrites the grey.
    const Case cases[] = {
        {"premultiplied, the default blend", true, std::nullopt, true, under},
        {"straight alpha", false, std::nullopt, true, under},
        {"premultiplied, additive: its colour is scaled to black", true, ccBlendFunc{GL_ONE, GL_ONE}, true,
         under},
        {"straight, additive: its colour is added", false, ccBlendFunc{GL_ONE, GL_ONE}, true,
         rgba(255, 250, 150)},
        {"blending off: its black replaces what is under it", true, std::nullopt, false, rgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<CCNode> scene = CCNode::node();
        core::Ref<CCSprite> back = CCSprite::spriteWithTexture(greyTexture.get());
        back->setPosition({20, 20});
        // The grey covers 0 to 40 on both axes and the sprite over it 4 to 36, so (20, 20) lies in
        // both.
        back->setScale(40);
        scene->addChild(back);
        core::Ref<CCSprite> invisible = c.premultiplied ? spriteOf(gfx::makeRect(0, 0, 32, 32), {20, 20})
                                                        : CCSprite::spriteWithTexture(lightTexture.get());
        if (!c.premultiplied) {
            invisible->setPosition({20, 20});
            invisible->setScale(32);
        }
        if (c.blend) invisible->setBlendFunc(*c.blend);
        invisible->setOpacity(0);
        // Added after the grey at the same z, so it is drawn on top of it.
        scene->addChild(invisible);
        if (!c.blending) {
            // Blending is switched off in the GL state, not on the sprite, so the decision to skip
            // has to take that state into account as well as the sprite's blend function.
            glDisable(GL_BLEND);
            invisible->setOpacityModifyRGB(true);
        }
        render(scene.get());
        // The GL state outlives the case; left off, it would spoil the cases and tests that
        // follow.
        glEnable(GL_BLEND);
        EXPECT_TRUE(near(pixel(20, 20), c.expected)) << std::hex << pixel(20, 20);
    }
}

}  // namespace
