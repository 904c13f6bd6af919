// What was actually played, read back from OpenAL Soft's wave writer: an
// effect's gain and pan, background music streamed without gaps through
// more buffers than the player holds at once, looping, pause and resume.
//
// The writer mixes in real time, so each test plays for a few seconds; the
// file is complete once the facade has ended and closed the device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/testing/TempDir.h"
#include "sound/tests/support/SoundTestSupport.h"

using namespace soundtest;

namespace {

constexpr int kRate = 44100;
constexpr size_t ms(double milliseconds) {
    return size_t(milliseconds * kRate / 1000);
}

class WaveOutputTest : public SoundTest {
protected:
    void selectOutput() override { useWaveOutput(out_, out_.file("played.wav")); }
    // Ends the facade (closing the device) and reads what was written.
    Decoded finish() {
        SimpleAudioEngine::end();
        Decoded d = readSound(out_.file("played.wav"));
        EXPECT_EQ(d.rate, kRate);
        EXPECT_EQ(d.channels, 2);
        return d;
    }
    // The frames in [from, to) where neither channel rises above `level`,
    // in runs of at least 5 ms: the silences.
    std::vector<std::pair<size_t, size_t>> silences(const Decoded& d, size_t from, size_t to, float level) {
        std::vector<std::pair<size_t, size_t>> runs;
        size_t quiet = from;
        for (size_t i = from; i < to; ++i) {
            if (std::fabs(d.at(i, 0)) > level || std::fabs(d.at(i, 1)) > level) {
                if (i - quiet >= ms(5)) runs.push_back({quiet, i});
                quiet = i + 1;
            }
        }
        if (to - quiet >= ms(5)) runs.push_back({quiet, to});
        return runs;
    }
    // Frames in [from, to) that belong to no 5 ms silence.
    size_t soundingFrames(const Decoded& d, size_t from, size_t to, float level) {
        size_t quiet = 0;
        for (auto [a, b] : silences(d, from, to, level)) quiet += b - a;
        return to - from - quiet;
    }

    core::testing::TempDir out_;
};

TEST_F(WaveOutputTest, AnEffectAtGainOneHalfPlaysAtHalfTheAmplitude) {
    std::string tone = sound("tone.wav", kWav16, Tone{.frequency = 441, .seconds = 0.3, .amplitude = 0.6});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    ASSERT_NE(sae->playEffect(tone, 1.0f, 0.0f, 1.0f), kCDNoPlay);
    runFor(0.6);
    ASSERT_NE(sae->playEffect(tone, 1.0f, 0.0f, 0.5f), kCDNoPlay);
    runFor(0.6);
    Decoded d = finish();
    size_t first = firstSound(d);
    size_t second = firstSound(d, first + ms(350));
    ASSERT_LT(second, d.frames());
    EXPECT_NEAR(double(second - first), ms(600), ms(60));
    for (int channel : {0, 1}) {
        float full = peak(d, channel, first + ms(50), first + ms(250));
        float half = peak(d, channel, second + ms(50), second + ms(250));
        EXPECT_GT(full, 0.2f);
        EXPECT_NEAR(half / full, 0.5, 0.02) << "channel " << channel;
    }
}

TEST_F(WaveOutputTest, PanMovesAnEffectBetweenTheChannels) {
    std::string tone = sound("tone.wav", kWav16, Tone{.frequency = 441, .seconds = 0.3, .amplitude = 0.6});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    const float pans[] = {-1.0f, 1.0f, 0.0f};
    for (float pan : pans) {
        ASSERT_NE(sae->playEffect(tone, 1.0f, pan, 1.0f), kCDNoPlay);
        runFor(0.6);
    }
    Decoded d = finish();
    size_t at = 0;
    float levels[3][2];
    for (int i = 0; i < 3; ++i) {
        at = firstSound(d, at);
        ASSERT_LT(at, d.frames());
        for (int c : {0, 1}) levels[i][c] = peak(d, c, at + ms(50), at + ms(250));
        at += ms(350);
    }
    EXPECT_GT(levels[0][0], 10 * levels[0][1]) << "pan -1: left";
    EXPECT_GT(levels[1][1], 10 * levels[1][0]) << "pan +1: right";
    EXPECT_NEAR(levels[2][0], levels[2][1], 0.01) << "pan 0: centre";
    EXPECT_GT(levels[2][0], 0.2f);
}

TEST_F(WaveOutputTest, MusicStreamsWithoutGapsAndEndsOnTime) {
    // 2.5 s of music is more than three times what the player queues at once.
    ASSERT_GT(2.5 * kRate,
              3.0 * audio::LongAudioPlayer::kBufferCount * audio::LongAudioPlayer::kFramesPerBuffer);
    std::string music = sound("music.wav", kWav16, Tone{.frequency = 441, .seconds = 2.5, .channels = 2});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->playBackgroundMusic(music, false);
    ASSERT_TRUE(sae->isBackgroundMusicPlaying());
    ASSERT_TRUE(runUntil([&] { return !sae->isBackgroundMusicPlaying(); }));
    runFor(0.2);
    Decoded d = finish();
    size_t start = firstSound(d);
    ASSERT_LT(start + ms(2600), d.frames());
    // A 441 Hz tone crosses zero every 50 samples; no quiet run of 5 ms
    // appears unless the stream paused.
    EXPECT_TRUE(silences(d, start, start + ms(2480), 0.05f).empty());
    std::vector<std::pair<size_t, size_t>> after = silences(d, start + ms(2400), d.frames(), 0.05f);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(double(after[0].first - start), ms(2500), ms(30));
}

TEST_F(WaveOutputTest, LoopedMusicRunsOnAcrossTheSeam) {
    std::string music = sound("loop.ogg", kOgg, Tone{.frequency = 441, .seconds = 0.8, .channels = 2});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->playBackgroundMusic(music, true);
    runFor(2.2);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    sae->stopBackgroundMusic();
    runFor(0.2);
    Decoded d = finish();
    size_t start = firstSound(d);
    ASSERT_LT(start + ms(1900), d.frames());
    // Two seams lie inside the first 1.9 s.
    EXPECT_TRUE(silences(d, start + ms(20), start + ms(1900), 0.05f).empty());
}

TEST_F(WaveOutputTest, PausedMusicResumesWhereItStopped) {
    std::string music = sound("music.wav", kWav16, Tone{.frequency = 441, .seconds = 2.0, .channels = 2});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->playBackgroundMusic(music, false);
    runFor(0.8);
    sae->pauseBackgroundMusic();
    EXPECT_FALSE(sae->isBackgroundMusicPlaying());
    runFor(0.6);
    sae->resumeBackgroundMusic();
    ASSERT_TRUE(runUntil([&] { return !sae->isBackgroundMusicPlaying(); }));
    runFor(0.2);
    Decoded d = finish();
    size_t start = firstSound(d);
    ASSERT_LT(start, d.frames());
    std::vector<std::pair<size_t, size_t>> gaps = silences(d, start, d.frames(), 0.05f);
    ASSERT_GE(gaps.size(), 2u);  // the pause, then the silence after the end
    EXPECT_NEAR(double(gaps[0].first - start), ms(800), ms(60));
    EXPECT_NEAR(double(gaps[0].second - gaps[0].first), ms(600), ms(60));
    // 2 s of music in all: resuming went on, it did not start again.
    EXPECT_NEAR(double(soundingFrames(d, start, d.frames(), 0.05f)), ms(2000), ms(40));
}

}  // namespace
