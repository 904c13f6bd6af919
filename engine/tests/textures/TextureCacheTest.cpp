// The texture cache: keys, sharing, removal, and loading on loader threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/testing/TextureTestSupport.h"
#include "engine/tests/textures/UploadCounts.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/LogExpectations.h"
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

constexpr int kImages = 20;

// imgN.png: (8 + N)·scale × 8·scale pixels of one colour, so each file is
// known by its size.
void writeImages(const core::testing::TempDir& dir, int scale = 1) {
    for (int i = 0; i < kImages; ++i) {
        const uint8_t v = uint8_t(i * 12);
        const int w = (8 + i) * scale, h = 8 * scale;
        assets::writeFile(dir.file(core::format("img%d.png", i)),
                          assets::encodePng(assets::solid(w, h, Rgba{v, 100, 200, 255}), w, h));
    }
}

class TextureCache : public texturetest::GLTest {
protected:
    void SetUp() override {
        texturetest::GLTest::SetUp();
        core::RunLoop::initMain();
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
        writeImages(dir);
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
    // Requests imgN.png for N in [first, last), each with a receiver of its own.
    void requestEach(CCTextureCache* c, int first, int last, std::vector<core::Ref<Receiver>>& receivers) {
        for (int i = first; i < last; ++i) {
            receivers.push_back(Receiver::make());
            c->addImageAsync(core::format("img%d.png", i), receivers.back().get(),
                             CORE_SELECTOR(Receiver, loaded));
        }
    }
    void runUntilEachCalled(const std::vector<core::Ref<Receiver>>& receivers) {
        core::RunLoop::main()->runUntil(
            [&] {
                for (auto& r : receivers)
                    if (r->textures.empty()) return false;
                return true;
            },
            30);
    }
    // Each receiver was called back once, on the main thread, with the
    // texture of its own file.
    void expectEachGotItsFile(const std::vector<core::Ref<Receiver>>& receivers) {
        for (size_t i = 0; i < receivers.size(); ++i) {
            const Receiver& r = *receivers[i];
            ASSERT_EQ(r.textures.size(), 1u) << "img" << i;
            EXPECT_TRUE(r.onMainThread[0]) << "img" << i;
            ASSERT_TRUE(r.textures[0]) << "img" << i << ".png called back with null";
            EXPECT_EQ(r.textures[0]->contentSize().width, float(8 + i)) << "img" << i;
        }
    }

    core::testing::TempDir dir;
    CCTextureCache* cache = nullptr;
};

TEST_F(TextureCache, KeysAndSharing) {
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    core::testing::expectLog("broken.png");
    core::testing::expectLog("fileimage MUST not be nill");
    core::testing::expectLog("short.pvrtc is too short");
    core::testing::expectLog("bpp must be either 2 or 4");
    core::testing::expectLog("image MUST not be nill");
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
    for (int i = 0; i < kImages; ++i)
        cache->addImageAsync(core::format("img%d.png", i), r.get(), CORE_SELECTOR(Receiver, loaded));
    EXPECT_TRUE(r->textures.empty());  // none before the main loop runs
    runUntilCalls(r.get(), 20);
    ASSERT_EQ(r->textures.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(r->onMainThread[i]) << i;
        ASSERT_TRUE(r->textures[i]) << i;
    }
    EXPECT_EQ(cache->count(), 20u);
    // The textures are made in the main context (loader threads make no GL
    // call: the driver reads every context's rendering state as it uploads,
    // which another thread's drawing frees) and draw there.
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(r->textures[i]->context(), gl_.context()) << i;
    core::Ref<CCTexture2D> t = cache->textureForKey("img0.png");
    drawContent(t.get());
    EXPECT_EQ(texel(t.get(), 2, 2), texturetest::rgba(0, 100, 200, 255));

    // A cached path calls back at once, before returning.
    cache->addImageAsync("img3.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    ASSERT_EQ(r->textures.size(), 21u);
    EXPECT_EQ(r->textures[20].get(), cache->textureForKey("img3.png").get());
}

TEST_F(TextureCache, FailedBackgroundLoadsCallBackWithNull) {
    core::testing::expectLog("no GL context for loading");
    core::Ref<Receiver> r = Receiver::make();
    cache->addImageAsync("missing.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    runUntilCalls(r.get(), 1);
    ASSERT_EQ(r->textures.size(), 1u);
    EXPECT_FALSE(r->textures[0]);
    EXPECT_TRUE(r->onMainThread[0]);

    // No GL context for the upload: still a call-back, with null.
    CCTextureCache::failUploadContextForTesting(true);
    cache->addImageAsync("img1.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    runUntilCalls(r.get(), 2);
    CCTextureCache::failUploadContextForTesting(false);
    ASSERT_EQ(r->textures.size(), 2u);
    EXPECT_FALSE(r->textures[1]);
    EXPECT_FALSE(cache->textureForKey("img1.png"));
}

// Loads are uploaded in batches: failures among them (a missing file, a file
// that is no image, no GL context) call back with null without holding
// up the others, and the next batch uploads as before.
TEST_F(TextureCache, FailuresInABatchCallBackWithNullBesideTheTextures) {
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    core::testing::expectLog("notimage.png");
    core::testing::expectLog("no GL context for loading");
    assets::writeFile(dir.file("notimage.png"),
                      assets::Bytes{0x6e, 0x6f, 0x74, 0x20, 0x61, 0x20, 0x70, 0x69, 0x63});
    const std::vector<std::string> paths = {"img0.png", "missing.png", "img1.png", "notimage.png",
                                            "img2.png"};
    const std::vector<bool> loads = {true, false, true, false, true};
    for (const bool failContexts : {true, false}) {
        SCOPED_TRACE(failContexts ? "no GL context" : "GL context");
        CCTextureCache::failUploadContextForTesting(failContexts);
        std::vector<core::Ref<Receiver>> receivers;
        for (const std::string& path : paths) {
            receivers.push_back(Receiver::make());
            cache->addImageAsync(path, receivers.back().get(), CORE_SELECTOR(Receiver, loaded));
        }
        runUntilEachCalled(receivers);
        CCTextureCache::failUploadContextForTesting(false);
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            ASSERT_EQ(receivers[i]->textures.size(), 1u);
            EXPECT_TRUE(receivers[i]->onMainThread[0]);
            const bool loaded = loads[i] && !failContexts;
            EXPECT_EQ(bool(receivers[i]->textures[0]), loaded);
            EXPECT_EQ(cache->textureForKey(paths[i]).get(), receivers[i]->textures[0].get());
        }
    }
    core::Ref<CCTexture2D> t = cache->textureForKey("img2.png");
    drawContent(t.get());
    EXPECT_EQ(texel(t.get(), 2, 2), texturetest::rgba(24, 100, 200, 255));
}

// Many requests at once, one receiver each: every one gets its own file's
// texture, the one the cache now holds under its key.
TEST_F(TextureCache, EachBackgroundRequestGetsItsOwnFile) {
    std::vector<core::Ref<Receiver>> receivers;
    requestEach(cache, 0, kImages, receivers);
    runUntilEachCalled(receivers);
    expectEachGotItsFile(receivers);
    for (int i = 0; i < kImages; ++i)
        EXPECT_EQ(receivers[size_t(i)]->textures[0].get(),
                  cache->textureForKey(core::format("img%d.png", i)).get());
}

// Once the loaders are idle every call-back is on the main loop: one
// iteration that does not wait delivers them all.
TEST_F(TextureCache, IdleLoadersHaveHandedOverEveryCallBack) {
    std::vector<core::Ref<Receiver>> receivers;
    requestEach(cache, 0, kImages, receivers);
    CCTextureCache::waitForLoaderThreads();
    core::RunLoop::main()->runOnce(false);
    expectEachGotItsFile(receivers);
}

// A burst of large pictures is uploaded a part at a time: each iteration of
// the main loop uploads kUploadBytesPerIteration of pixels (the last load may
// cross it) and leaves the rest to the next, so the frames in between are
// not held up.
TEST_F(TextureCache, ABurstOfUploadsIsSpreadOverIterations) {
    constexpr int kSide = 256, kLarge = 10;
    for (int i = 0; i < kLarge; ++i)
        assets::writeFile(
            dir.file(core::format("large%d.png", i)),
            assets::encodePng(assets::solid(kSide, kSide, Rgba{uint8_t(i), 0, 0, 255}), kSide, kSide));
    static_assert(CCTextureCache::kUploadBytesPerIteration == 4 * kSide * kSide * 4, "four a turn");
    core::Ref<Receiver> r = Receiver::make();
    for (int i = 0; i < kLarge; ++i)
        cache->addImageAsync(core::format("large%d.png", i), r.get(), CORE_SELECTOR(Receiver, loaded));
    CCTextureCache::waitForLoaderThreads();
    std::vector<size_t> calledBack;  // after each iteration
    while (r->textures.size() < size_t(kLarge) && calledBack.size() < size_t(kLarge)) {
        core::RunLoop::main()->runOnce(false);
        calledBack.push_back(r->textures.size());
    }
    EXPECT_EQ(calledBack, (std::vector<size_t>{4, 8, 10}));
    std::set<CCTexture2D*> cached, received;
    for (int i = 0; i < kLarge; ++i)
        cached.insert(cache->textureForKey(core::format("large%d.png", i)).get());
    for (const core::Ref<CCTexture2D>& t : r->textures) received.insert(t.get());
    EXPECT_EQ(received, cached);
    EXPECT_EQ(received.size(), size_t(kLarge));
}

// A large picture's side, and the side it is drawn at to check it.
constexpr int kBandedSide = 2048, kShownSide = 256;

// A picture whose every 8 × 8 block has a colour of its own: red the block's
// row, green its column. Drawn shrunk to kShownSide, each pixel shows one block.
assets::Bytes banded(int side) {
    return assets::pattern(side, side, [](int x, int y) {
        return Rgba{uint8_t(y / 8), uint8_t(x / 8), 100, 255};
    });
}

// Draws a texture of a banded() kBandedSide picture shrunk into kShownSide ×
// kShownSide pixels at the origin and checks blocks from its top band to
// its last.
void expectBandedDrawnRight(const gl::testing::OffscreenContext& gl, CCTexture2D* t) {
    glClear(GL_COLOR_BUFFER_BIT);
    t->setAliasTexParameters();
    t->drawInRect(gfx::makeRect(0, 0, kShownSide, kShownSide));
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (const int row : {0, 1, 64, 127, 128, 200, 254, 255})
        for (const int column : {0, 100, 255})
            EXPECT_EQ(gl.pixel(column, kShownSide - 1 - row),
                      texturetest::rgba(unsigned(row), unsigned(column), 100, 255))
                << "block row " << row << ", column " << column;
}

// Background loads never upload more than kUploadBytesPerIteration of texture
// bytes in one iteration of the main loop, counted as the GL receives them
// (the power-of-two padding included): a picture larger than that goes up in
// bands of rows over several iterations, and its texture is stored and
// called back only once every row is in, complete and drawn right.
TEST_F(TextureCache, NoIterationUploadsMoreThanItsBudget) {
    constexpr size_t kBudget = CCTextureCache::kUploadBytesPerIteration;
    const struct {
        const char* what;
        int side, pictures;
        size_t iterations;  // at least, for their padded bytes
    } cases[] = {
        {"one 2048 × 2048 picture: 16 MiB", kBandedSide, 1, 16},
        {"three 300 × 300 pictures, each padded to 512 × 512: 1 MiB", 300, 3, 3},
        {"ten 256 × 256 pictures: four to an iteration", 256, 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCTextureCache::purgeSharedTextureCache();
        cache = CCTextureCache::sharedTextureCache();
        std::vector<std::string> paths;
        std::vector<core::Ref<Receiver>> receivers;
        for (int i = 0; i < c.pictures; ++i) {
            paths.push_back(core::format("budget%d_%d.png", c.side, i));
            assets::writeFile(dir.file(paths.back()), assets::encodePng(banded(c.side), c.side, c.side));
            receivers.push_back(Receiver::make());
        }
        for (size_t i = 0; i < paths.size(); ++i)
            cache->addImageAsync(paths[i], receivers[i].get(), CORE_SELECTOR(Receiver, loaded));
        CCTextureCache::waitForLoaderThreads();
        auto calledBack = [&] {
            size_t n = 0;
            for (const auto& r : receivers) n += r->textures.size();
            return n;
        };
        std::vector<size_t> uploaded;  // texture bytes, each iteration
        while (calledBack() < paths.size() && uploaded.size() < 100) {
            const size_t before = uploadcount::texelBytesUploaded();
            const size_t calledBefore = calledBack();
            core::RunLoop::main()->runOnce(false);
            uploaded.push_back(uploadcount::texelBytesUploaded() - before);
            // Nothing has a picture's texture before its last row is in.
            for (size_t i = 0; i < paths.size(); ++i) {
                if (receivers[i]->textures.empty()) {
                    EXPECT_FALSE(cache->textureForKey(paths[i]))
                        << paths[i] << ", iteration " << uploaded.size();
                }
            }
            if (calledBack() == calledBefore) {
                EXPECT_GT(uploaded.back(), 0u) << "an iteration did nothing";
            }
        }
        ASSERT_EQ(calledBack(), paths.size());
        const size_t padded = size_t(nextPOT(uint32_t(c.side))) * nextPOT(uint32_t(c.side)) * 4;
        size_t total = 0;
        for (size_t i = 0; i < uploaded.size(); ++i) {
            EXPECT_LE(uploaded[i], kBudget) << "iteration " << i;
            total += uploaded[i];
        }
        EXPECT_EQ(total, padded * paths.size());
        EXPECT_GE(uploaded.size(), c.iterations);
        for (size_t i = 0; i < paths.size(); ++i) {
            ASSERT_EQ(receivers[i]->textures.size(), 1u) << paths[i];
            ASSERT_TRUE(receivers[i]->textures[0]) << paths[i];
            EXPECT_EQ(receivers[i]->textures[0].get(), cache->textureForKey(paths[i]).get());
            EXPECT_EQ(receivers[i]->textures[0]->contentSize().width, float(c.side));
        }
        if (c.side == kBandedSide) expectBandedDrawnRight(gl_, receivers[0]->textures[0].get());
    }
}

// addImage of a picture a background load has decoded and that waits for its
// upload (partly uploaded, or queued behind one that is) takes the decoded
// picture: no PNG is decoded again, the texture is whole at once, and the
// request calls back in its turn with that same texture.
TEST_F(TextureCache, AddImageTakesAPictureWaitingForItsUpload) {
    assets::writeFile(dir.file("large.png"),
                      assets::encodePng(banded(kBandedSide), kBandedSide, kBandedSide));
    std::vector<core::Ref<Receiver>> receivers;
    for (const char* path : {"large.png", "img3.png"}) {  // handed over in this order
        receivers.push_back(Receiver::make());
        cache->addImageAsync(path, receivers.back().get(), CORE_SELECTOR(Receiver, loaded));
        CCTextureCache::waitForLoaderThreads();
    }
    core::RunLoop::main()->runOnce(false);  // the large picture's first band
    EXPECT_TRUE(receivers[0]->textures.empty()) << "the large picture went up in one iteration";
    EXPECT_FALSE(cache->textureForKey("large.png"));
    ASSERT_TRUE(receivers[1]->textures.empty());

    const int decodes = uploadcount::pngDecodes();
    core::Ref<CCTexture2D> large = cache->addImage("large.png");  // partly uploaded
    EXPECT_EQ(uploadcount::pngDecodes(), decodes) << "large.png decoded again";
    core::Ref<CCTexture2D> small = cache->addImage("img3.png");  // waiting whole
    EXPECT_EQ(uploadcount::pngDecodes(), decodes) << "img3.png decoded again";
    ASSERT_TRUE(large);
    ASSERT_TRUE(small);
    EXPECT_EQ(cache->textureForKey("large.png").get(), large.get());
    EXPECT_EQ(cache->textureForKey("img3.png").get(), small.get());
    expectBandedDrawnRight(gl_, large.get());
    drawContent(small.get());
    EXPECT_EQ(texel(small.get(), 2, 2), texturetest::rgba(36, 100, 200, 255));

    runUntilEachCalled(receivers);
    EXPECT_EQ(receivers[0]->textures.at(0).get(), large.get());
    EXPECT_EQ(receivers[1]->textures.at(0).get(), small.get());
    EXPECT_EQ(uploadcount::pngDecodes(), decodes);
}

// A picture decoded in the background whose wake-up the main loop has not
// had yet is taken as well: addImage right after the decode finishes
// decodes nothing and the request calls back with the same texture.
TEST_F(TextureCache, AddImageTakesAPictureDecodedBeforeTheMainLoopHearsOfIt) {
    const core::Ref<Receiver> receiver = Receiver::make();
    cache->addImageAsync("img3.png", receiver.get(), CORE_SELECTOR(Receiver, loaded));
    CCTextureCache::waitForLoaderThreads();  // decoded and handed over; the main loop has not turned
    const int decodes = uploadcount::pngDecodes();
    core::Ref<CCTexture2D> texture = cache->addImage("img3.png");
    EXPECT_EQ(uploadcount::pngDecodes(), decodes) << "img3.png decoded again";
    ASSERT_TRUE(texture);
    EXPECT_EQ(cache->textureForKey("img3.png").get(), texture.get());
    runUntilEachCalled({receiver});
    EXPECT_EQ(receiver->textures.at(0).get(), texture.get());
    EXPECT_EQ(uploadcount::pngDecodes(), decodes);
}

// A purge while loads are in flight: the purged cache finishes its loads and
// a new cache starts its own alongside; every valid file still calls back
// with its texture.
TEST_F(TextureCache, BackgroundLoadsSurviveAPurge) {
    std::vector<core::Ref<Receiver>> receivers;
    requestEach(cache, 0, kImages / 2, receivers);
    CCTextureCache::purgeSharedTextureCache();
    CCTextureCache* fresh = CCTextureCache::sharedTextureCache();
    ASSERT_NE(fresh, nullptr);
    requestEach(fresh, kImages / 2, kImages, receivers);
    runUntilEachCalled(receivers);
    expectEachGotItsFile(receivers);
    for (int i = kImages / 2; i < kImages; ++i)
        EXPECT_EQ(receivers[size_t(i)]->textures[0].get(),
                  fresh->textureForKey(core::format("img%d.png", i)).get());
    // Textures of either cache draw in the main context.
    drawContent(receivers[1]->textures[0].get());
    EXPECT_EQ(texel(receivers[1]->textures[0].get(), 2, 2), texturetest::rgba(12, 100, 200, 255));
}

// Once the main context is another one, of its own share group (given to
// the cache, or current at the request after the old one is gone), textures
// loaded in the background must be made and draw there.
TEST_F(TextureCache, BackgroundLoadsFollowANewMainContext) {
    CCTextureCache::purgeSharedTextureCache();
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "new main context given" : "old main context gone");
        auto first = std::make_unique<gl::testing::OffscreenContext>();  // current now
        CCTextureCache::setMainContext(first->context());
        std::vector<core::Ref<Receiver>> receivers;
        requestEach(CCTextureCache::sharedTextureCache(), 0, 2, receivers);
        runUntilEachCalled(receivers);
        CCTextureCache::waitForLoaderThreads();
        receivers.clear();
        CCTextureCache::purgeSharedTextureCache();
        if (!given) first.reset();
        gl::testing::OffscreenContext second;  // current now
        texturetest::setUpTexelDrawing(second);
        if (given) CCTextureCache::setMainContext(second.context());
        requestEach(CCTextureCache::sharedTextureCache(), 2, 4, receivers);
        runUntilEachCalled(receivers);
        ASSERT_TRUE(receivers[0]->textures[0]);
        CCTexture2D* t = receivers[0]->textures[0].get();
        EXPECT_EQ(t->context(), second.context());
        texturetest::drawContentAtOrigin(t);
        EXPECT_EQ(texturetest::drawnTexel(second, t, 2, 2), texturetest::rgba(24, 100, 200, 255));
        CCTextureCache::waitForLoaderThreads();
        receivers.clear();
        CCTextureCache::purgeSharedTextureCache();  // its textures go while their context exists
    }
    gl::Context::setCurrentContext(gl_.context());
    CCTextureCache::setMainContext(gl_.context());
    cache = CCTextureCache::sharedTextureCache();
}

// A load whose main context has gone before its upload (its stage ended)
// calls back with null, without a log line: no one is left to draw it, and
// the next stage's context is not its share group.
TEST_F(TextureCache, ALoadWhoseMainContextHasGoneCallsBackWithNull) {
    CCTextureCache::purgeSharedTextureCache();
    auto stage = std::make_unique<gl::testing::OffscreenContext>();  // current now
    CCTextureCache::setMainContext(stage->context());
    core::Ref<Receiver> r = Receiver::make();
    CCTextureCache::sharedTextureCache()->addImageAsync("img0.png", r.get(), CORE_SELECTOR(Receiver, loaded));
    CCTextureCache::waitForLoaderThreads();
    stage.reset();
    gl::Context::setCurrentContext(gl_.context());  // the stage's context goes with it
    CCTextureCache::setMainContext(gl_.context());
    runUntilCalls(r.get(), 1);
    ASSERT_EQ(r->textures.size(), 1u);
    EXPECT_FALSE(r->textures[0]);
    EXPECT_FALSE(CCTextureCache::sharedTextureCache()->textureForKey("img0.png"));
    cache = CCTextureCache::sharedTextureCache();
}

}  // namespace

// The process exits while background loads are in flight (the child returns
// from its test with loads running), or right after they finished, while the
// loader threads wait idle for more: no fault, no sanitizer report and no
// hang while the process ends, exit status 0.
class TextureCacheExit : public texturetest::GLTest {};

TEST_F(TextureCacheExit, ExitingWithLoadsInFlightOrIdleLoadersIsClean) {
    constexpr const char* kDirVariable = "VT_TEXTURE_CACHE_EXIT_DIR";
    constexpr const char* kIdleVariable = "VT_TEXTURE_CACHE_EXIT_IDLE";
    if (const char* images = std::getenv(kDirVariable)) {
        core::RunLoop::initMain();
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(images).get());
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kImages; ++i) {
                core::Ref<Receiver> r = Receiver::make();
                CCTextureCache::sharedTextureCache()->addImageAsync(core::format("img%d.png", i), r.get(),
                                                                    CORE_SELECTOR(Receiver, loaded));
            }
        if (std::getenv(kIdleVariable)) CCTextureCache::waitForLoaderThreads();
        return;  // exit with the loads running, or the loaders idle
    }
    core::testing::TempDir dir;
    writeImages(dir, 32);  // large enough to be still loading at the exit
    for (const bool idle : {false, true}) {
        std::vector<std::string> env = {std::string(kDirVariable) + "=" + dir.path()};
        if (idle) env.push_back(std::string(kIdleVariable) + "=1");
        EXPECT_EQ(core::testing::runTestInChild(
                      "TextureCacheExit.ExitingWithLoadsInFlightOrIdleLoadersIsClean", env),
                  0)
            << (idle ? "idle loaders" : "loads in flight");
    }
}
