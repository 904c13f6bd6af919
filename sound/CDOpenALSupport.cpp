/*
 * Reads a sound file into one block of PCM that OpenAL can take, reporting byte size, format and
 * sample rate through the out parameters. CDGetOpenALAudioData chooses by extension between a
 * reader that converts and one that copies WAV data as it stands. Both log and return null on
 * failure, and write the out parameters only on success. Bundle-relative names are turned into
 * full paths separately, by CDUtilities.
 */
#include "sound/CDOpenALSupport.h"

#include <strings.h>
#include <new>

#include "platform/audio/AudioFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace {

// The extension of the last path component, without the dot ("" for none).
std::string pathExtension(const std::string& path) {
    // Looking only behind the last slash keeps dots in directory names out: "a.b/hit" has no
    // extension, "a.b/hit.wav" gives "wav".
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // A name whose only dot comes first, such as ".wav", counts as having no extension.
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// Returns null so that a reader can log the reason and leave in one statement.
CDAudioData refuse(const char* reader, const std::string& path, const std::string& why) {
    core::log("%s: cannot load \"%s\": %s", reader, path.c_str(), why.c_str());
    return nullptr;
}

CDAudioData allocate(uint64_t bytes) {
    // At least one byte, so that an empty sound is still "data".
    return CDAudioData(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
}

}  // namespace

CDAudioData CDGetOpenALAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                                 ALsizei& outSampleRate) {
    std::string ext = pathExtension(path);
    // The comparison ignores case, so "HIT.WAV" is read as WAV too, and so is a file without an
    // extension. Everything else goes to the converting reader.
    if (!ext.empty() && strcasecmp(ext.c_str(), "wav") != 0)
        return CDloadCafAudioData(path, outDataSize, outDataFormat, outSampleRate);
    return CDloadWaveAudioData(path, outDataSize, outDataFormat, outSampleRate);
}

CDAudioData CDloadCafAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                               ALsizei& outSampleRate) {
    const char* kReader = "CDloadCafAudioData";
    core::Error error;
    core::Ref<audio::ConvertingAudioFile> file = audio::ConvertingAudioFile::openPath(path, &error);
    if (!file) return refuse(kReader, path, error.message);
    const audio::StreamDescription& fileFormat = file->fileDataFormat();
    if (fileFormat.channelsPerFrame > 2) return refuse(kReader, path, "more than two channels");
    // Keeps the file's own rate and channel count, so only the sample encoding changes. A 16-bit
    // stereo frame takes 4 bytes, so 44100 frames need 176400.
    audio::StreamDescription client =
        audio::pcm16Description(fileFormat.sampleRate, fileFormat.channelsPerFrame);
    if (!file->setClientDataFormat(client, &error)) return refuse(kReader, path, error.message);
    // In 64 bits: a long file must not wrap round to a short block.
    uint64_t size = uint64_t(file->fileLengthFrames()) * client.bytesPerFrame;
    // Tested before allocating, so an overlong file is turned away without claiming memory for it.
    if (size > audio::kMaxDecodedBytes) return refuse(kReader, path, "decoded sound too long");
    CDAudioData data = allocate(size);
    if (!data) return refuse(kReader, path, "out of memory");
    int64_t frames = file->read(file->fileLengthFrames(), data.get(), &error);
    if (frames < 0) return refuse(kReader, path, error.message);
    // What was actually decoded; a shorter stream leaves no unwritten tail.
    outDataSize = ALsizei(uint64_t(frames) * client.bytesPerFrame);
    outDataFormat = client.channelsPerFrame == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    outSampleRate = ALsizei(fileFormat.sampleRate);
    return data;
}

CDAudioData CDloadWaveAudioData(const std::string& path, ALsizei& outDataSize, ALenum& outDataFormat,
                                ALsizei& outSampleRate) {
    const char* kReader = "CDloadWaveAudioData";
    core::Error error;
    core::Ref<audio::RawAudioFile> file = audio::RawAudioFile::openPath(path, &error);
    if (!file) return refuse(kReader, path, error.message);
    const audio::StreamDescription& f = file->dataFormat();
    // OpenAL's 8-bit formats take unsigned samples and its 16-bit formats signed ones. Since the
    // bytes are copied without conversion, any other pairing has to be refused.
    bool unsigned8 = f.bitsPerChannel == 8 && !(f.formatFlags & audio::kFormatFlagIsSignedInteger);
    bool signed16 = f.bitsPerChannel == 16 && (f.formatFlags & audio::kFormatFlagIsSignedInteger);
    if (f.channelsPerFrame > 2 || f.formatID != audio::kFormatLinearPCM ||
        (f.formatFlags & audio::kFormatFlagIsBigEndian) || !(unsigned8 || signed16))
        return refuse(kReader, path, "not 8- or 16-bit little-endian PCM with one or two channels");
    uint64_t declared = file->audioDataByteCount();
    if (declared > audio::kMaxDecodedBytes) return refuse(kReader, path, "sound data too long");
    CDAudioData data = allocate(declared);
    if (!data) return refuse(kReader, path, "out of memory");
    uint64_t read = file->readBytes(0, declared, data.get());
    // Stricter than the converting reader, which accepts a short stream and reports the smaller
    // size.
    if (read < declared) return refuse(kReader, path, "the file ends before its sound data does");
    outDataSize = ALsizei(read);
    if (f.bitsPerChannel == 16)
        outDataFormat = f.channelsPerFrame == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    else
        outDataFormat = f.channelsPerFrame == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    outSampleRate = ALsizei(f.sampleRate);
    return data;
}

std::string CDUtilities::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    // "fx/hit.wav" is looked up as file "hit.wav" in directory "fx"; a bare name gets an empty
    // directory.
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    core::Bundle* bundle = core::Bundle::mainBundle();
    // A path ending in a slash names no file and comes back unchanged.
    if (!bundle || file.empty()) return path;
    std::optional<std::string> found = bundle->pathForResource(file, "", directory);
    // A failed lookup also returns the path as given, so a result does not prove that the file
    // exists; opening it decides that.
    return found ? *found : path;
}
