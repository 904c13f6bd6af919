#pragma once
// Every sound file the game loads, by its exact name, and how it is written:
// libsndfile converts the rendered floats to 16-bit PCM in WAV or CAF, or
// encodes MPEG-1 Layer III at a constant 160 kbit/s. With the same libraries
// two runs write the same bytes.
//
// Failures throw SoundError naming the file. Rendering and writing use no
// shared state, so different files may be written from different threads.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/gamesounds/Mix.h"

namespace gamesounds {

struct SoundError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class SoundFormat {
    Wav16,  // RIFF WAVE, 16-bit little-endian PCM: the engine reads ".wav" raw
    Caf16,  // CAF, 16-bit linear PCM
    Mp3,    // MPEG-1 Layer III, 160 kbit/s constant
};

struct SoundFile {
    const char* name;
    SoundFormat format;
    int channels;
    Track (*render)();
};

// The nine files in the order the game preloads them.
const std::vector<SoundFile>& gameSoundFiles();

// Writes `track` to `path` in `format`; the track's channel count is the file's.
void writeSound(const std::string& path, SoundFormat format, const Track& track);

// Renders `file` and writes it to `path` (a temporary name beside it first,
// renamed into place, so a failure leaves no half file).
void writeSoundFile(const std::string& path, const SoundFile& file);

// Writes every file that `wants` accepts (all when it is empty) into
// `folder`, which must exist; returns the names written.
std::vector<std::string> writeGameSounds(const std::string& folder,
                                         const std::function<bool(const std::string&)>& wants = {});

}  // namespace gamesounds
