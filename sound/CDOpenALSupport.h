#pragma once
// Audio-file loading for effects: whole files decoded into PCM that the sound
// engine copies into OpenAL buffers, and the resolution of the names the
// game uses into paths inside the bundle.
//
// WAV files (and files without an extension) go through the raw reader and
// keep their stored 8- or 16-bit little-endian samples; every other
// extension goes through the converting reader and comes back as 16-bit
// PCM. A file that cannot be read gives no data and one log line.
//
// Thread-safe: the functions share no state (the background loader calls
// them from its operation's thread).
#include <AL/al.h>

#include <memory>
#include <string>

// A decoded block of PCM; null for "nothing".
using CDAudioData = std::unique_ptr<unsigned char[]>;

// Chooses the reader by the path's extension (see above).
CDAudioData CDGetOpenALAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                                 ALsizei& outSampleRate);
// The converting reader: any supported file, at most two channels, into
// interleaved 16-bit PCM at the file's rate.
CDAudioData CDloadCafAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                               ALsizei& outSampleRate);
// The raw reader: little-endian linear PCM of 8 (unsigned) or 16 bits, at
// most two channels, bytes as stored.
CDAudioData CDloadWaveAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                                ALsizei& outSampleRate);

class CDUtilities {
public:
    // A path beginning with "/" as it is; otherwise the file of that name in
    // that folder of the main bundle, or the path as given when the bundle
    // has no such file.
    static std::string fullPathFromRelativePath(const std::string& path);
};
