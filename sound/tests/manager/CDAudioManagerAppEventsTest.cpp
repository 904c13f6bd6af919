// The audio manager following the application's lifecycle notifications, as
// ui::Application posts them: what auto-handling observes, each resign
// behaviour through resign and become-active, terminate, registering once,
// and a released manager that no post reaches.
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Application.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using ui::LifecycleEvent;
using namespace soundtest;

namespace {

// Posts lifecycle events through the application object and watches the audio manager's response
// in two places: the session's recorded calls and the playing state of two loaded channels. SetUp
// picks a mode that allows music whatever else is playing, loads both channels and then clears the
// history, so a test sees just the calls its own events cause. setResignBehavior has two parts, a
// behaviour number and a flag that registers the manager for notifications. A post reaches the
// manager only after that flag was once passed as true.
class CDAudioManagerAppEventsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        am = CDAudioManager::sharedManager();
        am->setMode(kCDAudioModeEffectsAndMusic);
        music = am->audioSourceLoad(sound("music.wav", kWav16, Tone{.seconds = 5}), 0);
        second = am->audioSourceLoad(sound("second.wav", kWav16, Tone{.seconds = 5}), 1);
        // Comes last, because setting the mode above makes session calls that would otherwise
        // appear in the tests' histories.
        audio::Session::shared().clearHistory();
    }
    static void post(LifecycleEvent event) { ui::Application::sharedApplication().post(event); }
    static std::vector<std::string> history() { return audio::Session::shared().history(); }

    // Plain pointers that the fixture does not own; they are good only until the manager is ended.
    CDAudioManager* am = nullptr;
    CDLongAudioSource* music = nullptr;   // channel 0
    CDLongAudioSource* second = nullptr;  // channel 1
};

// Resigning switches the session to the ambient category, with a deactivation before the change
// and an activation after it.
const std::vector<std::string> kResignCalls = {"active 0", "category ambi", "active 1"};
// Becoming active sets the mode (1, music allowed) again.
const std::vector<std::string> kBecomeActiveCalls = {"active 0", "category medi", "active 1",
                                                     "active 0", "category solo", "active 1"};

TEST_F(CDAudioManagerAppEventsTest, WithoutAutoHandlingNoNotificationReachesTheManager) {
    // The behaviour is stored, but false leaves the manager unregistered, so the posts below cause
    // no session call and the music plays on.
    am->setResignBehavior(kCDResignStop, false);
    EXPECT_FALSE(am->isObservingAppEvents());
    music->play();
    for (LifecycleEvent e :
         {LifecycleEvent::WillResignActive, LifecycleEvent::DidBecomeActive, LifecycleEvent::WillTerminate})
        post(e);
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(CDAudioManagerAppEventsTest, ResignAndBecomeActiveFollowTheBehaviour) {
    struct Case {
        int behaviour;
        bool stoppedAtResign, restarted;
    } cases[] = {
        {kCDResignDoNothing, false, false},
        {kCDResignStopAndRestart, true, true},
        {kCDResignStop, true, false},
    };
    // One manager serves all the cases in turn, so each must leave the music stopped and no resign
    // pending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        am->setResignBehavior(c.behaviour, true);
        ASSERT_TRUE(am->isObservingAppEvents());
        music->play();
        // Holding a reference keeps the player valid for the position checks, whatever the channel
        // does with it.
        Ref<audio::LongAudioPlayer> player(music->audioSourcePlayer());
        // Playback has to get clearly past the start; otherwise resuming and starting over would
        // look the same in the position check below.
        ASSERT_TRUE(runUntil([&] { return player->currentTime() > 0.2; }));
        second->play();
        second->pause();  // paused at resign: never restarted
        audio::Session::shared().clearHistory();

        post(LifecycleEvent::WillResignActive);
        EXPECT_EQ(history(), kResignCalls);
        EXPECT_EQ(music->isPlaying(), !c.stoppedAtResign);
        // The mark is set only by the behaviour that restarts. It is how the manager later knows
        // which channels it stopped itself.
        EXPECT_EQ(music->systemPaused(), c.behaviour == kCDResignStopAndRestart);
        EXPECT_FALSE(second->systemPaused());
        // Read after the resign, so it is the position that a restart has to continue from.
        double position = player->currentTime();

        audio::Session::shared().clearHistory();
        post(LifecycleEvent::DidBecomeActive);
        EXPECT_EQ(history(), kBecomeActiveCalls);
        EXPECT_EQ(music->isPlaying(), !c.stoppedAtResign || c.restarted);
        EXPECT_FALSE(music->systemPaused());
        EXPECT_FALSE(second->isPlaying());
        if (c.restarted) {
            EXPECT_GE(player->currentTime(), position) << "restarted from the start, not resumed";
        }

        // A second become-active, with no resign before it, does nothing.
        audio::Session::shared().clearHistory();
        post(LifecycleEvent::DidBecomeActive);
        EXPECT_TRUE(history().empty());
        // Ends playback for the cases where the music is still running, before the next behaviour
        // is tried.
        music->stop();
    }
}

TEST_F(CDAudioManagerAppEventsTest, MusicStaysStoppedWhenTheModeNoLongerAllowsIt) {
    // The one mode whose answer depends on other audio, which lets the test change it between
    // resign and return.
    am->setMode(kCDAudioModeMusicUnlessOtherAudio);
    am->setResignBehavior(kCDResignStopAndRestart, true);
    music->play();
    post(LifecycleEvent::WillResignActive);
    audio::Session::shared().setOtherAudioPlaying(true);  // another player took over meanwhile
    // Setting the mode again on return asks anew whether music is allowed. The answer is now no,
    // so the restart is skipped and the mark stays.
    post(LifecycleEvent::DidBecomeActive);
    EXPECT_FALSE(am->willPlayBackgroundMusic());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->systemPaused()) << "still marked for a later restart";
}

TEST_F(CDAudioManagerAppEventsTest, TerminateStopsTheBackgroundMusicOnly) {
    am->setResignBehavior(kCDResignDoNothing, true);
    music->play();
    second->play();
    post(LifecycleEvent::WillTerminate);
    // Background music is channel 0. Channel 1 plays on, and the session is not called.
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(history().empty());
    // The other lifecycle events are not the manager's business.
    for (LifecycleEvent e : {LifecycleEvent::DidEnterBackground, LifecycleEvent::WillEnterForeground,
                             LifecycleEvent::DidReceiveMemoryWarning, LifecycleEvent::SignificantTimeChange})
        post(e);
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(second->isPlaying());
}

TEST_F(CDAudioManagerAppEventsTest, ObservesOnceAndKeepsObservingWhenAutoHandlingIsTurnedOff) {
    // Other parts of the process may observe too, so the test compares with a starting count
    // instead of a fixed number.
    size_t before = core::NotificationCenter::defaultCenter().observerCount();
    am->setResignBehavior(kCDResignStop, true);
    am->setResignBehavior(kCDResignStop, true);
    // One registration for each of resign, become-active and terminate; the second call must add
    // none.
    EXPECT_EQ(core::NotificationCenter::defaultCenter().observerCount(), before + 3);
    post(LifecycleEvent::WillResignActive);
    // A double registration would put the three session calls in the history twice.
    EXPECT_EQ(history(), kResignCalls) << "handled once per post";

    // Only the behaviour changes; the notifications still arrive.
    am->setResignBehavior(kCDResignDoNothing, false);
    EXPECT_TRUE(am->isObservingAppEvents());
    EXPECT_EQ(am->resignBehavior(), kCDResignDoNothing);
    // Completes the resign above, so that the next one starts from an active manager.
    post(LifecycleEvent::DidBecomeActive);
    music->play();
    post(LifecycleEvent::WillResignActive);
    EXPECT_TRUE(music->isPlaying()) << "behaviour 0 leaves the music alone";
}

TEST_F(CDAudioManagerAppEventsTest, AReleasedManagerStopsObserving) {
    size_t before = core::NotificationCenter::defaultCenter().observerCount();
    am->setResignBehavior(kCDResignStopAndRestart, true);
    // The pointer in am must not be used after this; the checks below go through the centre and
    // the session.
    CDAudioManager::end();
    EXPECT_EQ(core::NotificationCenter::defaultCenter().observerCount(), before);
    audio::Session::shared().clearHistory();
    for (LifecycleEvent e :
         {LifecycleEvent::WillResignActive, LifecycleEvent::DidBecomeActive, LifecycleEvent::WillTerminate})
        post(e);
    EXPECT_TRUE(history().empty());

    // A new manager (perhaps at the old one's address) is not reached by the
    // old registrations, and observes again only when asked.
    CDAudioManager* again = CDAudioManager::sharedManager();
    CDLongAudioSource* channel = again->audioSourceLoad(sound("again.wav", kWav16, Tone{.seconds = 5}), 0);
    channel->play();
    audio::Session::shared().clearHistory();
    // Terminate would stop the music on channel 0 and resign would add session calls, so both
    // checks below would notice a leftover registration.
    post(LifecycleEvent::WillTerminate);
    post(LifecycleEvent::WillResignActive);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_TRUE(history().empty());
    // The same event that was ignored a moment ago now stops the channel, because the new manager
    // has registered.
    again->setResignBehavior(kCDResignStop, true);
    post(LifecycleEvent::WillResignActive);
    EXPECT_FALSE(channel->isPlaying());
}

}  // namespace
