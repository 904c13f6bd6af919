// The long-audio player on OpenAL Soft's null output (real-time mixing, no
// sound): the end of a pass reaches the delegate on the main loop, pause and
// stop keep the position, rewinding, volume, interruptions, and losing the
// context. What is heard is checked in the sound engine's output tests.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <thread>

#include "platform/audio/AudioSession.h"
#include "platform/audio/LongAudioPlayer.h"
#include "platform/audio/testing/TestSounds.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/TempDir.h"

using audio::LongAudioPlayer;
using core::Ref;
using soundtest::Tone;

namespace {

// One delegate serves the players a test makes, so its counts are sums over them; that is how a
// test can tell that an idle player stayed silent.
struct RecordingDelegate final : audio::LongAudioPlayerDelegate {
    int finished = 0, began = 0, ended = 0;
    bool finishedOnMain = false;
    std::function<void(LongAudioPlayer*)> onEnd;
    void audioPlayerDidFinishPlaying(LongAudioPlayer*, bool successfully) override {
        ++finished;
        // Holds the latest finish only: true when that pass ended successfully and the call came
        // on the main thread.
        finishedOnMain = successfully && core::RunLoop::isMainThread();
    }
    void audioPlayerBeginInterruption(LongAudioPlayer*) override { ++began; }
    void audioPlayerEndInterruption(LongAudioPlayer* p) override {
        ++ended;
        if (onEnd) onEnd(p);
    }
};

class LongAudioPlayerTest : public ::testing::Test {
protected:
    // The null driver has to be selected before alcOpenDevice, because OpenAL Soft reads the
    // choice from the environment when it sets up its drivers. The context is made current here
    // since a player can only be made on the current one.
    void SetUp() override {
        soundtest::useNullOutput();
        core::RunLoop::initMain();
        audio::Session::shared().reset();
        device_ = alcOpenDevice(nullptr);
        ASSERT_NE(device_, nullptr);
        context_ = alcCreateContext(device_, nullptr);
        alcMakeContextCurrent(context_);
    }
    // Players are told first, the context is taken off current before it is destroyed, and the
    // device closes last because the context belongs to it. A test that destroyed the context
    // itself leaves context_ null and skips the first part.
    void TearDown() override {
        if (context_) {
            LongAudioPlayer::contextWillBeDestroyed(context_);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }
    // A test that needs two players passes different names, as writing the same file again would
    // replace the one the first player was made from.
    Ref<LongAudioPlayer> player(double seconds, const char* name = "music.ogg",
                                int format = SF_FORMAT_OGG | SF_FORMAT_VORBIS) {
        soundtest::writeTone(dir_.file(name), format, Tone{.seconds = seconds, .channels = 2});
        core::Error error;
        Ref<LongAudioPlayer> p = LongAudioPlayer::playerWithContentsOfFile(dir_.file(name), &error);
        EXPECT_TRUE(p) << error.message;
        if (p) p->setDelegate(&delegate_);
        return p;
    }

    core::testing::TempDir dir_;
    RecordingDelegate delegate_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

// At 44100 Hz, 1.5 s is 66150 frames: eight full buffers of 8192 and a last one of 614, so the
// ring must be refilled while playing.
TEST_F(LongAudioPlayerTest, APassLongerThanTheBuffersEndsOnceOnTheMainLoop) {
    // 1.5 s is about eight refills of the four-buffer ring.
    Ref<LongAudioPlayer> p = player(1.5);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->duration(), 1.5, 0.01);
    ASSERT_TRUE(p->play());
    EXPECT_TRUE(p->isPlaying());
    ASSERT_TRUE(soundtest::runUntil([&] { return delegate_.finished > 0; }));
    // Finishing is reported once per pass; the extra 0.2 s gives a repeated call time to show up.
    soundtest::runFor(0.2);
    EXPECT_EQ(delegate_.finished, 1);
    EXPECT_TRUE(delegate_.finishedOnMain);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->currentTime(), 0.0);
    // It plays again from the start.
    ASSERT_TRUE(p->play());
    ASSERT_TRUE(soundtest::runUntil([&] { return delegate_.finished == 2; }));
}

TEST_F(LongAudioPlayerTest, PauseAndStopKeepThePositionAndRewindGoesBack) {
    Ref<LongAudioPlayer> p = player(4.0, "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_TRUE(p && p->play());
    ASSERT_TRUE(soundtest::runUntil([&] { return p->currentTime() > 0.4; }));
    p->pause();
    double paused = p->currentTime();
    soundtest::runFor(0.3);
    EXPECT_FALSE(p->isPlaying());
    // Equality can be exact here, since a paused source does not advance.
    EXPECT_EQ(p->currentTime(), paused);
    ASSERT_TRUE(p->play());
    ASSERT_TRUE(soundtest::runUntil([&] { return p->currentTime() > paused + 0.2; }));

    p->stop();
    double stopped = p->currentTime();
    EXPECT_GT(stopped, paused);
    soundtest::runFor(0.2);
    EXPECT_NEAR(p->currentTime(), stopped, 1e-3);
    ASSERT_TRUE(p->play());
    // Only a lower bound can hold, as the source may already have moved on between play() and this
    // call.
    EXPECT_GE(p->currentTime(), stopped - 1e-3);

    p->setCurrentTime(0);
    EXPECT_LT(p->currentTime(), 0.1);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(delegate_.finished, 0);
}

TEST_F(LongAudioPlayerTest, VolumeReachesTheSourceAndSurvivesPreparation) {
    Ref<LongAudioPlayer> p = player(0.5);
    ASSERT_TRUE(p);
    p->setVolume(0.25f);  // before the source exists
    ASSERT_TRUE(p->prepareToPlay());
    float gain = 0;
    alGetSourcef(p->sourceName(), AL_GAIN, &gain);
    // 0.25 and 0.75 are exact in a float, so the gains can be compared without a tolerance.
    EXPECT_EQ(gain, 0.25f);
    p->setVolume(0.75f);
    alGetSourcef(p->sourceName(), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.75f);
    EXPECT_EQ(p->volume(), 0.75f);
}

TEST_F(LongAudioPlayerTest, InterruptionPausesAndItsEndGoesToTheDelegate) {
    Ref<LongAudioPlayer> idle = player(2.0, "idle.ogg");
    Ref<LongAudioPlayer> p = player(2.0);
    ASSERT_TRUE(p && idle && p->play());
    // Restarts the player from inside the callback, so play() has to work while the interruption's
    // end is still being delivered.
    delegate_.onEnd = [](LongAudioPlayer* q) { q->play(); };
    audio::Session::shared().interrupt(audio::kSessionBeginInterruption);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(delegate_.began, 1);  // only the one that was playing
    audio::Session::shared().interrupt(audio::kSessionEndInterruption);
    EXPECT_EQ(delegate_.ended, 1);
    EXPECT_TRUE(p->isPlaying());
    audio::Session::shared().interrupt(audio::kSessionEndInterruption);
    EXPECT_EQ(delegate_.ended, 1) << "no second end without a begin";
}

TEST_F(LongAudioPlayerTest, PlaysThroughItsContextWhateverIsCurrent) {
    Ref<LongAudioPlayer> p = player(2.0);
    ASSERT_TRUE(p);
    alcMakeContextCurrent(nullptr);  // as during an interruption
    ASSERT_TRUE(p->play());
    // play() must leave the current context as it found it, here none.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    ASSERT_TRUE(soundtest::runUntil([&] { return p->currentTime() > 0.3; }));
    alcMakeContextCurrent(context_);
}

TEST_F(LongAudioPlayerTest, GoesQuietWhenItsContextIsDestroyed) {
    Ref<LongAudioPlayer> p = player(2.0);
    ASSERT_TRUE(p && p->play());
    // The call comes while the context still exists, because the player needs it to delete its
    // source and buffers.
    LongAudioPlayer::contextWillBeDestroyed(context_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    // Keeps TearDown from destroying the same context again.
    context_ = nullptr;
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->sourceName(), 0u);
    EXPECT_FALSE(p->play());
    // With the context gone these calls must be harmless, and no finish may reach the delegate
    // later from the run loop.
    p->pause();
    p->stop();
    p->setVolume(0.5f);
    p->setCurrentTime(1.0);
    soundtest::runFor(0.2);
    EXPECT_EQ(delegate_.finished, 0);
}

TEST_F(LongAudioPlayerTest, CannotBeMadeWithoutOutputOrFromAnUnplayableFile) {
    soundtest::writeTone(dir_.file("quad.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone{.channels = 4});
    core::Error error;
    EXPECT_FALSE(LongAudioPlayer::playerWithContentsOfFile(dir_.file("quad.wav"), &error));
    EXPECT_NE(error.message.find("4 channels"), std::string::npos) << error.message;
    EXPECT_FALSE(LongAudioPlayer::playerWithContentsOfFile(dir_.file("missing.mp3"), &error));
    soundtest::writeTone(dir_.file("ok.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // ok.wav is an ordinary mono file, so the lack of a current context is the only reason left to
    // fail.
    alcMakeContextCurrent(nullptr);
    EXPECT_FALSE(LongAudioPlayer::playerWithContentsOfFile(dir_.file("ok.wav"), &error));
    EXPECT_NE(error.message.find("no audio output"), std::string::npos) << error.message;
}

}  // namespace
