#pragma once
// Helpers for the audio tests: a scratch folder, tones of known frequency and
// length written in any format libsndfile writes (WAV, CAF, AIFF, Ogg Vorbis,
// MP3), raw bytes for broken files, and OpenAL Soft's outputs: the null
// device for logic, the wave writer for checking what was played.
//
// Output selection happens through the environment, before the first OpenAL
// device is opened in the process (every test runs in its own process).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/ReadFile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/testing/TempDir.h"

namespace soundtest {

// Generous real-time guard for waiting on the mixer; never a speed check.
inline constexpr double kGuardSeconds = 30.0;

struct Tone {
    double frequency = 440;
    double seconds = 0.5;
    int rate = 44100;
    int channels = 1;
    double amplitude = 0.5;  // of full scale
};

// The tone's samples, interleaved, as floats in [-1, 1].
inline std::vector<float> toneSamples(const Tone& t) {
    size_t frames = size_t(t.seconds * t.rate);
    std::vector<float> out(frames * size_t(t.channels));
    for (size_t i = 0; i < frames; ++i) {
        float v = float(t.amplitude * std::sin(2 * M_PI * t.frequency * double(i) / t.rate));
        for (int c = 0; c < t.channels; ++c) out[i * size_t(t.channels) + size_t(c)] = v;
    }
    return out;
}

// Writes `tone` to `path` in `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...).
inline void writeTone(const std::string& path, int format, const Tone& tone = {}) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    std::vector<float> samples = toneSamples(tone);
    sf_writef_float(f, samples.data(), sf_count_t(samples.size() / size_t(tone.channels)));
    sf_close(f);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
    return core::readFile(path).value_or("");
}

// Decoded audio: interleaved floats.
struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    float at(size_t frame, int channel) const { return samples[frame * size_t(channels) + size_t(channel)]; }
};

inline Decoded readSound(const std::string& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.rate = info.samplerate;
    d.channels = info.channels;
    d.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, d.samples.data(), info.frames);
    sf_close(f);
    return d;
}

// The loudest |sample| of `channel` in frames [from, to).
inline float peak(const Decoded& d, int channel, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < d.frames(); ++i) p = std::max(p, std::fabs(d.at(i, channel)));
    return p;
}

// First frame whose |sample| on any channel exceeds `threshold`, from `from`.
inline size_t firstSound(const Decoded& d, size_t from = 0, float threshold = 0.01f) {
    for (size_t i = from; i < d.frames(); ++i)
        for (int c = 0; c < d.channels; ++c)
            if (std::fabs(d.at(i, c)) > threshold) return i;
    return d.frames();
}

// Selects OpenAL Soft's null output (no sound, real-time mixing).
inline void useNullOutput() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("ALSOFT_CONF");
}

// Selects OpenAL Soft's wave writer: 44.1 kHz 16-bit stereo into `wavePath`,
// without limiter or dither so that levels can be compared. The file is
// complete once the device is closed.
inline void useWaveOutput(const core::testing::TempDir& dir, const std::string& wavePath) {
    std::string conf = dir.file("alsoft.conf");
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                           "output-limiter = false\ndither = false\nhrtf = false\n"
                           "[wave]\nfile = "
                        << wavePath << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

// Runs the main loop until `done` (checked each iteration) or the guard. A
// ticking timer ends each iteration soon, so that conditions other threads
// change without posting anything are seen.
inline bool runUntil(const std::function<bool()>& done, double guard = kGuardSeconds) {
    core::Ref<core::Timer> tick = core::Timer::scheduledTimer(
        0.005, [](core::Timer*) {}, true);
    bool result = core::RunLoop::main()->runUntil(done, guard);
    tick->invalidate();
    return result;
}

// Runs the main loop for `seconds` of real time.
inline void runFor(double seconds) {
    core::RunLoop::main()->runUntil([] { return false; }, seconds);
}

}  // namespace soundtest
