// The game's side of achievements on the record: fetching by id, progress
// reported to the class-wide delegate, deferred progress sent by the
// deferred submission, and a cleared delegate hearing nothing more.
#include "online/services/achievements/OFAchievementProgress.h"
#include "online/services/testing/ServicesNet.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using servicestesting::ServicesNet;
using testserver::post;

class RecordingDelegate : public OFAchievementDelegate {
public:
    void didUpdateProgressionComplete(OFAchievement& a) override { calls.push_back("updated " + id(a)); }
    void didFailUpdateProgressionComplete(OFAchievement& a) override { calls.push_back("failed " + id(a)); }
    void didSubmitDeferredAchievements() override { calls.push_back("submitted"); }
    void didFailSubmittingDeferredAchievements() override { calls.push_back("submit failed"); }
    static std::string id(const OFAchievement& a) { return a.resourceId().value_or("?"); }
    std::vector<std::string> calls;
};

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
        OFOfflineService::setSharedInstance(store.get());
        OFAchievementProgress::setDelegate(&delegate);
    }
    void TearDown() override {
        OFAchievementProgress::setDelegate(nullptr);
        OFOfflineService::setSharedInstance(nullptr);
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
    auto unknown = OFAchievementProgress::achievement("404");
    EXPECT_EQ(unknown->resourceId(), "404");
    EXPECT_TRUE(unknown->title.empty());
    EXPECT_EQ(OFAchievementProgress::achievements().size(), 2u);

    ASSERT_TRUE(OFAchievementProgress::unlock(*far));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(OFAchievementProgress::unlock(*far));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"updated 17", "failed 17"}));
    EXPECT_TRUE(OFAchievementProgress::achievement("17")->isUnlocked());
}

TEST_F(AchievementRecord, DeferredProgressIsSentByTheDeferredSubmission) {
    ASSERT_TRUE(bootstrapAndLogIn());
    OFAchievementProgress::unlockAndDefer(*OFAchievementProgress::achievement("18"));
    EXPECT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(state.userId), "18"), 0);
    ASSERT_TRUE(OFAchievementProgress::submitDeferredAchievements());
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(state.userId), "18"), 1);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"submitted"});
    EXPECT_FALSE(OFAchievementProgress::submitDeferredAchievements());  // nothing left
}

TEST_F(AchievementRecord, ClearingTheDelegateCancelsAndSilencesTheRunningUnlock) {
    ASSERT_TRUE(bootstrapAndLogIn());
    testserver::Gate held = srv().on(post("users/@me/unlocked_achievements.xml")).times(1).hang();
    ASSERT_TRUE(OFAchievementProgress::unlock(*OFAchievementProgress::achievement("17")));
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

}  // namespace
