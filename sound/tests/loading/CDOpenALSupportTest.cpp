// Effect files decoded whole into PCM: the reader each name goes to, the
// OpenAL format, size and rate of each shipped kind, bundle resolution, and
// a table of broken or unsupported files that give nothing and one log line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "sound/CDOpenALSupport.h"
#include "sound/tests/support/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Writes small sound files into the test bundle and decodes them whole through
// CDGetOpenALAudioData, checking the samples and the three values returned beside them. Every
// decode goes through one helper that gathers the outputs into a Result, where null data means
// failure. The file's name decides which reader is used, so some tests store the same bytes under
// several names. The failing cases also read the log, because a refusal has to say which file it
// concerns and why.
class CDOpenALSupportTest : public SoundTest {
protected:
    struct Result {
        CDAudioData data;
        // No decode can produce a negative size, so -1 marks a size that was not written.
        ALsizei size = -1;
        ALenum format = 0;
        ALsizei rate = 0;
    };
    Result decode(const std::string& path) {
        Result r;
        r.data = CDGetOpenALAudioData(path, r.size, r.format, r.rate);
        return r;
    }
};

TEST_F(CDOpenALSupportTest, DecodesEachKindTheGameShips) {
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
        ALenum expected;
        int bytesPerSample;
    } cases[] = {
        {"pickup.caf", kCaf16, 22050, 2, AL_FORMAT_STEREO16, 2},
        {"signed8.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_S8, 22050, 1, AL_FORMAT_MONO16, 2},
        {"blast.wav", kWav16, 44100, 1, AL_FORMAT_MONO16, 2},
        {"stereo.wav", kWav16, 11025, 2, AL_FORMAT_STEREO16, 2},
        {"tick.wav", kWav8, 8000, 1, AL_FORMAT_MONO8, 1},
        {"tick2.wav", kWav8, 8000, 2, AL_FORMAT_STEREO8, 1},
        {"Flyby2.mp3", kMp3, 44100, 1, AL_FORMAT_MONO16, 2},
        {"wind.ogg", kOgg, 44100, 2, AL_FORMAT_STEREO16, 2},
        {"bell.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 32000, 1, AL_FORMAT_MONO16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound(c.name, c.format, Tone{.seconds = 0.25, .rate = c.rate, .channels = c.channels});
        Result r = decode(bundleFile(c.name));
        ASSERT_TRUE(r.data);
        EXPECT_EQ(r.format, c.expected);
        EXPECT_EQ(r.rate, c.rate);
        // Bytes for a quarter second: pickup.caf gives 22050 / 4 * 2 * 2 = 22050. The tolerance is
        // 10 ms of 16-bit sound, here 882 bytes, since a compressed format may not return the
        // exact sample count.
        EXPECT_NEAR(double(r.size), c.rate / 4.0 * c.channels * c.bytesPerSample,
                    c.rate * 0.01 * c.channels * 2);
        // A buffer must hold whole frames: a stereo 16-bit size has to divide by 4.
        EXPECT_EQ(r.size % (c.channels * c.bytesPerSample), 0);
    }
}

TEST_F(CDOpenALSupportTest, WaveNamesGoToTheRawReaderAndKeepTheirBytes) {
    // An 8-bit file shows the reader: the raw one keeps 8 bits, the
    // converting one makes 16.
    sound("src.wav", kWav8, Tone{.seconds = 0.1, .rate = 8000});
    std::string bytes = readBytes(bundleFile("src.wav"));
    struct Case {
        const char* name;
        ALenum expected;
    } cases[] = {
        {"a.wav", AL_FORMAT_MONO8},       {"b.WAV", AL_FORMAT_MONO8},   {"c.Wav", AL_FORMAT_MONO8},
        {"noextension", AL_FORMAT_MONO8}, {"d.wavx", AL_FORMAT_MONO16}, {"e.caf", AL_FORMAT_MONO16},
    };
    // The content is the same in each case, so the name alone can account for a different format.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(bundleFile(c.name), bytes);
        Result r = decode(bundleFile(c.name));
        ASSERT_TRUE(r.data);
        EXPECT_EQ(r.format, c.expected);
        if (c.expected == AL_FORMAT_MONO8) {
            // 0.1 s at 8000 samples a second, one byte each, makes 800 bytes.
            ASSERT_EQ(r.size, 800);
            // The samples begin after the four-letter chunk tag and its four-byte length, hence
            // the 8.
            size_t data = bytes.find("data") + 8;  // unsigned 8-bit samples, unchanged
            EXPECT_EQ(0, std::memcmp(r.data.get(), bytes.data() + data, 800));
        }
    }
}

TEST_F(CDOpenALSupportTest, ResolvesNamesInTheBundle) {
    core::testing::expectLog("cannot open \"missing.wav\"");
    std::filesystem::create_directories(bundleFile("sfx"));
    sound("pickup.caf", kCaf16);
    sound("sfx/pickup.caf", kCaf16);
    struct Case {
        std::string given, expected;
    } cases[] = {
        {"pickup.caf", bundleFile("pickup.caf")},
        {"sfx/pickup.caf", bundleFile("sfx/pickup.caf")},
        {"missing.wav", "missing.wav"},
        {"sfx/missing.wav", "sfx/missing.wav"},
        {"/somewhere/else.wav", "/somewhere/else.wav"},
        {"../escape.wav", "../escape.wav"},
        {"", ""},
    };
    // A name found in the bundle becomes a full path. Otherwise it comes back exactly as given,
    // including absolute paths, names that climb out of the bundle and the empty string.
    for (const Case& c : cases)
        EXPECT_EQ(CDUtilities::fullPathFromRelativePath(c.given), c.expected) << c.given;
    // The unresolved name is handed on as it is, so the failure appears when the file is opened.
    EXPECT_FALSE(decode(CDUtilities::fullPathFromRelativePath("missing.wav")).data);
}

// A RIFF/WAVE header declaring `dataBytes` of 16-bit mono at 44.1 kHz,
// followed by `actual` bytes of silence.
std::string waveWithDeclaredSize(uint32_t dataBytes, size_t actual) {
    // Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // 36 is the 44-byte header less its first 8 bytes, which the RIFF size leaves out. 88200 is
    // 44100 frames of 2 bytes each.
    std::string s = "RIFF" + le32(36 + dataBytes) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
                    le32(44100) + le32(88200) + le16(2) + le16(16) + "data" + le32(dataBytes);
    return s + std::string(actual, '\0');
}

TEST_F(CDOpenALSupportTest, BrokenAndUnsupportedFilesGiveNothingAndOneLogLine) {
    sound("good.wav", kWav16, Tone{.seconds = 0.2});
    std::string good = readBytes(bundleFile("good.wav"));
    // Three channels are enough to pass the limit of two.
    sound("quad.caf", kCaf16, Tone{.seconds = 0.1, .channels = 3});
    sound("wide.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Tone{.seconds = 0.1});
    sound("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Tone{.seconds = 0.1});
    // This and the next file have no extension, so they go to the raw reader, which does not
    // convert AIFF samples.
    sound("bigendian", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, Tone{.seconds = 0.1});
    sound("signed8", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, Tone{.seconds = 0.1});
    writeBytes(bundleFile("empty.wav"), "");
    // 30 bytes end before a data chunk can begin, so opening fails.
    writeBytes(bundleFile("header-cut.wav"), good.substr(0, 30));
    // Here the header survives whole but promises more samples than remain, so the file opens and
    // fails later, when its sound is read.
    writeBytes(bundleFile("data-cut.wav"), good.substr(0, good.size() / 2));
    writeBytes(bundleFile("words.caf"), "These bytes are words, not sound. " + std::string(2000, 'z'));
    // 3 GB declared, a few bytes present: refused, never allocated.
    writeBytes(bundleFile("huge.wav"), waveWithDeclaredSize(0xC0000000u, 4096));
    // The huge file declares 3,221,225,472 bytes, more than the signed 32-bit ALsizei that reports
    // the size can hold.
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.wav", "cannot open"},    {"empty.wav", "cannot open"},
        {"header-cut.wav", "cannot open"}, {"data-cut.wav", "ends before its sound data"},
        {"words.caf", "cannot open"},      {"quad.caf", "more than two channels"},
        {"wide.wav", "not 8- or 16-bit"},  {"float.wav", "not 8- or 16-bit"},
        {"bigendian", "not 8- or 16-bit"}, {"signed8", "not 8- or 16-bit"},
        {"huge.wav", "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the count below covers this decode alone.
        core::LogCapture log{c.reason};
        Result r = decode(bundleFile(c.name));
        EXPECT_FALSE(r.data);
        // Fatal on purpose, because the checks after it index the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }
}

}  // namespace
