// The facade on the null output: effects by file name through the buffer
// manager (loading once, exact path keys, last-freed-first-reused ids,
// retrying failures), bad inputs end to end, background-music forwarding,
// mute and enable, and the singleton's life.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ExpectThrow.h"
#include "sound/CDBufferManager.h"
#include "sound/CDSoundSource.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

// Drives the facade the way a game would and checks the outcome a layer down, in the buffer
// manager, the sound engine, the audio manager and OpenAL. The fixture runs the shared set-up
// first and then keeps a plain pointer to the singleton, while the manager and engine are looked
// up afresh at each use. Buffer ids are compared as exact numbers, so the tests count on an empty
// buffer manager at the start, and the order of loads and unloads decides every id. A buffer
// lookup with false only asks what is loaded; with true it also tries to load.
class SimpleAudioEngineTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        sae_ = SimpleAudioEngine::sharedEngine();
        ASSERT_TRUE(sae_);
    }
    CDBufferManager* buffers() { return sae_->bufferManager(); }
    CDSoundEngine* engine() { return CDAudioManager::sharedManager()->soundEngine(); }
    SimpleAudioEngine* sae_ = nullptr;
};

TEST_F(SimpleAudioEngineTest, TheFirstPlayLoadsAndLaterPlaysReuseTheBuffer) {
    std::string name = sound("spark.wav", kWav16, Tone{.seconds = 0.1});
    ALuint first = sae_->playEffect(name);
    ASSERT_NE(first, kCDNoPlay);
    ASSERT_NE(first, kCDNoSource);
    EXPECT_EQ(buffers()->bufferForFile(name, false), 0);
    std::filesystem::remove(bundleFile(name));  // a reload would now fail
    // Pitch, pan and gain all differ from the plain call above, so the values read back below can
    // only come from these arguments.
    ALuint second = sae_->playEffect(name, 1.2f, -0.5f, 0.7f);
    EXPECT_NE(second, kCDNoPlay);
    EXPECT_NE(second, first);
    float x = 0, y = 0, z = 0, gain = 0;
    // Pan has no property of its own in OpenAL; it shows up as the x coordinate of the source's
    // position.
    alGetSource3f(second, AL_POSITION, &x, &y, &z);
    alGetSourcef(second, AL_GAIN, &gain);
    EXPECT_EQ(x, -0.5f);
    EXPECT_EQ(gain, 0.7f);
    // Only id 0 was handed out, so the second play took no new buffer.
    EXPECT_EQ(buffers()->nextBufferId(), 1);
    sae_->stopEffect(second);
    ALint state = 0;
    alGetSourcei(second, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

TEST_F(SimpleAudioEngineTest, UnloadedIdsAreReusedLastFreedFirst) {
    // All six files exist from the start, but only the first four are loaded, as ids 0 to 3; e and
    // f wait to show which ids come next.
    for (const char* n : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"})
        sound(n, kWav16, Tone{.seconds = 0.02});
    for (const char* n : {"a.wav", "b.wav", "c.wav", "d.wav"}) sae_->preloadEffect(n);
    EXPECT_EQ(buffers()->bufferForFile("c.wav", false), 2);
    sae_->unloadEffect("b.wav");
    sae_->unloadEffect("c.wav");
    // The freed list works as a stack: b's id 1 went in first, c's id 2 lies on top and is taken
    // next.
    EXPECT_EQ(buffers()->freedBuffers(), (std::vector<int>{1, 2}));
    // Unloading also empties the engine's buffer, not just the name's entry in the manager.
    EXPECT_EQ(engine()->bufferState(1), kCDBufferStateEmpty);
    EXPECT_EQ(sae_->playEffect("b.wav") != kCDNoPlay, true) << "reloaded on demand";
    EXPECT_EQ(buffers()->bufferForFile("b.wav", false), 2) << "c's id, freed last";
    sae_->preloadEffect("e.wav");
    EXPECT_EQ(buffers()->bufferForFile("e.wav", false), 1);
    // Reloading b took 2 and e took 1, so the freed list is empty and f gets the next unused id,
    // 4.
    sae_->preloadEffect("f.wav");
    EXPECT_EQ(buffers()->bufferForFile("f.wav", false), 4);
    // A name with no buffer has no id to give back, so the list must stay empty.
    sae_->unloadEffect("never-loaded.wav");
    EXPECT_TRUE(buffers()->freedBuffers().empty());
}

TEST_F(SimpleAudioEngineTest, APathIsAKeyExactlyAsWritten) {
    std::filesystem::create_directories(bundleFile("sfx"));
    sound("sfx/x.wav", kWav16, Tone{.seconds = 0.02});
    // All three spellings reach the same file on disk, yet each one loads a buffer of its own: 0,
    // 1 and 2. Callers must unload with the spelling they loaded with.
    sae_->preloadEffect("sfx/x.wav");
    sae_->preloadEffect("sfx//x.wav");
    sae_->preloadEffect(bundleFile("sfx/x.wav"));
    EXPECT_EQ(buffers()->bufferForFile("sfx/x.wav", false), 0);
    EXPECT_EQ(buffers()->bufferForFile("sfx//x.wav", false), 1);
    EXPECT_EQ(buffers()->bufferForFile(bundleFile("sfx/x.wav"), false), 2);
}

TEST_F(SimpleAudioEngineTest, BadInputsGiveNoBufferAndNoCrash) {
    sound("good.wav", kWav16, Tone{.seconds = 0.2});
    // These valid bytes are the raw material for the damaged files, and later for the file that
    // turns up late.
    std::string good = readBytes(bundleFile("good.wav"));
    writeBytes(bundleFile("empty.wav"), "");
    // 24 bytes end inside the WAV header, before any samples.
    writeBytes(bundleFile("cut-header.wav"), good.substr(0, 24));
    // Here the header is whole but promises 1000 bytes more than the file holds.
    writeBytes(bundleFile("cut-data.wav"), good.substr(0, good.size() - 1000));
    writeBytes(bundleFile("words.caf"),
               "plain words pretending to be a sound file\n" + std::string(512, '#'));
    // This file and the next are well formed; they are refused for six channels and for 32-bit
    // samples.
    sound("surround.caf", kCaf16, Tone{.seconds = 0.05, .channels = 6});
    sound("deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Tone{.seconds = 0.05});
    const char* names[] = {"missing.wav", "empty.wav",    "cut-header.wav", "cut-data.wav",
                           "words.caf",   "surround.caf", "deep.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A new capture for each name starts the line count again from zero.
        core::LogCapture log{name};
        EXPECT_EQ(sae_->playEffect(name), kCDNoPlay);
        sae_->preloadEffect(name);
        EXPECT_FALSE(sae_->soundSourceForFile(name));
        EXPECT_EQ(buffers()->bufferForFile(name, true), kCDNoBuffer);
        // This lookup makes no attempt to load, so the four lines counted below come from the
        // play, the preload, the sound source and the lookup with true.
        EXPECT_EQ(buffers()->bufferForFile(name, false), kCDNoBuffer);
        EXPECT_EQ(log.lines().size(), 4u) << "one line per attempt";
    }
    // Every failure gave its id back: the first good file still gets id 0.
    EXPECT_EQ(buffers()->freedBuffers(), std::vector<int>{0});
    // Seven names with four failed attempts each have used up no ids, so this load takes 0 from
    // the freed list.
    EXPECT_NE(sae_->playEffect("good.wav"), kCDNoPlay);
    EXPECT_EQ(buffers()->bufferForFile("good.wav", false), 0);
    // A failure is not remembered: once the file is there it loads.
    writeBytes(bundleFile("missing.wav"), good);
    EXPECT_NE(sae_->playEffect("missing.wav"), kCDNoPlay);
}

TEST_F(SimpleAudioEngineTest, ASoundSourceForAFileHoldsItsSource) {
    std::string name = sound("engine.wav", kWav16, Tone{.seconds = 1});
    Ref<CDSoundSource> s = sae_->soundSourceForFile(name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->soundId(), 0);
    // Forty plays of a one-second sound overlap and compete for sources; the one held by s must
    // not be handed to any of them while the reference lives.
    for (int i = 0; i < 40; ++i) EXPECT_NE(sae_->playEffect(name), s->sourceId());
}

TEST_F(SimpleAudioEngineTest, ForwardsMusicAndVolumes) {
    std::string music = sound("menu.ogg", kOgg, Tone{.seconds = 1});
    CDAudioManager* am = CDAudioManager::sharedManager();
    sae_->playBackgroundMusic(music);
    // Without a second argument the music loops, stored as -1 loops; passing false further down
    // stores 0.
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(sae_->isBackgroundMusicPlaying());
    sae_->pauseBackgroundMusic();
    EXPECT_FALSE(sae_->isBackgroundMusicPlaying());
    sae_->resumeBackgroundMusic();
    EXPECT_TRUE(sae_->isBackgroundMusicPlaying());
    sae_->playBackgroundMusic(music, false);
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), 0);
    sae_->rewindBackgroundMusic();
    sae_->stopBackgroundMusic();
    EXPECT_FALSE(sae_->isBackgroundMusicPlaying());
    // Stopping keeps the facade willing to play music, even though nothing is playing now.
    EXPECT_TRUE(sae_->willPlayBackgroundMusic());

    sae_->setBackgroundMusicVolume(0.4f);
    // Each volume is read twice, from the object that applies it and through the facade, so a
    // setter that only stored its value would fail.
    EXPECT_EQ(am->backgroundMusic()->volume(), 0.4f);
    EXPECT_EQ(sae_->backgroundMusicVolume(), 0.4f);
    sae_->setEffectsVolume(0.6f);
    EXPECT_EQ(engine()->masterGain(), 0.6f);
    EXPECT_EQ(sae_->effectsVolume(), 0.6f);
    sae_->preloadBackgroundMusic(music);
    EXPECT_EQ(am->backgroundMusic()->audioSourceFilePath(), music);
}

TEST_F(SimpleAudioEngineTest, MuteAndEnableReachTheManagerOnlyWhenTheyChange) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    sae_->setMute(true);
    EXPECT_TRUE(am->mute());
    EXPECT_TRUE(engine()->mute());
    am->setMute(false);   // changed behind the facade's back
    // The facade compares with the value it last sent, still true, and not with the manager's, so
    // the manager stays unmuted. Code that mixes both ways of muting can leave the two out of
    // step.
    sae_->setMute(true);  // unchanged for the facade: nothing is sent
    EXPECT_FALSE(am->mute());
    sae_->setEnabled(false);
    EXPECT_FALSE(am->enabled());
    EXPECT_FALSE(engine()->enabled());
    // The file is written while the argument is evaluated, before the play, so the refusal comes
    // from the disabled engine; the same file plays once it is enabled again.
    EXPECT_EQ(sae_->playEffect(sound("a.wav", kWav16, Tone{.seconds = 0.05})), kCDNoPlay);
    sae_->setEnabled(true);
    EXPECT_NE(sae_->playEffect("a.wav"), kCDNoPlay);
}

// Reaches the protected allocation to try a second instance.
struct FacadeProbe : SimpleAudioEngine {
    static void allocateAnother() { alloc(); }
};

TEST_F(SimpleAudioEngineTest, IsOneInstanceFromFirstUseUntilEnd) {
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), sae_);
    // While one instance exists, a second allocation must hit the assertion; going through
    // sharedEngine() could never show this, since it returns the existing one.
    core::testing::expectAssertion([&] { FacadeProbe::allocateAnother(); },
                                   "Attempted to allocate a second instance of a singleton.");
    sae_->preloadEffect(sound("a.wav", kWav16, Tone{.seconds = 0.05}));
    SimpleAudioEngine::end();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateCreated);
    // sae_ still points at the instance that was ended, so everything from here on goes through
    // again.
    SimpleAudioEngine* again = SimpleAudioEngine::sharedEngine();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bufferManager()->bufferForFile("a.wav", false), kCDNoBuffer) << "a fresh buffer manager";
    // The file is still on disk, so the new instance can load it afresh.
    EXPECT_NE(again->playEffect("a.wav"), kCDNoPlay);
}

}  // namespace
