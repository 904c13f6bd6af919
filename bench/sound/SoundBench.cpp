// Decode-and-load of a 10-second stereo effect (44.1 kHz) into an OpenAL
// buffer: through CDSoundEngine::loadBuffer (path resolution, the reader
// chosen by extension, checks, the buffer table, unloading the previous
// load) against the baseline of libsndfile decoding the file to 16-bit PCM
// plus one alBufferData, on OpenAL Soft's null output. After Google
// Benchmark's table, a summary prints both times per kind and their ratio
// (ours / baseline; below 1 is faster). Each side witnesses its work
// (bench::witnessWork): the loads that left a buffer ready, the loads whose
// every frame was decoded.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "sound/CDSoundEngine.h"

namespace {

struct Kind {
    const char* name;
    const char* file;
    int format;
};
const Kind kKinds[] = {
    {"wav", "effect.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"caf", "effect.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    {"mp3", "effect.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

std::string gDir;
core::Ref<CDSoundEngine> gEngine;

std::string pathOf(const Kind& k) {
    return gDir + "/" + k.file;
}

// Ten seconds of a two-tone chord, stereo, at 44.1 kHz.
void writeEffect(const Kind& k) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = k.format;
    SNDFILE* f = sf_open(pathOf(k).c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", pathOf(k).c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    std::vector<float> frame(2 * 44100);
    for (int second = 0; second < 10; ++second) {
        for (int i = 0; i < 44100; ++i) {
            double t = second + i / 44100.0;
            frame[2 * i] = float(0.3 * std::sin(2 * M_PI * 440 * t));
            frame[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * 660 * t));
        }
        sf_writef_float(f, frame.data(), 44100);
    }
    sf_close(f);
}

void EngineLoad(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    double loaded = 0;
    for (auto _ : state) {
        if (!gEngine->loadBuffer(0, pathOf(k))) state.SkipWithError("load failed");
        loaded += gEngine->bufferState(0) == kCDBufferStateReady;
    }
    state.SetLabel(k.name);
    bench::witnessWork(state, loaded);
}

void BaselineLoad(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    std::vector<short> pcm;
    double loaded = 0;
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* f = sf_open(pathOf(k).c_str(), SFM_READ, &info);
        pcm.resize(size_t(info.frames) * size_t(info.channels));
        sf_count_t frames = sf_readf_short(f, pcm.data(), info.frames);
        sf_close(f);
        alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(frames * info.channels * 2), info.samplerate);
        benchmark::DoNotOptimize(pcm.data());
        loaded += frames > 0 && frames == info.frames;
    }
    alDeleteBuffers(1, &buffer);
    bench::witnessWork(state, loaded);
    state.SetLabel(k.name);
}

BENCHMARK(EngineLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    gDir = (std::filesystem::temp_directory_path() / "vt-bench-sound").string();
    std::filesystem::create_directories(gDir);
    for (const Kind& k : kKinds) writeEffect(k);
    gEngine = CDSoundEngine::soundEngine();
    if (!gEngine->functioning()) {
        std::fprintf(stderr, "no OpenAL output\n");
        return 1;
    }
    std::vector<bench::Row> rows;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const std::string arg = "/" + std::to_string(i);
        rows.push_back({kKinds[i].name, "EngineLoad" + arg, "BaselineLoad" + arg});
    }
    const int status = bench::runWithRatios(argc, argv, rows,
                                            "(10-second stereo effect, decode and load; real time per load)");
    gEngine = nullptr;
    if (!getenv("VT_BENCH_KEEP")) std::filesystem::remove_all(gDir);
    return status;
}
