// The audio manager on the null output: modes and the session calls they
// make, when background music may play, loading channels, resign and
// become-active handling, interruptions, asynchronous creation, the
// completion listener and the singleton.
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/ExpectThrow.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

// Exercises the audio manager directly and checks it against the shared audio session, whose
// history records activations and category changes. The tests set the session's state, such as
// other audio or the route, and then ask the manager to choose a mode, load a channel or react to
// an event. Order matters: other audio is taken into account when a mode is set, and configure
// must come before the manager is created. Small helper objects stand in as delegate and
// completion listener, and the manager keeps neither alive.
class CDAudioManagerTest : public SoundTest {
protected:
    // Fetches the singleton anew each time, which creates one if none exists. A test that has
    // ended the manager therefore gets a fresh one here.
    CDAudioManager* manager() { return CDAudioManager::sharedManager(); }
    std::vector<std::string> history() { return audio::Session::shared().history(); }
};

TEST_F(CDAudioManagerTest, EachModeChoosesACategoryAndWhetherMusicMayPlay) {
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    } cases[] = {
        {kCDAudioModeEffectsOnly, false, "ambi", false},
        {kCDAudioModeEffectsAndMusic, true, "solo", true},
        {kCDAudioModeMusicUnlessOtherAudio, false, "solo", true},
        {kCDAudioModeMusicUnlessOtherAudio, true, "ambi", false},
        {kCDAudioModeMediaPlayback, true, "medi", true},
        {kCDAudioModePlayAndRecord, false, "plar", true},
        {9, true, "ambi", false},  // unknown: as the default mode
        {-1, false, "solo", true},
    };
    CDAudioManager* am = manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Must come before setMode, which decides there and then whether music may play.
        audio::Session::shared().setOtherAudioPlaying(c.otherAudio);
        audio::Session::shared().clearHistory();
        am->setMode(c.mode);
        // The number is returned as given, even for the unknown modes 9 and -1, which otherwise
        // act like kCDAudioModeMusicUnlessOtherAudio.
        EXPECT_EQ(am->mode(), c.mode);
        EXPECT_EQ(audio::fourCCString(am->audioSessionCategory()), c.category);
        EXPECT_EQ(am->willPlayBackgroundMusic(), c.music);
        std::string category = std::string("category ") + c.category;
        // Where music may play, the session passes through the media category before settling on
        // the chosen one, giving two rounds of three calls. Without music there is a single round.
        // Media playback therefore shows \"category medi\" twice.
        if (c.music)
            EXPECT_EQ(history(), (std::vector<std::string>{"active 0", "category medi", "active 1",
                                                           "active 0", category, "active 1"}));
        else
            EXPECT_EQ(history(), (std::vector<std::string>{"active 0", category, "active 1"}));
    }
}

TEST_F(CDAudioManagerTest, WithOtherAudioPlayingTheDefaultModeNeverStartsMusic) {
    // Set before the manager is fetched, so that its default mode already finds other audio
    // playing.
    audio::Session::shared().setOtherAudioPlaying(true);
    std::string music = sound("menu.mp3", kMp3, Tone{.seconds = 0.5});
    CDAudioManager* am = manager();
    EXPECT_EQ(am->mode(), kCDAudioModeMusicUnlessOtherAudio);
    am->preloadBackgroundMusic(music);
    // Preloading is skipped outright when music is not allowed, so the channel does not even open
    // the file.
    EXPECT_EQ(am->backgroundMusic()->state(), kCDLongAudioSourceStateUnloaded);
    am->playBackgroundMusic(music, true);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_FALSE(am->backgroundMusic()->audioSourcePlayer());
}

TEST_F(CDAudioManagerTest, ConfigureChoosesTheModeOfTheCreation) {
    audio::Session::shared().setOtherAudioPlaying(true);
    // Has to precede the first use of the manager, since it chooses the mode that creation
    // applies. With other audio playing, the default mode would have refused music.
    CDAudioManager::configure(kCDAudioModeEffectsAndMusic);
    EXPECT_EQ(manager()->mode(), kCDAudioModeEffectsAndMusic);
    EXPECT_TRUE(manager()->willPlayBackgroundMusic());
    EXPECT_TRUE(manager()->soundEngine()->functioning());
    EXPECT_EQ(manager()->audioSourceForChannel(0), manager()->backgroundMusic());
    EXPECT_TRUE(manager()->audioSourceForChannel(1));
    // Channels 0 and 1 exist; an index on either side of them gives null.
    EXPECT_FALSE(manager()->audioSourceForChannel(2));
    EXPECT_FALSE(manager()->audioSourceForChannel(-1));
}

TEST_F(CDAudioManagerTest, MusicLoopsAsAskedAndMutingPlaysNothing) {
    std::string music = sound("menu.ogg", kOgg, Tone{.seconds = 1});
    CDAudioManager* am = manager();
    am->playBackgroundMusic(music, true);
    // -1 repeats without end and 0 plays once through. The channel and its player must agree.
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_EQ(am->backgroundMusic()->audioSourcePlayer()->numberOfLoops(), -1);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    am->playBackgroundMusic(music, false);
    EXPECT_EQ(am->backgroundMusic()->audioSourcePlayer()->numberOfLoops(), 0);
    am->stopBackgroundMusic();
    am->setMute(true);
    am->playBackgroundMusic(music, true);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // The call asked for looping, which would have set -1. The 0 left from the earlier play shows
    // that a muted manager returns before changing the channel.
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), 0) << "nothing was done";
}

// Records the file changes of a channel it is the delegate of.
class FileWatcher : public core::Object, public CDLongAudioSourceDelegate {
public:
    static Ref<FileWatcher> make() { return Ref<FileWatcher>(new FileWatcher); }
    // Stores the path the channel reports during the call, so the channel must already have its
    // new path when it notifies.
    void cdAudioSourceFileDidChange(CDLongAudioSource* source) override {
        files.push_back(source->audioSourceFilePath());
    }
    std::vector<std::string> files;
};

TEST_F(CDAudioManagerTest, LoadingTheSamePathAgainKeepsThePlayerAndRewinds) {
    std::string music = sound("theme.wav", kWav16, Tone{.seconds = 3});
    std::string other = sound("other.wav", kWav16, Tone{.seconds = 1});
    CDAudioManager* am = manager();
    Ref<FileWatcher> watcher = FileWatcher::make();
    am->audioSourceForChannel(1)->setDelegate(watcher.get());
    CDLongAudioSource* channel = am->audioSourceLoad(music, 1);
    ASSERT_EQ(channel, am->audioSourceForChannel(1));
    Ref<audio::LongAudioPlayer> player(channel->audioSourcePlayer());  // held: its address stays unique
    ASSERT_TRUE(player);
    channel->play();
    // Gets well past the start, so that the position below 0.05 afterwards can only come from a
    // rewind.
    ASSERT_TRUE(runUntil([&] { return player->currentTime() > 0.3; }));
    // The same path again: the player is kept, stopped and rewound, and the delegate hears
    // nothing.
    channel->load(music);
    EXPECT_EQ(channel->audioSourcePlayer(), player);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_LT(player->currentTime(), 0.05);
    channel->load(other);
    EXPECT_NE(channel->audioSourcePlayer(), player);
    EXPECT_EQ(channel->audioSourceFilePath(), other);
    EXPECT_EQ(watcher->files, (std::vector<std::string>{music, other})) << "not told of the reload";
    watcher = nullptr;  // a delegate that went away is not called
    // This is a real change of file, so a channel still holding the old delegate pointer would
    // call it here.
    channel->load(music);
    // There is no channel 5, so nothing is loaded and null comes back.
    EXPECT_EQ(am->audioSourceLoad(music, 5), nullptr);
}

TEST_F(CDAudioManagerTest, AChannelWhoseFileCannotBeOpenedIsLoadedButSilent) {
    // The file exists but holds no sound, so it is found and then fails to open as music.
    writeBytes(bundleFile("broken.mp3"), "not music");
    CDLongAudioSource* channel = manager()->backgroundMusic();
    core::LogCapture log{"broken.mp3"};
    channel->load("broken.mp3");
    EXPECT_EQ(log.lines().size(), 1u);
    // The state says loaded although there is no player, so code must test the player and not rely
    // on the state.
    EXPECT_EQ(channel->state(), kCDLongAudioSourceStateLoaded);
    EXPECT_FALSE(channel->audioSourcePlayer());
    // From here to stop, the calls run on a channel without a player, and each has to cope with
    // that.
    channel->setVolume(0.3f);
    channel->setNumberOfLoops(2);
    channel->play();
    channel->pause();
    channel->resume();
    channel->rewind();
    channel->stop();
    EXPECT_FALSE(channel->isPlaying());
}

TEST_F(CDAudioManagerTest, MuteAndVolumeOfAChannel) {
    CDLongAudioSource* channel = manager()->backgroundMusic();
    // Volume and mute are set before any player exists, so the channel must remember them and
    // apply them on loading.
    channel->setVolume(0.5f);
    channel->setMute(true);
    channel->load(sound("m.wav", kWav16, Tone{.seconds = 1}));
    EXPECT_EQ(channel->audioSourcePlayer()->volume(), 0.0f) << "loaded while muted";
    channel->setVolume(0.8f);
    EXPECT_EQ(channel->audioSourcePlayer()->volume(), 0.0f);
    channel->setMute(false);
    // The 0.8 asked for while muted was kept, and replaces the earlier 0.5 once the mute is
    // lifted.
    EXPECT_EQ(channel->audioSourcePlayer()->volume(), 0.8f);
    channel->play();
    channel->setEnabled(false);  // pauses and rewinds
    EXPECT_FALSE(channel->isPlaying());
    channel->play();
    EXPECT_FALSE(channel->isPlaying()) << "a disabled channel does not play";
}

TEST_F(CDAudioManagerTest, MuteAndEnableReachTheEngineAndEveryChannel) {
    CDAudioManager* am = manager();
    am->setMute(true);
    EXPECT_TRUE(am->soundEngine()->mute());
    EXPECT_TRUE(am->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(am->audioSourceForChannel(1)->mute());
    // Mute and enable are separate switches: the manager is now both muted and disabled, and each
    // is undone by its own call.
    am->setEnabled(false);
    EXPECT_FALSE(am->soundEngine()->enabled());
    EXPECT_FALSE(am->audioSourceForChannel(1)->enabled());
    am->setMute(false);
    am->setEnabled(true);
    EXPECT_FALSE(am->audioSourceForChannel(1)->mute());
    EXPECT_TRUE(am->audioSourceForChannel(1)->enabled());
}

TEST_F(CDAudioManagerTest, ResignAndBecomeActiveFollowTheBehaviour) {
    struct Case {
        int behaviour;
        bool playingStopped, playingRestarted;
    } cases[] = {
        {kCDResignDoNothing, false, false},
        {kCDResignStopAndRestart, true, true},
        {kCDResignStop, true, false},
    };
    CDAudioManager* am = manager();
    am->setMode(kCDAudioModeMusicUnlessOtherAudio);
    CDLongAudioSource* playing = am->audioSourceLoad(sound("a.wav", kWav16, Tone{.seconds = 5}), 0);
    CDLongAudioSource* paused = am->audioSourceLoad(sound("b.wav", kWav16, Tone{.seconds = 5}), 1);
    // The cases share two channels, one playing and one paused, and start both again on each
    // round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        playing->play();
        paused->play();
        paused->pause();
        // False leaves the notifications out of it; the handlers are called directly below.
        am->setResignBehavior(c.behaviour, false);
        audio::Session::shared().clearHistory();
        am->applicationWillResignActive(nullptr);
        EXPECT_EQ(history(), (std::vector<std::string>{"active 0", "category ambi", "active 1"}));
        EXPECT_EQ(playing->isPlaying(), !c.playingStopped);
        // Marked only when the manager means to restart the channel itself. The one the user
        // paused stays unmarked, which is why it is not started on return.
        EXPECT_EQ(playing->systemPaused(), c.behaviour == kCDResignStopAndRestart);
        EXPECT_FALSE(paused->systemPaused());
        am->applicationDidBecomeActive(nullptr);
        // Becoming active sets the mode again. With no other audio, this mode takes the category
        // from ambient back to \"solo\".
        EXPECT_EQ(audio::fourCCString(audio::Session::shared().category()), "solo");
        EXPECT_EQ(playing->isPlaying(), !c.playingStopped || c.playingRestarted);
        EXPECT_FALSE(paused->isPlaying()) << "paused at resign: not restarted";
        EXPECT_FALSE(playing->systemPaused());
    }
    // Without a resign first, becoming active does nothing.
    audio::Session::shared().clearHistory();
    // The loop's last become-active used up the resign, so this call finds none pending and leaves
    // the session alone.
    am->applicationDidBecomeActive(nullptr);
    EXPECT_TRUE(history().empty());
    // Music not allowed after the resign: nothing restarts.
    am->setResignBehavior(kCDResignStopAndRestart, true);
    EXPECT_TRUE(am->isObservingAppEvents());
    playing->play();
    am->applicationWillResignActive(nullptr);
    // Changes the answer between the two events, so the mode set again on return refuses music.
    // The channel stays stopped but keeps its mark.
    audio::Session::shared().setOtherAudioPlaying(true);
    am->applicationDidBecomeActive(nullptr);
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_TRUE(playing->systemPaused());
    am->applicationWillTerminate(nullptr);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, InterruptionsSuspendAndRestoreTheEnginesContext) {
    CDAudioManager* am = manager();
    // Kept for comparison: the end of the interruption must bring back this same context, not a
    // new one.
    ALCcontext* context = am->soundEngine()->openALContext();
    audio::Session::shared().clearHistory();
    audio::Session::shared().interrupt(audio::kSessionBeginInterruption);
    // With no current context, the engine's OpenAL calls reach no output during the interruption.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(audio::Session::shared().isActive());
    audio::Session::shared().interrupt(audio::kSessionEndInterruption);
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_EQ(history(), (std::vector<std::string>{"active 0", "category solo", "active 1"}));
}

TEST_F(CDAudioManagerTest, MusicInterruptedWhilePlayingResumesWhenItEnds) {
    CDAudioManager* am = manager();
    // Looping, so the music cannot reach its end by itself and be mistaken for interrupted.
    am->playBackgroundMusic(sound("m.ogg", kOgg, Tone{.seconds = 3}), true);
    audio::Session::shared().interrupt(audio::kSessionBeginInterruption);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    audio::Session::shared().interrupt(audio::kSessionEndInterruption);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, CreatesItselfInTheBackgroundOnce) {
    VT_RUN_ALONE();  // the manager not yet made in this process
    int completions = 0;
    bool onMain = false;
    ASSERT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateNotCreated)
        << "the manager was made earlier in this process";
    CDAudioManager::initAsynchronously(kCDAudioModeMediaPlayback, [&] {
        ++completions;
        onMain = core::RunLoop::isMainThread();
    });
    // The state has already moved on when the call returns, although creation may still be
    // running. That is what lets the next call see it and be ignored.
    EXPECT_NE(CDAudioManager::sharedManagerState(), kCDManagerStateNotCreated);
    CDAudioManager::initAsynchronously(kCDAudioModeEffectsOnly, [&] { ++completions; });  // ignored
    // Runs the main loop while waiting, since the completion is delivered on the main thread.
    ASSERT_TRUE(runUntil([&] { return completions > 0; }));
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateCreated);
    EXPECT_TRUE(onMain);
    // The first request's mode holds; the second one asked for effects only.
    EXPECT_EQ(manager()->mode(), kCDAudioModeMediaPlayback);
    EXPECT_TRUE(manager()->soundEngine()->functioning());
    CDAudioManager::initAsynchronously(kCDAudioModeEffectsOnly, [&] { ++completions; });  // ignored too
    // Gives a completion from either ignored call time to arrive before the count is checked.
    runFor(0.1);
    EXPECT_EQ(completions, 1);
}

// Deriving from the manager gives the test a way to call alloc().
struct ManagerProbe : CDAudioManager {
    static void allocateAnother() { alloc(); }
};

TEST_F(CDAudioManagerTest, ASecondInstanceIsRefusedWhileOneExists) {
    CDAudioManager* am = manager();
    core::testing::expectAssertion([&] { ManagerProbe::allocateAnother(); },
                                   "Attempted to allocate a second instance of a singleton.");
    // The refused allocation must leave the existing instance in place.
    EXPECT_EQ(manager(), am);
    CDAudioManager::end();
    // Ending the manager does not take the state back to not created, so this state does not prove
    // that an instance exists. The next line makes a new one.
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateCreated);
    EXPECT_TRUE(manager());
}

// Counts the completion selector.
class Listener : public core::Object {
public:
    static Ref<Listener> make() { return Ref<Listener>(new Listener); }
    // Notes the thread as well as the call, because the player may finish elsewhere while the
    // listener must be told on the main thread.
    void musicDone() {
        ++calls;
        onMain = core::RunLoop::isMainThread();
    }
    int calls = 0;
    bool onMain = false;
};

TEST_F(CDAudioManagerTest, TheCompletionListenerHearsTheMusicEnd) {
    Ref<Listener> listener = Listener::make();
    CDAudioManager* am = manager();
    // The manager is given the object and the method separately, and calls the method when the
    // background music ends.
    am->setBackgroundMusicCompletionListener(listener.get(), CORE_SELECTOR(Listener, musicDone));
    // Not looping, because endless music would never reach the completion.
    am->playBackgroundMusic(sound("short.wav", kWav16, Tone{.seconds = 0.4}), false);
    ASSERT_TRUE(runUntil([&] { return listener->calls > 0; }));
    EXPECT_TRUE(listener->onMain);
    // By the time the listener is told, the manager already reports the music as stopped.
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // The listener is not retained: once gone, the end reaches nobody.
    EXPECT_EQ(listener->retainCount(), 1u);
    // Drops the only reference, so the listener is destroyed while still registered with the
    // manager.
    listener = nullptr;
    // The bare name resolves to the file written above, and the music now ends with no listener
    // left to call.
    am->playBackgroundMusic("short.wav", false);
    ASSERT_TRUE(runUntil([&] { return !am->isBackgroundMusicPlaying(); }));
}

TEST_F(CDAudioManagerTest, TheDeviceCountsAsMutedWithoutARoute) {
    struct Case {
        std::optional<std::string> route;
        bool muted;
    } cases[] = {{"Speaker", false}, {"Headphone", false}, {"", true}, {std::nullopt, true}};
    // The route is changed under the same manager, so isDeviceMuted has to ask the session each
    // time. An empty route and a missing one both count as muted.
    for (const Case& c : cases) {
        audio::Session::shared().setAudioRoute(c.route);
        EXPECT_EQ(manager()->isDeviceMuted(), c.muted) << c.route.value_or("(none)");
    }
    EXPECT_FALSE(manager()->isOtherAudioPlaying());
}

}  // namespace
