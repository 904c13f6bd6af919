#pragma once
// Audio-file reading: two readers over libsndfile, modelled on the phone
// platform's file services.
//
//  - ConvertingAudioFile decodes any supported container and codec (CAF,
//    WAV, AIFF, Ogg Vorbis, MP3, ...) into a client PCM layout, frame by
//    frame, with seeking. It is what effects use outside the raw WAV path and
//    what the long-audio player streams from.
//  - RawAudioFile reads a file's audio data bytes as they are stored, with
//    the data format and the data byte count the file's header declares.
//
// Both report failures by return value with a core::Error (domain "audio").
// A reader is used by one thread at a time.
#include <cstdint>
#include <string>

#include "platform/audio/AudioSession.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

typedef struct sf_private_tag SNDFILE;

namespace audio {

inline constexpr const char* kAudioErrorDomain = "audio";

// Format identifiers and flags of a stream description.
inline constexpr uint32_t kFormatLinearPCM = fourCC("lpcm");
inline constexpr uint32_t kFormatFlagIsFloat = 1;
inline constexpr uint32_t kFormatFlagIsBigEndian = 2;
inline constexpr uint32_t kFormatFlagIsSignedInteger = 4;
inline constexpr uint32_t kFormatFlagIsPacked = 8;
inline constexpr uint32_t kFormatFlagsNativeEndian = 0;  // little-endian hosts only

// The largest block of PCM a whole-file decode may produce; longer files are
// refused instead of allocating without bound.
inline constexpr uint64_t kMaxDecodedBytes = 64ull << 20;

// The largest audio file either reader opens (hours of compressed music fit);
// larger files, and anything but a regular file (a folder, a device, a pipe),
// are refused before libsndfile sees them.
inline constexpr uint64_t kMaxAudioFileBytes = 512ull << 20;

struct StreamDescription {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

// Interleaved signed 16-bit native-endian PCM with `channels` channels.
StreamDescription pcm16Description(double sampleRate, uint32_t channels);

class ConvertingAudioFile : public core::Object {
public:
    // The reader over `path`, or null (with `error` set) when the file is
    // missing or not in a format this build can decode.
    static core::Ref<ConvertingAudioFile> openPath(const std::string& path, core::Error* error = nullptr);
    bool initWithPath(const std::string& path, core::Error* error = nullptr);

    // The file's own format (for compressed data: its codec, 0 bits).
    const StreamDescription& fileDataFormat() const { return fileFormat_; }
    // Sets the layout read() produces. Only 16-bit signed packed native PCM
    // with the file's channel count and rate is accepted (no resampling).
    bool setClientDataFormat(const StreamDescription& format, core::Error* error = nullptr);
    const StreamDescription& clientDataFormat() const { return clientFormat_; }
    int64_t fileLengthFrames() const { return frames_; }

    // Reads up to `frames` frames into `data` (frames x bytes per client
    // frame); returns the number read (0 at the end) or -1 on a read error.
    int64_t read(int64_t frames, void* data, core::Error* error = nullptr);
    // Moves the read position; false when the file cannot seek there.
    bool seekToFrame(int64_t frame);
    int64_t tell() const { return position_; }

protected:
    ConvertingAudioFile() = default;
    ~ConvertingAudioFile() override;

private:
    SNDFILE* file_ = nullptr;
    StreamDescription fileFormat_;
    StreamDescription clientFormat_;
    int64_t frames_ = 0;
    int64_t position_ = 0;
};

class RawAudioFile : public core::Object {
public:
    static core::Ref<RawAudioFile> openPath(const std::string& path, core::Error* error = nullptr);
    bool initWithPath(const std::string& path, core::Error* error = nullptr);

    // The stored data format; linear PCM carries the big-endian flag when
    // the samples are stored big-endian.
    const StreamDescription& dataFormat() const { return format_; }
    // The audio data size the header declares (for WAV files the data
    // chunk's size, which a truncated file does not reach).
    uint64_t audioDataByteCount() const { return declaredBytes_; }
    // Copies up to `count` stored bytes starting at `offset` (a multiple of
    // the frame size) into `out`; returns how many were copied.
    uint64_t readBytes(uint64_t offset, uint64_t count, void* out);

protected:
    RawAudioFile() = default;
    ~RawAudioFile() override;

private:
    SNDFILE* file_ = nullptr;
    StreamDescription format_;
    uint64_t declaredBytes_ = 0;
};

}  // namespace audio
