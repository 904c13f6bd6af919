// Sprite frames from property lists (both formats, malformed files), the
// cache's replacement, purge and unused-frame removal, animations, and a
// frame animation shown at chosen times through CCAnimate.
#include <gtest/gtest.h>

#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCIntervalActionAnimate.h"
#include "engine/director/EngineServices.h"
#include "engine/director/PurgeRegistry.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using spritetest::rgba;

// Reaches the protected constructor, to try making a second cache.
class SecondCache : public CCSpriteFrameCache {
public:
    static core::Ref<SecondCache> make() { return core::Ref<SecondCache>(new SecondCache); }
};

// Set-up runs the base fixture first and fetches the cache last, and teardown goes the other way
// round. Frames refer to textures, so the cache is emptied before the base fixture is taken down.
class SpriteFrames : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        engine::installEngineServices();  // the purge hooks, as the director installs them
        cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    }
    void TearDown() override {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        spritetest::GLTest::TearDown();
    }
    // ASSERT_NE leaves this helper but not the calling test; it is there to keep a missing frame
    // from being dereferenced. The last check expects a 128 by 64 texture, so the helper suits
    // frames cut from the sheet image and no other size.
    void expectFrame(const char* name, gfx::Rect rect, gfx::Point offset, gfx::Size original) {
        CCSpriteFrame* f = cache->spriteFrameByName(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->rect(), rect) << name;
        EXPECT_EQ(f->offset(), offset) << name;
        EXPECT_EQ(f->originalSize(), original) << name;
        EXPECT_EQ(f->texture()->contentSize(), (gfx::Size{128, 64})) << name;
    }
    // Takes just the content of the plist element and wraps it in the header and root, so a test's
    // XML can be wrong in structure while the envelope stays right. Text that is not a property
    // list at all is written directly instead.
    void writePlist(const std::string& name, const std::string& body) {
        testassets::writeText(
            file(name),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n");
    }

    // Borrowed from the singleton and null until SetUp. It dangles after a purge, so a test that
    // purges must fetch it again before further use.
    CCSpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrames, BothFormatsGiveTheSameFrames) {
    for (const char* file : {"sheet.plist", "sheet0.plist"}) {
        // Without this the second file could pass on frames left by the first, as both use the
        // same names. The count compared below also shows that no extra frames were added.
        cache->removeSpriteFrames();
        ASSERT_TRUE(cache->addSpriteFramesWithFile(file)) << file;
        EXPECT_EQ(cache->count(), testassets::sheetFrames().size());
        for (const testassets::FrameSpec& f : testassets::sheetFrames())
            expectFrame(f.name, gfx::makeRect(float(f.x), float(f.y), float(f.width), float(f.height)),
                        {f.offsetX, f.offsetY}, {float(f.originalWidth), float(f.originalHeight)});
    }
    // Format 0's negative original width ("red": −32) is taken as positive.
    expectFrame("red", gfx::makeRect(0, 0, 32, 32), {0, 0}, {32, 32});
    // By now the cache holds the second file's frames alone. The two spaces before the 9 are part
    // of the expected text.
    EXPECT_NE(cache->description().find("| num of sprite frames =  9>"), std::string::npos)
        << cache->description();

    // A sprite made from a trimmed frame keeps its place in the untrimmed size.
    core::Ref<CCSprite> s = cache->createSpriteWithFrameName("trimmed");
    // The sprite reports the untrimmed 30 by 30 size. Its picture is then placed inside that area
    // at 2 + 5 and -3 + 5, that is (7, 2), and not at the corner.
    EXPECT_EQ(s->contentSize(), (gfx::Size{30, 30}));
    EXPECT_EQ(s->offsetPosition(), (gfx::Point{2 + 5, -3 + 5}));
}

TEST_F(SpriteFrames, FramesFromADictionary) {
    // The texture is handed over by the caller, since a dictionary has no file name from which one
    // could be found.
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
    using core::Value;
    // Format 1 writes its geometry as strings in braces, so parsing them is part of what is
    // tested.
    Value::Dictionary format1{
        {"frames",
         Value(Value::Dictionary{{"a", Value(Value::Dictionary{{"frame", Value("{{2,4},{30,30}}")},
                                                               {"offset", Value("{1,-1}")},
                                                               {"sourceSize", Value("{32,32}")}})}})},
        {"metadata", Value(Value::Dictionary{{"format", Value(1)}})}};
    ASSERT_TRUE(cache->addSpriteFramesWithDictionary(format1, texture.get()));
    expectFrame("a", gfx::makeRect(2, 4, 30, 30), {1, -1}, {32, 32});

    // The same name again replaces the frame; names are global.
    core::Ref<CCSpriteFrame> old(cache->spriteFrameByName("a"));
    // There is no "metadata" entry, which selects format 0 with its separate numbers. The values
    // test the conversions: y keeps its fraction as 2.5, the original width -40 becomes 40, and
    // the original height 41.7 is cut to 41, not rounded to 42.
    Value::Dictionary format0{
        {"frames",
         Value(Value::Dictionary{{"a", Value(Value::Dictionary{{"x", Value(1)},
                                                               {"y", Value(2.5)},
                                                               {"width", Value(3)},
                                                               {"height", Value(4)},
                                                               {"offsetX", Value(0.5)},
                                                               {"offsetY", Value(-1)},
                                                               {"originalWidth", Value(-40)},
                                                               {"originalHeight", Value(41.7)}})}})}};
    ASSERT_TRUE(cache->addSpriteFramesWithDictionary(format0, texture.get()));
    EXPECT_NE(cache->spriteFrameByName("a"), old.get());
    expectFrame("a", gfx::makeRect(1, 2.5f, 3, 4), {0.5f, -1}, {40, 41});

    // Formats other than 0 and 1 are refused, and add nothing.
    for (int format : {2, -1}) {
        Value::Dictionary bad = format1;
        bad["metadata"] = Value(Value::Dictionary{{"format", Value(format)}});
        // The frame is entered under a new name because "a" is already in the cache and would be
        // found whether or not the refused call had added anything.
        bad["frames"] = Value(Value::Dictionary{{"b", format1.at("frames").asDictionary().at("a")}});
        core::testing::expectAssertion([&] { cache->addSpriteFramesWithDictionary(bad, texture.get()); },
                                       "engine: WARNING: format is not supported for CCSpriteFrameCache "
                                       "addSpriteFramesWithDictionary:texture:");
        EXPECT_EQ(cache->spriteFrameByName("b"), nullptr);
    }
}

TEST_F(SpriteFrames, MalformedFilesAddNothingAndSayWhy) {
    // Left open on purpose: the "frames" dictionary is not closed, so a case can append a bad
    // entry after the good one and then close both that dictionary and the root.
    const std::string good =
        "<key>frames</key><dict><key>ok</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>";
    // The format 0 counterpart, left open in the same way. Its cases add no metadata, so the
    // separate numbers are what gets read.
    const std::string good0 =
        "<key>frames</key><dict><key>ok</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</"
        "integer>"
        "<key>width</key><integer>8</integer><key>height</key><integer>8</integer><key>offsetX</key><real>0</"
        "real>"
        "<key>offsetY</key><real>0</real><key>originalWidth</key><integer>8</integer>"
        "<key>originalHeight</key><integer>8</integer></dict>";
    const std::string format1 = "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>";
    // A case fills in either `plist` or `raw`. If both are empty no file is written, which is how
    // "missing" gets its error.
    struct Case {
        const char* name;
        std::string plist;  // empty: write the raw text below instead
        std::string raw;
        const char* says;
    } cases[] = {
        {"missing", "", "", "cannot open"},
        {"notplist", "", "frames = { x = 1 }", "malformed XML property list"},
        {"truncated", "", "<?xml version=\"1.0\"?><plist><dict><key>frames</key><dict>", "malformed"},
        {"array", "<array><integer>1</integer></array>", "", "not a dictionary"},
        {"noframes", "<dict>" + format1 + "</dict>", "", "no \"frames\" dictionary"},
        {"badmetadata", "<dict><key>metadata</key><string>1</string>" + good + "</dict></dict>", "",
         "\"metadata\" has no integer \"format\""},
        {"badrect",
         "<dict>" + format1 + good +
             "<key>bad</key><dict><key>frame</key><string>{{0,0},{8}}</string><key>offset</"
             "key><string>{0,0}</string>"
             "<key>sourceSize</key><string>{8,8}</string></dict></dict></dict>",
         "", "frame \"bad\": \"frame\" is not a rectangle"},
        {"missingkey",
         "<dict>" + good0 + "<key>bad</key><dict><key>x</key><integer>1</integer></dict></dict></dict>", "",
         "frame \"bad\": \"y\" is not a number"},
        {"wrongtype",
         "<dict>" + good0 +
             "<key>bad</key><dict><key>x</key><string>one</string><key>y</key><integer>1</integer></dict></"
             "dict></dict>",
         "", "frame \"bad\": \"x\" is not a number"},
        {"notadict", "<dict>" + good0 + "<key>bad</key><string>x</string></dict></dict>", "",
         "frame \"bad\": is not a dictionary"},
    };
    // Passing a texture keeps the image lookup out of these cases, so a failure can come only from
    // the property list.
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ".plist";
        if (!c.plist.empty())
            writePlist(name, c.plist);
        else if (!c.raw.empty())
            testassets::writeText(file(name), c.raw);
        // Made before the call so that it sees what the call logs. Two messages are expected: the
        // cause, and a line naming the file and saying that no frames were added.
        core::LogCapture log{c.says, name + ": no frames added"};
        EXPECT_FALSE(cache->addSpriteFramesWithFile(name, texture.get())) << c.name;
        // The first captured line is added to help diagnosis; the test for an empty list avoids
        // indexing into nothing.
        EXPECT_TRUE(log.contains(c.says)) << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        // Several cases hold the correct frame "ok" beside a bad one. A count of 0 shows that
        // loading is all or nothing: one bad entry keeps out its good neighbours too.
        EXPECT_EQ(cache->count(), 0u) << c.name;
    }
    // The texture is looked up by the property list's own name.
    writePlist("lonely.plist", "<dict>" + good + "</dict></dict>");
    // No texture is passed this time, so lonely.plist leads to lonely.png, which this test never
    // creates.
    core::LogCapture log{"cannot load its texture lonely.png"};
    EXPECT_FALSE(cache->addSpriteFramesWithFile("lonely.plist"));
    EXPECT_TRUE(log.contains("cannot load its texture lonely.png"));
}

TEST_F(SpriteFrames, UnusedFramesGoAndUsedOnesStay) {
    // Announced ahead of time for the attempt at a second cache in the last line of this test.
    core::testing::expectLog("a second instance of a singleton");
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    core::Ref<CCAnimation> walk = CCAnimation::animationWithName("walk", 0.1f);
    // The animation keeps a reference to the frame, which is what makes walk0 count as used.
    walk->addFrame(cache->spriteFrameByName("walk0"));
    core::Ref<CCSprite> sprite = cache->createSpriteWithFrameName("red");  // a sprite keeps no frame
    core::Ref<CCSpriteFrame> held(cache->spriteFrameByName("green"));
    // A frame is unused when the cache is its sole owner. Two survive: walk0 through the animation
    // and green through `held`. The frame "red" goes even though a sprite was made from it.
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->count(), 2u);
    EXPECT_NE(cache->spriteFrameByName("walk0"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("green"), nullptr);
    // Removal by name does not ask whether a frame is in use. The cache gives up its reference and
    // `held` is left as the one owner.
    cache->removeSpriteFrameByName("green");
    EXPECT_EQ(cache->spriteFrameByName("green"), nullptr);
    EXPECT_EQ(held->retainCount(), 1u);

    // The director's end purges the shared cache through its hook.
    engine::PurgeRegistry::purge(engine::Purge::SpriteFrameCache);
    // walk0 was still cached before the purge, so a count of 0 means that the hook really emptied
    // the cache and that asking for it again made a new one.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->count(), 0u);
    // The member still points at the purged cache. A live shared instance is also what makes the
    // next line an attempt at a second one.
    cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    EXPECT_THROW(SecondCache::make()->init(), core::AssertionFailure);
}

// An animation frame from an image file is the whole picture (its content
// size, not the power-of-two texture) of the cache's texture for that name.
TEST_F(SpriteFrames, AnimationFramesFromWholeImageFiles) {
    core::Ref<CCAnimation> walk = CCAnimation::animationWithName("walk", 0.1f);
    ASSERT_TRUE(walk->addFrameWithFilename("sheet.png"));
    ASSERT_EQ(walk->frameCount(), 1u);
    CCSpriteFrame* frame = walk->frameAt(0);
    // Pointer equality shows that the animation took its texture from the shared cache and did not
    // load the picture a second time.
    EXPECT_EQ(frame->texture(), CCTextureCache::sharedTextureCache()->addImage("sheet.png").get());
    EXPECT_EQ(frame->rect(), gfx::makeRect(0, 0, 128, 64));
    EXPECT_EQ(frame->offset(), gfx::kPointZero);
    EXPECT_EQ(frame->originalSize(), (gfx::Size{128, 64}));

    // A failed load is reported by a false result and a log line, and the animation keeps the one
    // frame it had.
    core::LogCapture log{"cannot load the frame image nothing-here.png"};
    EXPECT_FALSE(walk->addFrameWithFilename("nothing-here.png"));
    EXPECT_TRUE(log.contains("cannot load the frame image nothing-here.png"));
    EXPECT_EQ(walk->frameCount(), 1u);
}

TEST_F(SpriteFrames, AnimateShowsEachFrameInTurnThenTheOriginal) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    core::Ref<CCSprite> sprite = cache->createSpriteWithFrameName("red");
    // The pixel read after each render is at this same point, so it falls on the sprite.
    sprite->setPosition({100, 100});
    // Four frames at 0.5 s each give the 2.0 s duration checked below. The frame index is the
    // elapsed time divided by 0.5, so 1.1 s shows walk2.
    core::Ref<CCAnimation> walk = CCAnimation::animationWithName("walk", 0.5f);
    for (const char* name : {"walk0", "walk1", "walk2", "walk3"})
        walk->addFrame(cache->spriteFrameByName(name));
    sprite->addAnimation(walk.get());
    // The `true` asks for the original frame to be put back at the end, which is why the last step
    // expects "red".
    core::Ref<CCAnimate> animate = CCAnimate::actionWithAnimation(sprite->animationByName("walk"), true);
    EXPECT_FLOAT_EQ(animate->duration(), 2.0f);
    CCActionManager* manager = CCActionManager::sharedManager();
    manager->addAction(animate.get(), sprite.get(), false);
    // The first step starts the clock; then 0.4 s (frame 0), 0.6 s (1), 1.1 s
    // (2), 1.7 s (3), and past the end the original frame is back.
    struct Step {
        float dt;
        const char* frame;
    } steps[] = {{0.1f, "walk0"}, {0.4f, "walk0"}, {0.2f, "walk1"},
                 {0.5f, "walk2"}, {0.6f, "walk3"}, {0.4f, "red"}};
    for (const Step& step : steps) {
        // The 0.1 s of the first step is not counted. The rest add up to 0.4, 0.6, 1.1, 1.7 and
        // 2.1 s, the last being past the end.
        manager->update(step.dt);
        const testassets::FrameSpec& f = testassets::sheetFrame(step.frame);
        EXPECT_EQ(sprite->textureRect(),
                  gfx::makeRect(float(f.x), float(f.y), float(f.width), float(f.height)))
            << step.frame;
        // The rectangle alone would not show that the sprite is drawn from it, so the rendered
        // colour is compared with that frame's colour as well.
        render(sprite.get());
        EXPECT_EQ(pixel(100, 100), rgba(f.color)) << step.frame;
    }
    // The manager drops an action once it has finished.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite.get()), 0);
    // The manager is a singleton too, and this fixture's own TearDown purges just the frame cache.
    CCActionManager::purgeSharedManager();
}

}  // namespace

// Needs no graphics set-up, because the frames here are made with a null texture. An animation
// without frames still returns a list, not null, and its delay defaults to 0.
TEST(Animation, NamesDelaysAndFrames) {
    core::Ref<CCAnimation> empty = CCAnimation::animationWithName("idle");
    EXPECT_EQ(empty->delay(), 0);
    ASSERT_NE(empty->frames(), nullptr);
    EXPECT_EQ(empty->frameCount(), 0u);
    EXPECT_NE(empty->description().find("| name=idle, frames=0>"), std::string::npos) << empty->description();

    // The two rectangles differ only in x, 0 against 1, which is enough to tell the frames apart
    // after the reversal.
    core::Ref<CCSpriteFrame> a = CCSpriteFrame::frameWithTexture(nullptr, gfx::makeRect(0, 0, 1, 1), {});
    core::Ref<CCSpriteFrame> b = CCSpriteFrame::frameWithTexture(nullptr, gfx::makeRect(1, 0, 1, 1), {});
    core::Ref<CCAnimation> two = CCAnimation::animationWithName("two", 0.25f, {a, b});
    EXPECT_EQ(two->frameAt(1), b.get());
    core::Ref<CCFrameAnimation> reversed = two->reversedAnimation();
    // The result comes back as the base type, so it is cast to reach the name and the frames.
    auto* r = static_cast<CCAnimation*>(reversed.get());
    EXPECT_EQ(r->name(), "two");
    EXPECT_EQ(r->delay(), 0.25f);
    // The first reversed frame has the rectangle of `b` but is a different object, so the reversal
    // copies frames and does not share them with the source.
    EXPECT_EQ(r->frameAt(0)->rect(), b->rect());
    EXPECT_NE(r->frameAt(0), b.get());  // copies
    // A frame without a texture is described with texture name 0, so describing it does not depend
    // on having one.
    EXPECT_NE(a->description().find("| TextureName=0, Rect = (0.00,0.00,1.00,1.00)>"), std::string::npos);
}
