// The game's side of achievements on the record: fetching by id, progress
// reported to the class-wide delegate, deferred progress sent by the
// deferred submission, a record's icon, and a cleared delegate hearing
// nothing more.
#include "online/client/front/OFImageCache.h"
#include "online/services/achievements/OFAchievementProgress.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/gfx/PngWriter.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using servicestesting::ServicesNet;
using testserver::post;

// Turns each callback into one line of calls, in arrival order, so a test can compare the whole
// sequence and also notice a callback that should not have come.
class RecordingDelegate : public OFAchievementDelegate {
public:
    void didUpdateProgressionComplete(OFAchievement& a) override { calls.push_back("updated " + id(a)); }
    void didFailUpdateProgressionComplete(OFAchievement& a) override { calls.push_back("failed " + id(a)); }
    void didSubmitDeferredAchievements() override { calls.push_back("submitted"); }
    void didFailSubmittingDeferredAchievements() override { calls.push_back("submit failed"); }
    void didGetIcon(ui::Image& icon, OFAchievement& a) override {
        calls.push_back("icon " + id(a) + " " + std::to_string(int(icon.size().width)) + "x" +
                        std::to_string(int(icon.size().height)));
    }
    void didFailGetIcon(OFAchievement& a) override { calls.push_back("no icon " + id(a)); }
    static std::string id(const OFAchievement& a) { return a.resourceId().value_or("?"); }
    std::vector<std::string> calls;
};

// Runs the class operations of OFAchievementProgress against the fixture's store, with
// achievements 17 and 18 defined on the server. The definitions reach the store only through the
// bootstrap, so each test starts with bootstrapAndLogIn.
class AchievementRecord : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        for (const char* id : {"17", "18"}) {
            testserver::AchievementDefinition definition;
            definition.id = id;
            definition.title = std::string("Title ") + id;
            srv().model().achievementBoard().addAchievement(definition);
        }
        // The class operations take no store argument, so the store is registered before a test
        // calls them.
        store->setRegistered(true);
        OFAchievementProgress::setDelegate(&delegate);
    }
    void TearDown() override {
        // The delegate is class-wide but the object belongs to this fixture: left set, the pointer
        // would outlive the test. It is cleared first, before the store and the network are taken
        // down.
        OFAchievementProgress::setDelegate(nullptr);
        store->setRegistered(false);
        ServicesNet::TearDown();
    }
    bool settled() {
        return waitUntil([&] { return m_provider->pendingRequests().empty(); });
    }
    RecordingDelegate delegate;
};

TEST_F(AchievementRecord, ProgressReachesTheDelegateAndARepeatFails) {
    ASSERT_TRUE(bootstrapAndLogIn());
    auto far = OFAchievementProgress::achievement("17");
    EXPECT_EQ(far->title, "Title 17");
    // An id without a definition still gives a record, carrying the id and an empty title, not
    // null.
    auto unknown = OFAchievementProgress::achievement("404");
    EXPECT_EQ(unknown->resourceId(), "404");
    EXPECT_TRUE(unknown->title.empty());
    EXPECT_EQ(OFAchievementProgress::achievements().size(), 2u);

    ASSERT_TRUE(OFAchievementProgress::unlock(*far));
    ASSERT_TRUE(settled());
    // The refused repeat reports its failure inside the call: the next line finds "failed 17"
    // without any wait in between.
    EXPECT_FALSE(OFAchievementProgress::unlock(*far));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"updated 17", "failed 17"}));
    EXPECT_TRUE(OFAchievementProgress::achievement("17")->isUnlocked());
}

TEST_F(AchievementRecord, DeferredProgressIsSentByTheDeferredSubmission) {
    ASSERT_TRUE(bootstrapAndLogIn());
    OFAchievementProgress::unlockAndDefer(*OFAchievementProgress::achievement("18"));
    // Waiting for the provider to run dry first gives the zero count below its meaning: an upload
    // started by the deferral would have arrived by then.
    EXPECT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(state.userId), "18"), 0);
    ASSERT_TRUE(OFAchievementProgress::submitDeferredAchievements());
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(state.userId), "18"), 1);
    // A deferred unlock is reported by the submission as a whole; there is no "updated 18" line.
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"submitted"});
    EXPECT_FALSE(OFAchievementProgress::submitDeferredAchievements());  // nothing left
}

TEST_F(AchievementRecord, ClearingTheDelegateCancelsAndSilencesTheRunningUnlock) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // The first upload is held without an answer, so the delegate can be cleared while the request
    // is still running.
    testserver::Gate held = srv().on(post("users/@me/unlocked_achievements.xml")).times(1).hang();
    ASSERT_TRUE(OFAchievementProgress::unlock(*OFAchievementProgress::achievement("17")));
    // The server must have logged the request before the delegate is cleared, or the test might
    // cancel something that was never sent.
    ASSERT_TRUE(
        waitUntil([&] { return srv().log().count(post("users/@me/unlocked_achievements.xml")) == 1; }));
    OFAchievementProgress::setDelegate(nullptr);
    held.release();
    // The unlock's request was cancelled: no reply is left to arrive.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_TRUE(delegate.calls.empty());
    // The unlock itself is kept and goes out with the next upload.
    OFAchievementProgress::setDelegate(&delegate);
    EXPECT_EQ(store->achievements().getPercentComplete("17", state.userId), 100.0);
}

// A record's icon: downloaded once into the shared image cache, then
// answered from it at once; a missing picture is a failure.
TEST_F(AchievementRecord, TheIconReachesTheDelegateOnceDownloadedThenFromTheCache) {
    ASSERT_TRUE(bootstrapAndLogIn());
    OFImageCache::initializeCache();
    // An image of 6 by 4 pixels at 4 bytes each, 96 bytes in all; the delegate later reports the
    // same size as "6x4".
    std::vector<uint8_t> pixels(6 * 4 * 4, 120), png;
    ASSERT_TRUE(gfx::encodePng(pixels.data(), 6, 4, 4, 6 * 4, &png));
    srv().putFile("media", "icons/far.png",
                  testserver::Reply::raw(std::string(png.begin(), png.end()), "image/png"));
    auto far = OFAchievementProgress::achievement("17");
    far->iconUrl = srv().url("media", "icons/far.png");
    EXPECT_TRUE(far->getIcon());
    EXPECT_TRUE(far->isDownloadingIcon());
    ASSERT_TRUE(waitUntil([&] { return delegate.calls.size() == 1; }));
    EXPECT_FALSE(far->isDownloadingIcon());
    // False here means that no download was started, not that the icon is lacking: the delegate
    // has already been called a second time when getIcon returns. That makes two calls, so the
    // wait below for a third is for the missing picture.
    EXPECT_FALSE(far->getIcon()) << "the cached icon is answered at once";
    auto gone = OFAchievementProgress::achievement("18");
    gone->iconUrl = srv().url("media", "icons/gone.png");
    gone->getIcon();
    ASSERT_TRUE(waitUntil([&] { return delegate.calls.size() == 3; }));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"icon 17 6x4", "icon 17 6x4", "no icon 18"}));
    // Two getIcon calls but one request, so the second answer came from the cache.
    EXPECT_EQ(srv().log().count(testserver::get("icons/far.png").host("media")), 1u);
    OFImageCache::shutdownCache();
}

}  // namespace
