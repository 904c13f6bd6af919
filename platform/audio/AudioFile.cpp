/*
 * Opens audio files through libsndfile and hands out their samples in two ways: decoded to 16-bit
 * PCM, or as the bytes that are stored. Both readers go through openFile, which lets only a
 * regular file of limited size reach the library, and describeFile, which turns the library's
 * format code into a StreamDescription. The decoding reader needs an accepted client format before
 * its first read and then keeps a running frame position. The raw reader seeks afresh for each
 * request and prefers the byte count in a WAV header to the library's frame count.
 */
#include "platform/audio/AudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/Format.h"

namespace audio {

namespace {

void fail(core::Error* error, int code, const std::string& message) {
    core::setError(error, kAudioErrorDomain, code, message);
}

// A descriptor on the regular file at `path` of at most kMaxAudioFileBytes;
// -1 with `error` set otherwise. O_NONBLOCK keeps a pipe from blocking the open.
int openRegularFile(const std::string& path, core::Error* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail(error, SF_ERR_SYSTEM,
             core::format("cannot open \"%s\": %s", path.c_str(), std::strerror(errno)));
        return -1;
    }
    struct stat info {};
    std::string problem;
    // The checks run on the open descriptor, not on the path, so they hold for the very file that
    // is read afterwards. A file of exactly kMaxAudioFileBytes still passes.
    if (::fstat(fd, &info) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        problem = "not a regular file";
    else if (uint64_t(info.st_size) > kMaxAudioFileBytes)
        problem = core::format("larger than %llu bytes", static_cast<unsigned long long>(kMaxAudioFileBytes));
    if (!problem.empty()) {
        ::close(fd);
        fail(error, SF_ERR_UNRECOGNISED_FORMAT,
             core::format("cannot open \"%s\": %s", path.c_str(), problem.c_str()));
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

SNDFILE* openFile(const std::string& path, SF_INFO& info, core::Error* error) {
    // libsndfile wants the format field zeroed before opening for reading, since it fills the
    // structure in itself.
    std::memset(&info, 0, sizeof info);
    const int fd = openRegularFile(path, error);
    if (fd < 0) return nullptr;
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd on every way out
    if (!f) {
        // With no handle to ask, a null argument makes libsndfile report the error of the last
        // failed open.
        fail(error, sf_error(nullptr),
             core::format("cannot open \"%s\": %s", path.c_str(), sf_strerror(nullptr)));
        return nullptr;
    }
    // Callers convert the channel count to unsigned and multiply by the frame count, so values
    // that would make those results meaningless stop here.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(f);
        fail(error, SF_ERR_MALFORMED_FILE, core::format("\"%s\" has no usable audio stream", path.c_str()));
        return nullptr;
    }
    return f;
}

// The identifier and sample width of a libsndfile codec.
void describeCodec(int subtype, uint32_t& formatID, uint32_t& bits, uint32_t& flags) {
    // Starts from packed linear PCM with no width. The PCM cases add width and sample type, while
    // the compressed ones replace the identifier, clear the flags and leave the width at 0.
    formatID = kFormatLinearPCM;
    flags = kFormatFlagIsPacked;
    bits = 0;
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
            bits = 8, flags |= kFormatFlagIsSignedInteger;
            break;
        // Unsigned samples are marked by the absence of both the signed and the float flag.
        case SF_FORMAT_PCM_U8:
            bits = 8;
            break;
        case SF_FORMAT_PCM_16:
            bits = 16, flags |= kFormatFlagIsSignedInteger;
            break;
        case SF_FORMAT_PCM_24:
            bits = 24, flags |= kFormatFlagIsSignedInteger;
            break;
        case SF_FORMAT_PCM_32:
            bits = 32, flags |= kFormatFlagIsSignedInteger;
            break;
        case SF_FORMAT_FLOAT:
            bits = 32, flags |= kFormatFlagIsFloat;
            break;
        case SF_FORMAT_DOUBLE:
            bits = 64, flags |= kFormatFlagIsFloat;
            break;
        case SF_FORMAT_VORBIS:
            formatID = fourCC("vorb"), flags = 0;
            break;
        case SF_FORMAT_MPEG_LAYER_III:
            formatID = fourCC(".mp3"), flags = 0;
            break;
        case SF_FORMAT_IMA_ADPCM:
            formatID = fourCC("ima4"), flags = 0;
            break;
        case SF_FORMAT_ULAW:
            formatID = fourCC("ulaw"), flags = 0;
            break;
        case SF_FORMAT_ALAW:
            formatID = fourCC("alaw"), flags = 0;
            break;
        default:
            formatID = fourCC("cmpr"), flags = 0;
            break;
    }
}

StreamDescription describeFile(SNDFILE* f, const SF_INFO& info) {
    StreamDescription d;
    d.sampleRate = info.samplerate;
    d.channelsPerFrame = uint32_t(info.channels);
    d.framesPerPacket = 1;
    // The mask strips the container and byte-order bits from the format code, leaving the codec.
    describeCodec(info.format & SF_FORMAT_SUBMASK, d.formatID, d.bitsPerChannel, d.formatFlags);
    if (d.formatID == kFormatLinearPCM) {
        // For 16-bit stereo this gives 16 / 8 * 2 = 4 bytes. Compressed codecs skip the block and
        // keep 0 bytes per frame, which readBytes() tests before dividing.
        d.bytesPerFrame = d.bytesPerPacket = d.bitsPerChannel / 8 * d.channelsPerFrame;
        // Stored in the other byte order than this little-endian host.
        if (d.bitsPerChannel > 8 && sf_command(f, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE)
            d.formatFlags |= kFormatFlagIsBigEndian;
    }
    return d;
}

uint32_t le32(const unsigned char* p) {
    // The top byte is widened first because shifting a promoted int left by 24 could run into its
    // sign bit. The bytes 24 08 00 00 (hex) give 0x0824, or 2084.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// The data-chunk size a RIFF/WAVE header declares; 0 when the file is not
// RIFF or leaves the size open (0 or all ones, as streaming writers do).
uint64_t declaredWaveDataSize(const std::string& path) {
    // This separate descriptor has its own file offset, so walking the header does not move
    // libsndfile's read position. Failures are not reported, as the caller has a fallback for 0.
    const int fd = openRegularFile(path, nullptr);
    if (fd < 0) return 0;
    std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "rb"), std::fclose);
    // When fdopen fails it has not taken over the descriptor, so it is closed by hand; after
    // success fclose does that.
    if (!f) {
        ::close(fd);
        return 0;
    }
    unsigned char head[12];
    if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return 0;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, 8, f.get()) == 8) {
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) return size == 0xFFFFFFFFu ? 0 : size;
        // RIFF chunks are padded to even length, so a 5-byte chunk is skipped with 6 bytes. With a
        // 16-byte chunk first, the next chunk header starts at 12 + 8 + 16 = 36.
        if (std::fseek(f.get(), long(size) + (size & 1), SEEK_CUR) != 0) return 0;
    }
    return 0;
}

}  // namespace

StreamDescription pcm16Description(double sampleRate, uint32_t channels) {
    StreamDescription d;
    d.sampleRate = sampleRate;
    d.formatID = kFormatLinearPCM;
    d.formatFlags = kFormatFlagIsSignedInteger | kFormatFlagIsPacked | kFormatFlagsNativeEndian;
    d.framesPerPacket = 1;
    d.bytesPerPacket = d.bytesPerFrame = 2 * channels;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = 16;
    return d;
}

// ConvertingAudioFile

core::Ref<ConvertingAudioFile> ConvertingAudioFile::openPath(const std::string& path, core::Error* error) {
    return core::makeInitialised(new ConvertingAudioFile,
                                 [&](ConvertingAudioFile& f) { return f.initWithPath(path, error); });
}

bool ConvertingAudioFile::initWithPath(const std::string& path, core::Error* error) {
    SF_INFO info;
    file_ = openFile(path, info, error);
    if (!file_) return false;
    fileFormat_ = describeFile(file_, info);
    frames_ = info.frames;
    return true;
}

ConvertingAudioFile::~ConvertingAudioFile() {
    if (file_) sf_close(file_);
}

bool ConvertingAudioFile::setClientDataFormat(const StreamDescription& format, core::Error* error) {
    // Builds the one acceptable layout from the file's own rate and channel count and compares
    // field by field. A refusal leaves any earlier client format in force.
    const StreamDescription wanted = pcm16Description(fileFormat_.sampleRate, fileFormat_.channelsPerFrame);
    if (format.formatID != wanted.formatID || format.formatFlags != wanted.formatFlags ||
        format.bitsPerChannel != 16 || format.channelsPerFrame != wanted.channelsPerFrame ||
        format.bytesPerFrame != wanted.bytesPerFrame || format.bytesPerPacket != wanted.bytesPerPacket ||
        format.framesPerPacket != 1 || format.sampleRate != wanted.sampleRate) {
        fail(error, SF_ERR_UNSUPPORTED_ENCODING,
             "client format must be 16-bit native PCM at the file's rate");
        return false;
    }
    clientFormat_ = format;
    return true;
}

int64_t ConvertingAudioFile::read(int64_t frames, void* data, core::Error* error) {
    // A zero identifier is the default of StreamDescription, so it means that no client format has
    // been accepted yet.
    if (clientFormat_.formatID == 0) {
        fail(error, SF_ERR_UNSUPPORTED_ENCODING, "no client format set");
        return -1;
    }
    sf_count_t n = sf_readf_short(file_, static_cast<short*>(data), frames);
    // A short count alone is the normal end of the file; it is a failure only if libsndfile also
    // recorded an error. In that case position_ stays where it was, even if some frames were
    // delivered.
    if (n < 0 || (n < frames && sf_error(file_) != SF_ERR_NO_ERROR)) {
        fail(error, sf_error(file_), sf_strerror(file_));
        return -1;
    }
    position_ += n;
    return n;
}

bool ConvertingAudioFile::seekToFrame(int64_t frame) {
    // The frame just past the last one is allowed: seeking there succeeds and the next read
    // returns 0.
    if (frame < 0 || frame > frames_) return false;
    if (sf_seek(file_, frame, SEEK_SET) < 0) return false;
    position_ = frame;
    return true;
}

// RawAudioFile

core::Ref<RawAudioFile> RawAudioFile::openPath(const std::string& path, core::Error* error) {
    return core::makeInitialised(new RawAudioFile,
                                 [&](RawAudioFile& f) { return f.initWithPath(path, error); });
}

bool RawAudioFile::initWithPath(const std::string& path, core::Error* error) {
    SF_INFO info;
    file_ = openFile(path, info, error);
    if (!file_) return false;
    format_ = describeFile(file_, info);
    declaredBytes_ = declaredWaveDataSize(path);
    // Files without a declared WAV size fall back to frames times frame size: 1000 frames of 4
    // bytes give 4000. For compressed data this product is 0, because bytesPerFrame is 0.
    if (declaredBytes_ == 0) declaredBytes_ = uint64_t(info.frames) * format_.bytesPerFrame;
    return true;
}

RawAudioFile::~RawAudioFile() {
    if (file_) sf_close(file_);
}

uint64_t RawAudioFile::readBytes(uint64_t offset, uint64_t count, void* out) {
    if (format_.formatID != kFormatLinearPCM || format_.bytesPerFrame == 0) return 0;
    if (offset % format_.bytesPerFrame != 0) return 0;
    // The library seeks in frames, so byte offset 4000 with 4-byte frames becomes frame 1000. The
    // modulo test above guarantees an exact division.
    if (sf_seek(file_, sf_count_t(offset / format_.bytesPerFrame), SEEK_SET) < 0) return 0;
    // The library reads raw data in whole frames, so a request for 10 bytes with 4-byte frames is
    // cut to 8.
    count -= count % format_.bytesPerFrame;  // whole frames only
    sf_count_t n = sf_read_raw(file_, out, sf_count_t(count));
    return n > 0 ? uint64_t(n) : 0;
}

}  // namespace audio
