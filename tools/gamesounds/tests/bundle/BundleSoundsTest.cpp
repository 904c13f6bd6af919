// The sound half of the bundle contract, checked on the bundle the build
// made: every sound the game plays is there under its exact name, loads
// through the engine's own readers with the layout the engine needs, has the
// planned length and level, and the two tunes loop without a seam.
//
// The table is written out here, not taken from the generator, so a name
// misspelt in the generator is still caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/core/Bundle.h"

namespace {

const std::string kBundle = core::Bundle::buildAssetsPath();
constexpr int kRate = 44100;

enum class Reader { Raw, Converting };

struct Expected {
    const char* name;
    Reader reader;
    int channels;
    int64_t frames;  // exact for the tunes; within 5 ms for the effects
    bool exactLength;
    double peakDb;
};

const Expected kSounds[] = {
    {"car racing background music.mp3", Reader::Converting, 2, 1411200, true, -3},
    {"bgmusic.mp3", Reader::Converting, 2, 1209600, true, -3},
    {"Flyby2.mp3", Reader::Converting, 2, 79380, false, -3},
    {"pickup.caf", Reader::Converting, 1, 5292, false, -6},
    {"powerReceived.caf", Reader::Converting, 1, 22050, false, -4},
    {"blast.wav", Reader::Raw, 1, 44100, false, -4},
    {"shoot.wav", Reader::Raw, 1, 6174, false, -8},
    {"spark.wav", Reader::Raw, 1, 5292, false, -12},
    {"footpath.wav", Reader::Raw, 1, 3087, false, -16},
};

struct Pcm {
    int channels = 0;
    std::vector<int16_t> samples;
    int64_t frames() const { return int64_t(samples.size()) / channels; }
    int16_t at(int64_t frame, int channel) const { return samples[size_t(frame * channels + channel)]; }
};

// The ".wav" path of the engine: stored bytes, which must be 16-bit
// little-endian PCM (or 8-bit), mono or stereo.
Pcm readRaw(const std::string& path, const Expected& e) {
    core::Error error;
    core::Ref<audio::RawAudioFile> file = audio::RawAudioFile::openPath(path, &error);
    EXPECT_TRUE(file) << error.message;
    if (!file) return {};
    const audio::StreamDescription& f = file->dataFormat();
    EXPECT_EQ(f.formatID, audio::kFormatLinearPCM);
    EXPECT_EQ(f.bitsPerChannel, 16u);
    EXPECT_EQ(f.formatFlags & audio::kFormatFlagIsBigEndian, 0u) << "little-endian";
    EXPECT_NE(f.formatFlags & audio::kFormatFlagIsSignedInteger, 0u);
    EXPECT_EQ(f.sampleRate, kRate);
    EXPECT_EQ(f.channelsPerFrame, uint32_t(e.channels));
    Pcm pcm{e.channels, std::vector<int16_t>(file->audioDataByteCount() / 2)};
    EXPECT_EQ(file->readBytes(0, file->audioDataByteCount(), pcm.samples.data()), file->audioDataByteCount());
    return pcm;
}

// The path of everything else: decoded to 16-bit PCM by the converting reader.
Pcm readConverted(const std::string& path, const Expected& e) {
    core::Error error;
    core::Ref<audio::ConvertingAudioFile> file = audio::ConvertingAudioFile::openPath(path, &error);
    EXPECT_TRUE(file) << error.message;
    if (!file) return {};
    EXPECT_EQ(file->fileDataFormat().sampleRate, kRate);
    EXPECT_EQ(file->fileDataFormat().channelsPerFrame, uint32_t(e.channels));
    EXPECT_TRUE(file->setClientDataFormat(audio::pcm16Description(kRate, uint32_t(e.channels)), &error))
        << error.message;
    Pcm pcm{e.channels, std::vector<int16_t>(size_t(file->fileLengthFrames() * e.channels))};
    EXPECT_EQ(file->read(file->fileLengthFrames(), pcm.samples.data(), &error), file->fileLengthFrames())
        << error.message;
    return pcm;
}

Pcm readSound(const Expected& e) {
    const std::string path = kBundle + "/" + e.name;
    return e.reader == Reader::Raw ? readRaw(path, e) : readConverted(path, e);
}

double dbfs(double level) {
    return 20 * std::log10(level / 32768.0);
}

TEST(BundleSounds, EachLoadsThroughTheEnginesReaderWithItsLayoutAndLength) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(std::filesystem::is_regular_file(kBundle + "/" + e.name)) << "missing from " << kBundle;
        const Pcm pcm = readSound(e);
        ASSERT_EQ(pcm.channels, e.channels);
        if (e.exactLength)
            EXPECT_EQ(pcm.frames(), e.frames) << "a tune is a whole number of bars";
        else
            EXPECT_NEAR(double(pcm.frames()), double(e.frames), 0.005 * kRate);
    }
}

TEST(BundleSounds, LevelsAreBelowFullScaleAndNotSilent) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const Pcm pcm = readSound(e);
        ASSERT_FALSE(pcm.samples.empty());
        int peak = 0;
        double sum = 0;
        for (int16_t s : pcm.samples) {
            peak = std::max(peak, std::abs(int(s)));
            sum += double(s) * double(s);
        }
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_NEAR(dbfs(peak), e.peakDb, e.reader == Reader::Raw ? 0.1 : 1.0) << "the planned peak level";
        EXPECT_GT(dbfs(std::sqrt(sum / double(pcm.samples.size()))), -40) << "silent";
    }
}

TEST(BundleSounds, EffectsEndInSilenceAndTheFlybyPassesLeftToRight) {
    for (const Expected& e : kSounds) {
        if (e.exactLength) continue;  // the tunes loop instead
        SCOPED_TRACE(e.name);
        const Pcm pcm = readSound(e);
        ASSERT_GT(pcm.frames(), 0);
        for (int c = 0; c < pcm.channels; ++c)
            EXPECT_LT(std::abs(int(pcm.at(pcm.frames() - 1, c))), 330) << "no click where the sound stops";
    }
    // The fly-by's pan is baked in: louder on the left first, on the right last.
    const Pcm flyby = readSound(kSounds[2]);
    ASSERT_EQ(flyby.channels, 2);
    auto energy = [&](int64_t from, int64_t to, int c) {
        double sum = 0;
        for (int64_t i = from; i < to; ++i) sum += double(flyby.at(i, c)) * flyby.at(i, c);
        return sum;
    };
    const int64_t quarter = flyby.frames() / 4;
    EXPECT_GT(energy(0, quarter, 0), 2 * energy(0, quarter, 1));
    EXPECT_GT(energy(3 * quarter, 4 * quarter, 1), 2 * energy(3 * quarter, 4 * quarter, 0));
}

TEST(BundleSounds, TheTunesLoopWithoutASeam) {
    // The player seeks back to frame 0 at the end. Across that point the
    // waveform must go on as it does on either side of it: the step from the
    // last frame to the first is no bigger than twice the largest step among
    // the 32 frames around it. A tune mixed without wrapping its tails jumps
    // there from ringing notes to a fresh start.
    constexpr int64_t kAround = 16;
    for (const Expected& e : kSounds) {
        if (!e.exactLength) continue;
        SCOPED_TRACE(e.name);
        const Pcm pcm = readSound(e);
        const int64_t n = pcm.frames();
        ASSERT_GT(n, 2 * kAround);
        for (int c = 0; c < pcm.channels; ++c) {
            auto sample = [&](int64_t i) { return int(pcm.at((i + n) % n, c)); };
            int local = 0;
            for (int64_t i = -kAround + 1; i <= kAround; ++i)
                if (i != 0) local = std::max(local, std::abs(sample(i) - sample(i - 1)));
            EXPECT_LE(std::abs(sample(0) - sample(-1)), 2 * local + 16) << "channel " << c;
        }
    }
}

// MPEG audio frame headers from the start of the file to its end.
struct Mp3Frames {
    int count = 0;
    bool allMpeg1Layer3 = true;
    bool all160k = true;
    bool all44100 = true;
    bool anyMono = false;
};

Mp3Frames scanMp3(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')  // a leading tag: syncsafe size
        pos = 10 + ((size_t(b[6]) << 21) | (size_t(b[7]) << 14) | (size_t(b[8]) << 7) | size_t(b[9]));
    Mp3Frames out;
    while (pos + 4 <= b.size()) {
        if (b[pos] == 'T' && b[pos + 1] == 'A' && b[pos + 2] == 'G' && b.size() - pos == 128)
            break;  // a trailing tag
        if (b[pos] != 0xFF || (b[pos + 1] & 0xE0) != 0xE0) {
            out.allMpeg1Layer3 = false;  // not a frame where one must start
            break;
        }
        const int version = (b[pos + 1] >> 3) & 3, layer = (b[pos + 1] >> 1) & 3;
        const int bitrateIndex = b[pos + 2] >> 4, rateIndex = (b[pos + 2] >> 2) & 3,
                  padding = (b[pos + 2] >> 1) & 1;
        const int mode = b[pos + 3] >> 6;
        out.allMpeg1Layer3 &= version == 3 && layer == 1;
        out.all160k &= bitrateIndex == 10;  // 160 kbit/s in MPEG-1 Layer III
        out.all44100 &= rateIndex == 0;
        out.anyMono |= mode == 3;
        if (!out.allMpeg1Layer3 || !out.all160k || !out.all44100) break;
        ++out.count;
        pos += size_t(144 * 160000 / 44100 + padding);
    }
    return out;
}

TEST(BundleSounds, Mp3FilesAreStereoMpeg1LayerThreeAtAConstant160kbits) {
    for (const Expected& e : kSounds) {
        if (std::string(e.name).ends_with(".mp3") == false) continue;
        SCOPED_TRACE(e.name);
        const Mp3Frames frames = scanMp3(kBundle + "/" + e.name);
        EXPECT_TRUE(frames.allMpeg1Layer3);
        EXPECT_TRUE(frames.all160k);
        EXPECT_TRUE(frames.all44100);
        EXPECT_FALSE(frames.anyMono);
        EXPECT_GE(frames.count, int(e.frames / 1152)) << "every frame was walked";
    }
}

}  // namespace
