// The audio-session stand-in: fixed answers, the call history, and
// interruptions delivered to the listeners registered at that moment.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSession.h"

using audio::Session;

namespace {

// The client data pointer carries both the listener's id and the log it shares with the others, so
// calls holds (id, state) pairs in delivery order across listeners.
struct Recorder {
    std::vector<std::pair<int, uint32_t>>* calls;
    int id;
    static void listener(void* data, uint32_t state) {
        auto* r = static_cast<Recorder*>(data);
        r->calls->push_back({r->id, state});
    }
};

TEST(AudioSession, AnswersFixedFactsUntilATestChangesThem) {
    Session& s = Session::shared();
    // Session is one shared object for the process, so a test resets it first rather than inherit
    // another's settings.
    s.reset();
    EXPECT_EQ(s.otherAudioIsPlaying(), 0u);
    EXPECT_EQ(s.audioRoute(), std::optional<std::string>("Speaker"));
    s.setOtherAudioPlaying(true);
    s.setAudioRoute(std::nullopt);
    EXPECT_EQ(s.otherAudioIsPlaying(), 1u);
    EXPECT_FALSE(s.audioRoute());
    s.reset();
    EXPECT_EQ(s.otherAudioIsPlaying(), 0u);
    EXPECT_EQ(audio::fourCCString(audio::kSessionCategoryPlayAndRecord), "plar");
    EXPECT_EQ(audio::kSessionPropertyCategory, 0x61636174u);  // 'acat'
}

TEST(AudioSession, KeepsCategoryAndActivationInCallOrder) {
    Session& s = Session::shared();
    s.reset();
    s.setCategory(audio::kSessionCategoryMediaPlayback);
    s.setActive(true);
    s.setActive(false);
    s.setCategory(audio::kSessionCategoryAmbientSound);
    EXPECT_EQ(s.category(), audio::kSessionCategoryAmbientSound);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(s.history(),
              (std::vector<std::string>{"category medi", "active 1", "active 0", "category ambi"}));
}

TEST(AudioSession, DeliversInterruptionsToCurrentListenersInOrder) {
    Session& s = Session::shared();
    s.reset();
    std::vector<std::pair<int, uint32_t>> calls;
    Recorder a{&calls, 1}, b{&calls, 2}, c{&calls, 3};
    s.initialize(&Recorder::listener, &a);
    s.initialize(&Recorder::listener, &b);
    s.initialize(&Recorder::listener, &c);
    // The repeat keeps a's place at the front: the begin reaches it once, before b and c.
    s.initialize(&Recorder::listener, &a);  // same client data: replaced, not added
    s.interrupt(audio::kSessionBeginInterruption);
    s.removeListener(&b);
    s.interrupt(audio::kSessionEndInterruption);
    // State 1 is the begin and 0 the end; b was removed in between, so id 2 appears for the begin
    // alone.
    EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{1, 1}, {2, 1}, {3, 1}, {1, 0}, {3, 0}}));
}

TEST(AudioSession, AListenerMayRemoveAnotherDuringDelivery) {
    Session& s = Session::shared();
    s.reset();
    // Static storage lets the lambdas use these without capturing; a lambda with captures would
    // not convert to a plain function pointer. The clear() empties what an earlier run in the same
    // process left.
    static std::vector<int> order;
    static int second;
    order.clear();
    s.initialize(
        [](void*, uint32_t) {
            order.push_back(1);
            Session::shared().removeListener(&second);
        },
        nullptr);
    s.initialize([](void*, uint32_t) { order.push_back(2); }, &second);
    // The second listener is still registered when delivery starts, so delivery has to notice a
    // removal made midway.
    s.interrupt(audio::kSessionBeginInterruption);
    EXPECT_EQ(order, std::vector<int>{1});
}

}  // namespace
