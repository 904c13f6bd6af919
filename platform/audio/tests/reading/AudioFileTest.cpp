// Audio-file readers: the converting reader decodes every format the game
// ships into 16-bit PCM; the raw reader gives stored bytes, the stored format
// and the declared data size; broken files fail with an error, not a crash.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioFile.h"
#include "platform/audio/testing/TestSounds.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/TempDir.h"

using audio::ConvertingAudioFile;
using audio::RawAudioFile;
using audio::StreamDescription;
using soundtest::Tone;

namespace {

// Counts rising zero crossings to estimate a mono tone's frequency.
double frequencyOf(const std::vector<int16_t>& pcm, int channels, int rate) {
    // One rising crossing marks one period, taken on the first channel only. For 441 Hz over 0.5 s
    // at 44100 Hz that is 220 crossings in 22050 frames, which gives 440 Hz; one crossing more or
    // less shifts the result by 2 Hz, well inside the tolerance of 10 used below.
    int crossings = 0;
    size_t frames = pcm.size() / size_t(channels);
    for (size_t i = 1; i < frames; ++i)
        if (pcm[(i - 1) * channels] < 0 && pcm[i * channels] >= 0) ++crossings;
    return crossings * double(rate) / double(frames);
}

TEST(ConvertingAudioFile, DecodesEachFormatTo16BitPcmAtTheFilesRate) {
    // formatID is the stored encoding, not the container: WAV, CAF and AIFF files with PCM data
    // share kFormatLinearPCM. lossy marks the codecs whose length and level need looser checks.
    struct Case {
        const char* name;
        int format;
        uint32_t formatID;
        int rate;
        int channels;
        bool lossy;
    } cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio::kFormatLinearPCM, 44100, 1, false},
        {"tone8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, audio::kFormatLinearPCM, 22050, 2, false},
        {"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, audio::kFormatLinearPCM, 22050, 2, false},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, audio::kFormatLinearPCM, 32000, 1, false},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, audio::fourCC("vorb"), 44100, 2, true},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, audio::fourCC(".mp3"), 44100, 1, true},
    };
    core::testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tone tone{.frequency = 441, .seconds = 0.5, .rate = c.rate, .channels = c.channels, .amplitude = 0.5};
        soundtest::writeTone(dir.file(c.name), c.format, tone);
        core::Error error;
        core::Ref<ConvertingAudioFile> f = ConvertingAudioFile::openPath(dir.file(c.name), &error);
        ASSERT_TRUE(f) << error.message;
        const StreamDescription& ff = f->fileDataFormat();
        EXPECT_EQ(ff.formatID, c.formatID);
        EXPECT_EQ(ff.sampleRate, c.rate);
        EXPECT_EQ(ff.channelsPerFrame, uint32_t(c.channels));
        StreamDescription client = audio::pcm16Description(c.rate, c.channels);
        EXPECT_EQ(client.formatFlags, 12u);  // signed integer, packed, native
        EXPECT_EQ(client.bytesPerFrame, uint32_t(2 * c.channels));
        // A client format has to be set before read() gives samples; it keeps the file's own rate
        // and channel count, since the reader refuses to change either.
        ASSERT_TRUE(f->setClientDataFormat(client, &error)) << error.message;
        std::vector<int16_t> pcm(size_t(f->fileLengthFrames()) * c.channels);
        int64_t frames = f->read(f->fileLengthFrames(), pcm.data());
        ASSERT_EQ(frames, f->fileLengthFrames());
        // The length is 0.5 s at the file's rate, exact for PCM; the check after it lets a codec
        // add or drop up to 1% of a second, 441 frames at 44100 Hz.
        if (!c.lossy) {
            EXPECT_EQ(frames, c.rate / 2);
        }
        EXPECT_NEAR(double(frames), c.rate / 2.0, c.rate * 0.01);
        EXPECT_NEAR(frequencyOf(pcm, c.channels, c.rate), 441, 10);
        int16_t loudest = 0;
        for (int16_t s : pcm) loudest = std::max<int16_t>(loudest, int16_t(std::abs(s)));
        // Half of full scale is 16384. Even the 8-bit file fits the 0.01, as one of its steps is
        // 1/128, about 0.008; lossy coding may change the peak more.
        EXPECT_NEAR(loudest / 32768.0, 0.5, c.lossy ? 0.08 : 0.01);
        // Samples 200 and 201 are the two channels of frame 100.
        if (c.channels == 2) {
            EXPECT_EQ(pcm[200], pcm[201]);  // both channels carry the tone
        }
        // The end is 0 frames, distinct from the -1 of a read without a client format.
        EXPECT_EQ(f->read(16, pcm.data()), 0);  // at the end
    }
}

TEST(ConvertingAudioFile, SeeksAndReadsOnFromThere) {
    core::testing::TempDir dir;
    soundtest::writeTone(dir.file("t.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone{.seconds = 0.1});
    core::Ref<ConvertingAudioFile> f = ConvertingAudioFile::openPath(dir.file("t.wav"));
    ASSERT_TRUE(f && f->setClientDataFormat(audio::pcm16Description(44100, 1)));
    std::vector<int16_t> all(4410), tail(100);
    ASSERT_EQ(f->read(4410, all.data()), 4410);
    // Frame 4000 of 4410 leaves 410, enough for the 100 read next; mono 16-bit frames are 2 bytes,
    // hence the 200 bytes compared.
    ASSERT_TRUE(f->seekToFrame(4000));
    EXPECT_EQ(f->tell(), 4000);
    ASSERT_EQ(f->read(100, tail.data()), 100);
    EXPECT_EQ(0, std::memcmp(tail.data(), all.data() + 4000, 200));
    // Both targets lie outside the file's 4410 frames and must be refused.
    EXPECT_FALSE(f->seekToFrame(5000));
    EXPECT_FALSE(f->seekToFrame(-1));
}

TEST(ConvertingAudioFile, RefusesClientFormatsItCannotProduce) {
    core::testing::TempDir dir;
    soundtest::writeTone(dir.file("t.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_16,
                         Tone{.rate = 22050, .channels = 2});
    core::Ref<ConvertingAudioFile> f = ConvertingAudioFile::openPath(dir.file("t.caf"));
    ASSERT_TRUE(f);
    std::vector<int16_t> pcm(64);
    EXPECT_EQ(f->read(8, pcm.data()), -1) << "no client format yet";
    StreamDescription ok = audio::pcm16Description(22050, 2);
    // Each of the four departs from the accepted format in one way: rate, channel count, sample
    // width or byte order.
    StreamDescription otherRate = ok, otherChannels = audio::pcm16Description(22050, 1), wide = ok,
                      bigEndian = ok;
    otherRate.sampleRate = 44100;
    wide.bitsPerChannel = 32;
    bigEndian.formatFlags |= audio::kFormatFlagIsBigEndian;
    for (const StreamDescription& bad : {otherRate, otherChannels, wide, bigEndian}) {
        core::Error error;
        EXPECT_FALSE(f->setClientDataFormat(bad, &error));
        EXPECT_EQ(error.domain, "audio");
    }
    // Refused formats leave the reader usable, so the matching one is still accepted afterwards.
    EXPECT_TRUE(f->setClientDataFormat(ok));
}

TEST(RawAudioFile, GivesStoredBytesFormatAndDeclaredSize) {
    core::testing::TempDir dir;
    // The expected values follow the file formats: WAV is little-endian and holds 8-bit samples
    // unsigned, AIFF is big-endian, and libsndfile writes CAF big-endian by default.
    struct Case {
        const char* name;
        int format;
        uint32_t bits;
        bool bigEndian;
        bool isSigned;
    } cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, false, false},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, false, true},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, false, true},
        {"s16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16, true, true},
        {"s16.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 16, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soundtest::writeTone(dir.file(c.name), c.format, Tone{.seconds = 0.05, .channels = 2});
        core::Ref<RawAudioFile> f = RawAudioFile::openPath(dir.file(c.name));
        ASSERT_TRUE(f);
        const StreamDescription& d = f->dataFormat();
        EXPECT_EQ(d.formatID, audio::kFormatLinearPCM);
        EXPECT_EQ(d.bitsPerChannel, c.bits);
        EXPECT_EQ(d.channelsPerFrame, 2u);
        EXPECT_EQ(bool(d.formatFlags & audio::kFormatFlagIsBigEndian), c.bigEndian);
        EXPECT_EQ(bool(d.formatFlags & audio::kFormatFlagIsSignedInteger), c.isSigned);
        // 0.05 s is 2205 frames of two channels: 4410 bytes at 8 bits, 8820 at 16 and 13230 at 24.
        uint64_t expected = 2205ull * 2 * (c.bits / 8);
        EXPECT_EQ(f->audioDataByteCount(), expected);
        std::vector<unsigned char> bytes(expected);
        EXPECT_EQ(f->readBytes(0, expected, bytes.data()), expected);
    }
    // The stored bytes of a WAV file are its data chunk, unchanged.
    std::string file = soundtest::readBytes(dir.file("u8.wav"));
    size_t data = file.find("data");
    ASSERT_NE(data, std::string::npos);
    core::Ref<RawAudioFile> u8 = RawAudioFile::openPath(dir.file("u8.wav"));
    std::vector<unsigned char> bytes(4410);
    ASSERT_EQ(u8->readBytes(0, 4410, bytes.data()), 4410u);
    // The chunk id and its 32-bit size take 8 bytes, so the samples start at data + 8.
    EXPECT_EQ(0, std::memcmp(bytes.data(), file.data() + data + 8, 4410));
}

TEST(RawAudioFile, TruncatedWaveDeclaresMoreThanItHolds) {
    core::testing::TempDir dir;
    soundtest::writeTone(dir.file("full.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone{.seconds = 0.1});
    std::string bytes = soundtest::readBytes(dir.file("full.wav"));
    // The tone is 4410 mono 16-bit frames, 8820 bytes. Cutting 2000 bytes off the end leaves the
    // header's size field alone, so the declared size stays 8820 while only 6820 bytes can be
    // read.
    soundtest::writeBytes(dir.file("cut.wav"), bytes.substr(0, bytes.size() - 2000));
    core::Ref<RawAudioFile> f = RawAudioFile::openPath(dir.file("cut.wav"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->audioDataByteCount(), 8820u);
    std::vector<unsigned char> out(8820);
    EXPECT_EQ(f->readBytes(0, 8820, out.data()), 8820u - 2000u);
}

TEST(AudioFiles, BrokenFilesFailWithAnError) {
    core::testing::TempDir dir;
    soundtest::writeTone(dir.file("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone{.seconds = 0.1});
    std::string good = soundtest::readBytes(dir.file("good.wav"));
    // create separates a file that is absent from one that exists with no bytes. The 20 bytes of
    // header-cut.wav end after the fmt chunk's id and size, before the format itself.
    struct Case {
        const char* name;
        std::string bytes;
        bool create;
    } cases[] = {
        {"missing.wav", "", false},
        {"empty.wav", "", true},
        {"header-cut.wav", good.substr(0, 20), true},
        {"noise.caf", std::string("this is not a sound file at all, only words\n") + std::string(300, 'x'),
         true},
        {"zeros.mp3", std::string(4096, '\0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.create) soundtest::writeBytes(dir.file(c.name), c.bytes);
        core::Error e1, e2;
        EXPECT_FALSE(ConvertingAudioFile::openPath(dir.file(c.name), &e1));
        EXPECT_FALSE(RawAudioFile::openPath(dir.file(c.name), &e2));
        EXPECT_EQ(e1.domain, "audio");
        EXPECT_NE(e1.message.find(c.name), std::string::npos) << e1.message;
        EXPECT_FALSE(e2.message.empty());
    }
}

TEST(AudioFiles, OnlyRegularFilesUpToTheCapAreOpened) {
    // Each would keep libsndfile reading for ever or read a huge file.
    core::testing::TempDir dir;
    std::filesystem::create_directories(dir.file("folder.wav"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    // The name is a link to a device that never reaches its end, so the type that counts is the
    // target's.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.wav"));
    {
        // Sparse: larger than the cap without taking the disk space.
        soundtest::writeTone(dir.file("huge.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone{.seconds = 0.1});
        // Growing a valid WAV by resizing keeps its header readable, leaving its size, one byte
        // over the cap, as the reason to refuse it.
        std::filesystem::resize_file(dir.file("huge.wav"), audio::kMaxAudioFileBytes + 1);
    }
    for (const char* name : {"folder.wav", "pipe.wav", "zero.wav", "huge.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            core::Error e1, e2;
            // The || skips the raw reader once the converting one has opened the file; e2 is then
            // empty, but opened is judged before named.
            const bool opened = ConvertingAudioFile::openPath(dir.file(name), &e1) ||
                                RawAudioFile::openPath(dir.file(name), &e2);
            const bool named =
                e1.message.find(name) != std::string::npos && e2.message.find(name) != std::string::npos;
            // The exit status carries the verdict: 1 when either reader opened the file, 0 when
            // both refused and named it, 2 when a refusal lacked the name. _Exit ends the process
            // without running destructors or exit handlers.
            std::_Exit(opened ? 1 : named ? 0 : 2);
        }));
    }
}

}  // namespace
