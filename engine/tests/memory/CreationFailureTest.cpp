// Creators under memory exhaustion. Each convenience constructor promises a
// complete object, or null (or std::bad_alloc) when something it needs cannot
// be made. For each creator in the table, the 1st, 2nd, ... allocation inside
// it fails in turn, until it runs through without reaching the failing one.
// Each time it must keep its promise: no half-made object, nothing leaked (the
// suite runs under LeakSanitizer), and shared state (caches, managers) left so
// that a normal call right after works.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCParallaxNode.h"
#include "engine/nodes/CCScene.h"
#include "engine/particles/CCQuadParticleSystem.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "engine/support/CCArray.h"
#include "engine/testing/SpriteTestSupport.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

using core::Ref;
using core::testing::AllocFailure;

namespace {

class CreationFailure : public spritetest::GLTest {
protected:
    // A 4 × 4 white texture made outside any failure.
    Ref<CCTexture2D> whiteTexture() {
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        return CCTexture2D::textureWithData(white.data(), CCTexture2DPixelFormat::RGBA8888, 4, 4,
                                            gfx::Size{4, 4});
    }
};

struct Creator {
    const char* name;
    // Makes the object; true when one was returned.
    std::function<bool()> make;
    // Run before each make, with nothing failing: makes its arguments.
    std::function<void()> prepare = [] {};
    // Made of actions only: every build but the sanitizers' takes them from
    // the actions' arena (docs/actions.md), whose free blocks need no
    // allocation of the heap, so nothing may fail there; the sanitizer build
    // makes them on the heap and fails each.
    bool actionsOnly = false;
};

TEST_F(CreationFailure, EveryCreatorKeepsItsPromiseWhicheverAllocationFails) {
    core::testing::expectLog("cannot decode image data: out of memory");
    core::testing::expectLog("Image: cannot load");
    core::testing::expectLog("Particle system: not enough memory");
    Ref<CCTexture2D> texture = whiteTexture();
    ASSERT_NE(texture, nullptr);
    Ref<CCLabelAtlas> label;
    Ref<CCMenuItemLabel> item;
    const auto makeLabel = [&] {
        label = CCLabelAtlas::labelAtlasWithString("1", "digits.png", 16, 24, '0');
    };
    const std::vector<Creator> creators = {
        {"CCNode::node", [] { return bool(CCNode::node()); }},
        {"CCScene::node", [] { return bool(CCScene::node()); }},
        {"CCColorLayer::layerWithColor",
         [] {
             return bool(CCColorLayer::layerWithColor({1, 2, 3, 4}));
         }},
        {"CCParallaxNode::node", [] { return bool(CCParallaxNode::node()); }},
        {"CCArray::arrayWithCapacity", [] { return bool(CCArray::arrayWithCapacity(16)); }},
        {"CCMoveTo::actionWithDuration",
         [] {
             return bool(CCMoveTo::actionWithDuration(1, {3, 4}));
         },
         [] {}, true},
        {"CCSequence::actionOne",
         [] {
             return bool(CCSequence::actionOne(CCMoveTo::actionWithDuration(1, {3, 4}).get(),
                                               CCMoveTo::actionWithDuration(1, {5, 6}).get()));
         },
         [] {}, true},
        {"CCRepeatForever::actionWithAction",
         [] {
             return bool(CCRepeatForever::actionWithAction(CCMoveTo::actionWithDuration(1, {3, 4}).get()));
         },
         [] {}, true},
        {"CCTexture2D::textureWithData",
         [] {
             std::vector<uint8_t> pixels(8 * 8 * 4, 128);
             return bool(CCTexture2D::textureWithData(pixels.data(), CCTexture2DPixelFormat::RGBA8888, 8, 8,
                                                      gfx::Size{8, 8}));
         }},
        {"CCTextureCache::addImage",
         [] {
             // Each attempt loads the file again, as the first call would.
             CCTextureCache::sharedTextureCache()->removeAllTextures();
             return CCTextureCache::sharedTextureCache()->addImage("sheet.png") != nullptr;
         }},
        {"CCSprite::spriteWithTexture", [&] { return bool(CCSprite::spriteWithTexture(texture.get())); }},
        {"CCSprite::spriteWithFile",
         [] {
             CCTextureCache::sharedTextureCache()->removeAllTextures();
             return bool(CCSprite::spriteWithFile("sheet.png"));
         }},
        {"CCSpriteFrame::frameWithTexture",
         [&] {
             return bool(CCSpriteFrame::frameWithTexture(texture.get(), gfx::makeRect(0, 0, 2, 2), {0, 0}));
         }},
        {"CCAnimation::animationWithName", [] { return bool(CCAnimation::animationWithName("walk", 0.1f)); }},
        {"CCSpriteSheet::spriteSheetWithTexture",
         [&] { return bool(CCSpriteSheet::spriteSheetWithTexture(texture.get(), 8)); }},
        {"CCTextureAtlas::textureAtlasWithTexture",
         [&] { return bool(CCTextureAtlas::textureAtlasWithTexture(texture.get(), 8)); }},
        {"CCLabelAtlas::labelAtlasWithString",
         [] {
             CCTextureCache::sharedTextureCache()->removeAllTextures();
             return bool(CCLabelAtlas::labelAtlasWithString("0123", "digits.png", 16, 24, '0'));
         }},
        {"CCMenuItemLabel::itemWithLabel", [&] { return bool(CCMenuItemLabel::itemWithLabel(label.get())); },
         makeLabel},
        {"CCMenu::menuWithItems", [&] { return bool(CCMenu::menuWithItems({item.get()})); },
         [&] {
             makeLabel();
             item = CCMenuItemLabel::itemWithLabel(label.get());
         }},
        {"CCQuadParticleSystem::particleWithTotalParticles",
         [] { return bool(CCQuadParticleSystem::particleWithTotalParticles(20)); }},
    };
    for (const Creator& c : creators) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ASSERT_TRUE(c.make()) << "fails without any allocation failing";
        // The check prepares the next run's arguments, with nothing failing.
        bool made = false;
        c.prepare();
        const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
            [&] {
                made = false;
                made = c.make();
            },
            [&](const core::testing::FailedAllocationRun& run) {
                if (!run.fired) {
                    EXPECT_TRUE(made && !run.threwBadAlloc && run.otherError.empty())
                        << "ran through " << run.nth - 1
                        << " allocations but made nothing: " << run.otherError;
                    return true;
                }
                EXPECT_TRUE(run.otherError.empty())
                    << "allocation " << run.nth << " failed; threw " << run.otherError;
                EXPECT_FALSE(made) << "allocation " << run.nth << " failed, yet an object was returned";
                c.prepare();
                EXPECT_TRUE(c.make()) << "a normal call after allocation " << run.nth << " failed";
                c.prepare();
                return !HasFailure();  // one report per fault is enough
            });
        if (HasFailure()) return;
        if (c.actionsOnly && sweep.finished && sweep.wholeRunAllocations == 0)
            continue;  // all from the arena
        EXPECT_TRUE(sweep) << sweep.fault();
    }
}

}  // namespace

namespace {

// The first allocation a sprite sheet makes when a sprite joins a full sheet
// is the atlas's larger quad array: when it fails the sprite is not added,
// and the sheet and its atlas are as they were.
TEST_F(CreationFailure, ASpriteAFullSheetCannotMakeRoomForIsNotAdded) {
    Ref<CCTexture2D> texture = whiteTexture();
    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithTexture(texture.get(), 2);
    ASSERT_TRUE(sheet);
    std::vector<Ref<CCSprite>> sprites;
    for (int i = 0; i < 2; ++i) {
        sprites.push_back(sheet->createSpriteWithRect(gfx::makeRect(0, 0, 4, 4)));
        sheet->addChild(sprites.back());
    }
    Ref<CCSprite> extra = sheet->createSpriteWithRect(gfx::makeRect(0, 0, 4, 4));
    bool fired = false;
    core::testing::expectAssertion(
        [&] {
            AllocFailure failing(1);  // armed only around the call
            try {
                sheet->addChild(extra);
            } catch (...) {
                fired = failing.fired();
                throw;
            }
        },
        "the atlas cannot grow");
    EXPECT_TRUE(fired);
    EXPECT_EQ(extra->parent(), nullptr);
    EXPECT_EQ(sheet->children()->count(), 2u);
    EXPECT_EQ(sheet->descendants()->count(), 2u);
    EXPECT_EQ(sheet->textureAtlas()->capacity(), 2u);
    EXPECT_EQ(sheet->textureAtlas()->totalQuads(), 2u);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(sprites[i]->atlasIndex(), i);
    sheet->addChild(extra);  // memory again: it joins
    EXPECT_EQ(extra->atlasIndex(), 2u);
    EXPECT_EQ(sheet->textureAtlas()->totalQuads(), 3u);
}

}  // namespace
