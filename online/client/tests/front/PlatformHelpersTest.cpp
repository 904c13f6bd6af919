// The client's small helpers: system version checks, the heartbeat that
// does not keep its target alive, the image cache's purges and its decodes
// off the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "online/client/front/OFImageCache.h"
#include "online/client/front/OFPlatformHelpers.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace {

// The three checks are not alike: 4.0 passes the 3.0 and 3.2 checks, so those mean "at least",
// while the 2.0 check passes for 2.2.1 and fails for every 3.x and later version here.
TEST(PlatformHelpers, SystemVersionChecks) {
    struct Case {
        const char* version;
        bool twoPointOh, threePointOh, threePointTwo;
    };
    // "20.1" catches a comparison by first digit or by text, which would take it for a 2.x system.
    // "3" has no minor part and must read as below 3.2. A string without a leading number fails
    // all three checks.
    const Case cases[] = {
        {"3.1.3", false, true, false}, {"4.0", false, true, true},   {"2.2.1", true, false, false},
        {"3.2", false, true, true},    {"3", false, true, false},    {"20.1", false, true, true},
        {"", false, false, false},     {"x.y", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(OFSystemVersion::is2PointOh(c.version), c.twoPointOh);
        EXPECT_EQ(OFSystemVersion::is3PointOh(c.version), c.threePointOh);
        EXPECT_EQ(OFSystemVersion::is3Point2(c.version), c.threePointTwo);
    }
}

// Counts its calls as the heartbeat's target, and serves the cache tests as an image, since the
// cache takes plain core objects. The constructor is protected, so instances come from make(),
// already owned by a Ref.
class Beats : public core::Object {
public:
    static core::Ref<Beats> make() { return core::Ref<Beats>(new Beats); }
    void beat(core::Object*) { ++count; }
    int count = 0;

protected:
    Beats() = default;
};

TEST(PlatformHelpers, AHeartbeatBeatsOnlyWhileSomethingElseKeepsItsTargetAlive) {
    core::RunLoop::initMain();
    // Time moves only through advance(), so no beat depends on how long the test really takes.
    core::ManualClock clock;
    core::Ref<Beats> target = Beats::make();
    // The count is compared with its own earlier value, so the check holds whatever number of
    // references make() starts with.
    const uint32_t before = target->retainCount();
    core::Ref<core::Timer> timer =
        OFTimerHeartbeat::scheduledTimerWithInterval(1.0, target.get(), CORE_SELECTOR(Beats, beat));
    EXPECT_EQ(target->retainCount(), before) << "the heartbeat does not retain its target";
    // Each advance equals the interval, so each pass of the loop owes exactly one beat: three
    // passes, count 3.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0);
        core::RunLoop::main()->runOnce(false);
    }
    EXPECT_EQ(target->count, 3);
    // The weak reference is taken while the target lives. Once the last strong one is dropped, a
    // failing lock() shows that nobody else holds the target.
    core::Weak<Beats> gone(target);
    target = nullptr;
    EXPECT_FALSE(gone.lock()) << "the timer kept the target alive";
    clock.advance(1.0);
    core::RunLoop::main()->runOnce(false);  // beats into nothing, safely
    // Losing its target does not end the timer, so it has to be invalidated by hand or it would
    // stay on the main loop that later tests share.
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
}

TEST(PlatformHelpers, TheImageCacheKeepsShownImagesAndEmptiesOnAMemoryWarning) {
    OFImageCache::initializeCache();
    OFImageCache& cache = *OFImageCache::sharedInstance();
    core::Ref<Beats> shown = Beats::make();
    cache.store(shown.get(), "shown.png");
    {
        // This reference ends with the block and leaves the cache as the sole holder, which is the
        // state purgeUnreferenced() looks for.
        core::Ref<Beats> dropped = Beats::make();
        cache.store(dropped.get(), "dropped.png");
    }
    core::Ref<Beats> replaced = Beats::make();
    // Storing under a key already in use swaps the image. Putting the first one back leaves a
    // single entry for the key, so the purge goes from two keys to one.
    cache.store(replaced.get(), "shown.png");
    cache.store(shown.get(), "shown.png");
    EXPECT_EQ(cache.fetch("shown.png"), shown.get());
    EXPECT_EQ(cache.fetch("missing.png"), nullptr);
    cache.purgeUnreferenced();
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.fetch("shown.png"), shown.get()) << "still shown by a view";
    // Unlike purgeUnreferenced(), the warning also drops the image that is still held outside the
    // cache.
    core::NotificationCenter::defaultCenter().postNotificationName(
        core::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache.count(), 0u);
    OFImageCache::shutdownCache();
    EXPECT_EQ(OFImageCache::sharedInstance(), nullptr);
    core::NotificationCenter::defaultCenter().postNotificationName(
        core::kApplicationDidReceiveMemoryWarningNotification);  // no cache: nothing happens
}

TEST(PlatformHelpers, TheImageCacheIsBoundedInEntriesAndBytesDroppingTheLeastRecentlyUsed) {
    OFImageCache cache;
    cache.setLimits(3, 100);
    // The vector keeps a reference to all four images throughout, so whatever leaves the cache
    // below leaves because of the limits and not for want of a holder.
    std::vector<core::Ref<Beats>> images;
    for (int i = 0; i < 4; ++i) images.push_back(Beats::make());
    cache.store(images[0].get(), "a", 10);
    cache.store(images[1].get(), "b", 10);
    cache.store(images[2].get(), "c", 10);
    EXPECT_EQ(cache.fetch("a"), images[0].get());  // a is now the most recent
    cache.store(images[3].get(), "d", 10);         // over the entry bound: b goes
    EXPECT_EQ(cache.fetch("b"), nullptr);
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.totalCost(), 30u);
    // The entries are c, a, d from oldest to newest, costing 30. Adding 80 makes 110, and dropping
    // c brings it to 100, which is allowed because the bound itself still fits.
    cache.store(images[1].get(), "big", 80);  // over the byte bound: c (the oldest) goes
    EXPECT_EQ(cache.fetch("c"), nullptr);
    EXPECT_EQ(cache.fetch("d"), images[3].get());
    EXPECT_EQ(cache.totalCost(), 100u);
    // The fetch of d left the order a, big, d. Adding 15 to 100 gives 115; without a it is 105,
    // still too much, and without big it is 25.
    cache.store(images[2].get(), "more", 15);  // a, then big go (d was just fetched)
    EXPECT_EQ(cache.fetch("a"), nullptr);
    EXPECT_EQ(cache.fetch("big"), nullptr);
    EXPECT_EQ(cache.totalCost(), 25u);
    // The oversized image is turned away before anything is evicted for it, so the total stays at
    // 25.
    cache.store(images[2].get(), "huge", 101);  // larger than the bound alone: not kept
    EXPECT_EQ(cache.fetch("huge"), nullptr);
    EXPECT_EQ(cache.totalCost(), 25u);
    // The old cost of d is taken off before the new one is added: 25 - 10 + 5 = 20.
    cache.store(images[0].get(), "d", 5);  // replacing re-counts the cost
    EXPECT_EQ(cache.totalCost(), 20u);
    cache.purge();
    EXPECT_EQ(cache.totalCost(), 0u);
}

// Each decode runs on the cache's worker, never on the main thread, in the
// order asked; its result comes back on the main loop. A cache shut down
// before a result comes back drops it.
TEST(ImageCacheDecoding, DecodesRunOffTheMainThreadAndComeBackOnIt) {
    core::RunLoop::initMain();
    const std::thread::id mainThread = std::this_thread::get_id();
    OFImageCache::initializeCache();
    OFImageCache& cache = *OFImageCache::sharedInstance();
    std::vector<std::string> arrived;
    // Starts as true so that a decode that never ran fails the check. vector<bool> packs its
    // elements into shared words, so it suits just one writing thread at a time; the main thread
    // reads it after all three results are in.
    std::vector<bool> decodedOnMain(3, true);
    for (int i = 0; i < 3; ++i)
        cache.decodeOffMainThread(
            [&decodedOnMain, i, mainThread]() -> core::Ref<core::Object> {
                decodedOnMain[size_t(i)] = std::this_thread::get_id() == mainThread;
                // A decode that yields nothing still reports back, in its turn, with a null
                // result.
                return i == 1 ? nullptr : Beats::make();
            },
            [&arrived, i, mainThread](core::Ref<core::Object> made) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                arrived.push_back(std::to_string(i) + (made ? " picture" : " none"));
            });
    EXPECT_TRUE(arrived.empty()) << "nothing is decoded before the call returns";
    ASSERT_TRUE(core::RunLoop::main()->runUntil([&] { return arrived.size() == 3; }, 10));
    EXPECT_EQ(arrived, (std::vector<std::string>{"0 picture", "1 none", "2 picture"}));
    EXPECT_EQ(decodedOnMain, std::vector<bool>(3, false));

    bool late = false;
    // Atomic because the worker writes it while the main thread polls it; late belongs to the main
    // thread alone.
    std::atomic<bool> ran{false};
    cache.decodeOffMainThread(
        [&ran]() -> core::Ref<core::Object> {
            ran = true;
            return Beats::make();
        },
        [&late](core::Ref<core::Object>) { late = true; });
    // The decode already queued still runs, as the wait for ran shows; what the shutdown stops is
    // its result. The reference named cache must not be used from here on.
    OFImageCache::shutdownCache();
    ASSERT_TRUE(core::RunLoop::main()->runUntil([&] { return ran.load(); }, 10));
    // The condition is never met, so this simply turns the loop for 0.2 s to give a wrongly kept
    // result time to arrive.
    core::RunLoop::main()->runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(late) << "a shut-down cache hands nothing on";
}

}  // namespace
