/*
 * Holds the table of sounds and turns its entries into files on disk. writeGameSounds walks the
 * table, writeSoundFile runs an entry's render function and chooses a temporary path, and
 * writeSound passes the samples to libsndfile. Only a finished file is renamed to its real name. A
 * failure travels up as SoundError and ends the run, leaving the files already renamed in place.
 */
#include "tools/gamesounds/SoundFiles.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "tools/gamesounds/Effects.h"
#include "tools/gamesounds/Music.h"
#include "tools/gamesounds/Synth.h"

namespace gamesounds {

namespace {

// A value outside the enum falls through to 0, which names no libsndfile format, so sf_open
// refuses it and writeSound throws.
int libraryFormat(SoundFormat format) {
    switch (format) {
        case SoundFormat::Wav16:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        case SoundFormat::Caf16:
            return SF_FORMAT_CAF | SF_FORMAT_PCM_16;
        case SoundFormat::Mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

// The result of sf_close is dropped here, so this deleter serves the paths that leave by an
// exception; the normal path closes by hand to see the result.
struct CloseFile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// The table stores functions without parameters. A default argument is not part of a function's
// type, so renderMenuTune, which takes an int, needs this wrapper.
Track renderMenuTuneOnce() {
    return renderMenuTune(1);
}
Track renderGameTuneOnce() {
    return renderGameTune(1);
}

}  // namespace

const std::vector<SoundFile>& gameSoundFiles() {
    static const std::vector<SoundFile> kFiles = {
        {"car racing background music.mp3", SoundFormat::Mp3, 2, renderMenuTuneOnce},
        {"bgmusic.mp3", SoundFormat::Mp3, 2, renderGameTuneOnce},
        {"Flyby2.mp3", SoundFormat::Mp3, 2, renderFlyby},
        {"pickup.caf", SoundFormat::Caf16, 1, renderPickup},
        {"powerReceived.caf", SoundFormat::Caf16, 1, renderPowerReceived},
        {"blast.wav", SoundFormat::Wav16, 1, renderBlast},
        {"shoot.wav", SoundFormat::Wav16, 1, renderShoot},
        {"spark.wav", SoundFormat::Wav16, 1, renderSpark},
        {"footpath.wav", SoundFormat::Wav16, 1, renderFootpath},
    };
    return kFiles;
}

void writeSound(const std::string& path, SoundFormat format, const Track& track) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = track.channels();
    info.format = libraryFormat(format);
    std::unique_ptr<SNDFILE, CloseFile> file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) throw SoundError(path + ": " + sf_strerror(nullptr));
    if (format == SoundFormat::Mp3) {
        // Constant bit rate; level 0.5 is 160 kbit/s.
        int mode = SF_BITRATE_MODE_CONSTANT;
        double level = 0.5;
        sf_command(file.get(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(file.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    const std::vector<float> samples = track.toFloat();
    // The count is in frames, not samples: a stereo track of 1411200 frames supplies 2822400
    // floats.
    if (sf_writef_float(file.get(), samples.data(), track.frames()) != track.frames())
        throw SoundError(path + ": " + sf_strerror(file.get()));
    // Closing writes out what is still buffered and can fail, so its result counts. release()
    // gives up ownership first, or the deleter would close the handle twice.
    if (sf_close(file.release()) != 0) throw SoundError(path + ": could not finish the file");
}

void writeSoundFile(const std::string& path, const SoundFile& file) {
    const Track track = file.render();
    if (track.channels() != file.channels)
        throw SoundError(std::string(file.name) + ": rendered with the wrong number of channels");
    // The temporary keeps the extension: libsndfile checks it against the format.
    const std::filesystem::path final(path);
    // Staying in the same folder keeps the rename within one file system. For example,
    // "out/blast.wav" is first written as "out/.partial-blast.wav".
    const std::filesystem::path partial = final.parent_path() / (".partial-" + final.filename().string());
    writeSound(partial.string(), file.format, track);
    std::error_code ec;
    std::filesystem::rename(partial, final, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw SoundError(path + ": " + ec.message());
    }
}

std::vector<std::string> writeGameSounds(const std::string& folder,
                                         const std::function<bool(const std::string&)>& wants) {
    std::vector<std::string> written;
    for (const SoundFile& file : gameSoundFiles()) {
        // An empty std::function tests false and would throw if called, so it is tested first.
        if (wants && !wants(file.name)) continue;
        writeSoundFile(folder + "/" + file.name, file);
        written.emplace_back(file.name);
    }
    return written;
}

}  // namespace gamesounds
