// The texture cache: keys, sharing, removal, and loading on loader threads.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/testing/TextureTestSupport.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using assets::Rgba;

// Records every call-back: on which thread, with what.
class Receiver : public core::Object {
public:
    static core::Ref<Receiver> make() { return core::Ref<Receiver>(new Receiver); }
    void loaded(core::Object* texture) {
        onMainThread.push_back(core::RunLoop::isMainThread());
        textures.emplace_back(dynamic_cast<CCTexture2D*>(texture));
    }
    std::vector<bool> onMainThread;
    std::vector<core::Ref<CCTexture2D>> textures;

protected:
    Receiver() = default;
};

class TextureCache : public texturetest::GLTest {
protected:
    void SetUp() override {
        texturetest::GLTest::SetUp();
        core::RunLoop::initMain();
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
        for (int i = 0; i < 20; ++i) {
            const uint8_t v = uint8_t(i * 12);
            assets::writeFile(dir.file(core::format("img%d.png", i)),
                              assets::encodePng(assets::solid(8 + i, 8, Rgba{v, 100, 200, 255}), 8 + i, 8));
        }
        cache = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        CCTextureCache::waitForLoaderThreads();
        CCTextureCache::purgeSharedTextureCache();
        core::Bundle::setMainBundle(nullptr);
    }
    void runUntilCalls(Receiver* r, size_t n) {
        core::RunLoop::main()->runUntil([&] { return r->textures.size() >= n; }, 30);
    }

    core::testing::TempDir dir;
    CCTextureCache* cache = nullptr;
};

TEST_F(TextureCache, KeysAndSharing) {
    core::Ref<CCTexture2D> a = cache->addImage("img1.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(cache->addImage("img1.png").get(), a.get());
    core::Ref<CCTexture2D> dotted = cache->addImage("./img1.png");  // another key, another texture
    ASSERT_TRUE(dotted);
    EXPECT_NE(dotted.get(), a.get());
    EXPECT_EQ(cache->count(), 2u);
    EXPECT_NE(cache->description().find("| num of textures =  2>"), std::string::npos);

    // JPEG in either case of suffix; nothing for missing or broken files.
    assets::writeFile(dir.file("photo.JPG"),
                      assets::encodeJpeg(assets::solid(10, 10, Rgba{0, 200, 0, 255}), 10, 10));
    assets::writeFile(dir.file("photo.jpeg"),
                      assets::encodeJpeg(assets::solid(10, 10, Rgba{0, 200, 0, 255}), 10, 10));
    assets::writeFile(dir.file("broken.png"), assets::Bytes(40, 7));
    EXPECT_TRUE(cache->addImage("photo.JPG"));
    EXPECT_TRUE(cache->addImage("photo.jpeg"));
    EXPECT_FALSE(cache->addImage("missing.png"));
    EXPECT_FALSE(cache->addImage("broken.png"));
    EXPECT_EQ(cache->count(), 4u);
    EXPECT_THROW(cache->addImage(""), core::AssertionFailure);

    // A PVR file, whatever the case of its suffix, is cached under its full path.
    std::vector<assets::Bytes> levels;
    for (uint32_t s = 8;; s /= 2) {
        levels.push_back(assets::pvrtcLevel(s, s, 4, 0, 0x80008000));
        if (s == 1) break;
    }
    assets::writeFile(dir.file("tex.PVR"), assets::encodePvr(8, 8, levels));
    core::Ref<CCTexture2D> pvr = cache->addImage("tex.PVR");
    ASSERT_TRUE(pvr);
    EXPECT_EQ(cache->textureForKey(dir.file("tex.PVR")).get(), pvr.get());
    EXPECT_FALSE(cache->textureForKey("tex.PVR"));
    EXPECT_EQ(cache->addImage("tex.PVR").get(), pvr.get());

    // Raw PVRTC data, and images under keys of their own.
    assets::writeFile(dir.file("raw.pvrtc"), assets::pvrtcLevel(16, 16, 4, 0, 0x80008000));
    EXPECT_TRUE(cache->addPVRTCImage("raw.pvrtc", 4, true, 16));
    EXPECT_FALSE(cache->addPVRTCImage("short.pvrtc", 4, true, 16));
    assets::writeFile(dir.file("short.pvrtc"), assets::Bytes(10));
    EXPECT_FALSE(cache->addPVRTCImage("short.pvrtc", 4, true, 16));
    EXPECT_THROW(cache->addPVRTCImage("raw.pvrtc", 3, true, 16), core::AssertionFailure);
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(dir.file("img2.png"));
    core::Ref<CCTexture2D> keyed = cache->addCGImage(image.get(), "mine");
    EXPECT_EQ(cache->addCGImage(image.get(), "mine").get(), keyed.get());
    EXPECT_NE(cache->addCGImage(image.get(), "").get(), cache->addCGImage(image.get(), "").get());
    EXPECT_THROW(cache->addCGImage(nullptr, "x"), core::AssertionFailure);
}

TEST_F(TextureCache, RemovalKeepsTexturesHeldElsewhere) {
    core::Ref<CCTexture2D> held = cache->addImage("img1.png");
    cache->addImage("img2.png");
    cache->addImage("img3.png");
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(cache->textureForKey("img1.png").get(), held.get());
    EXPECT_EQ(held->retainCount(), 2u);

    cache->addImage("img4.png");
    core::Ref<CCTexture2D> again = cache->addImage("./img4.png");
    cache->removeTexture(cache->textureForKey("img4.png").get());
    cache->removeTexture(nullptr);
    EXPECT_FALSE(cache->textureForKey("img4.png"));
    cache->removeTextureForKey("./img4.png");
    cache->removeTextureForKey("");
    EXPECT_EQ(cache->count(), 1u);
    cache->removeAllTextures();
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(held->retainCount(), 1u);

    // Purging makes a new, empty cache next time.
    cache->addImage("img5.png");
    CCTextureCache::purgeSharedTextureCache();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);
}

TEST_F(TextureCache, AsyncLoadsCallBackOnTheMainThread) {
    core::Ref<Receiver> r = Receiver::make();
    for (int i = 0; i < 20; ++i)
        cache->addImageAsync(core::format("img%d.png", i), r.get(), CORE_SELECTOR(Receiver, loaded));
    EXPECT_TRUE(r->textures.empty());  // none before the main loop runs
    runUntilCalls(r.get(), 20);
    ASSERT_EQ(r->textures.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(r->onMainThread[i]) << i;
        ASSERT_TRUE(r->textures[i]) << i;
    }
    EXPECT_EQ(cache->count(), 20u);
    // The textures made on the loader threads draw in the main context.
    core::Ref<CCTexture2D> t = cache->textureForKey("img0.png");
    drawContent(t.get());
    EXPECT_EQ(texel(t.get(), 2, 2), texturetest::rgba(0, 100, 200, 255));

    // A cached path calls back at once, before returning.
    cache->addImageAsync("img3.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    ASSERT_EQ(r->textures.size(), 21u);
    EXPECT_EQ(r->textures[20].get(), cache->textureForKey("img3.png").get());
}

TEST_F(TextureCache, FailedBackgroundLoadsCallBackWithNull) {
    core::Ref<Receiver> r = Receiver::make();
    cache->addImageAsync("missing.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    runUntilCalls(r.get(), 1);
    ASSERT_EQ(r->textures.size(), 1u);
    EXPECT_FALSE(r->textures[0]);
    EXPECT_TRUE(r->onMainThread[0]);

    // No GL context on the loader thread: still a call-back, with null.
    CCTextureCache::failLoaderContextsForTesting(true);
    cache->addImageAsync("img1.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    runUntilCalls(r.get(), 2);
    CCTextureCache::failLoaderContextsForTesting(false);
    ASSERT_EQ(r->textures.size(), 2u);
    EXPECT_FALSE(r->textures[1]);
    EXPECT_FALSE(cache->textureForKey("img1.png"));
}

}  // namespace
