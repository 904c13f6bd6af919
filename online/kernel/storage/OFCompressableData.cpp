/*
 * Turns blobs into containers and back, and deflates or inflates bare zlib streams. Packing goes
 * through pack(), which answers nullopt when the blob is to stay raw; container reading ends in
 * inflateContainer(), which checks the stated size before it allocates. An object holds either raw
 * bytes or a stream stripped of its header, told apart by a nonzero m_uncompressedSize. The
 * disable switch makes packing and uncompressedDataFromSerializedData() pass bytes through, while
 * uncompress() and uncompressedData() still inflate a held stream.
 */
#include "online/kernel/storage/OFCompressableData.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

std::atomic<bool> s_compressionDisabled{false};
std::atomic<bool> s_verbose{false};

bool startsWithMagic(std::string_view block) {
    return block.size() >= OFCompressableData::kMagic.size() &&
           block.substr(0, OFCompressableData::kMagic.size()) == OFCompressableData::kMagic;
}

void report(ContainerError* out, ContainerError error) {
    if (out) *out = error;
}

// Needs at least four bytes; callers check the header length first. Going through uint8_t keeps a
// byte above 0x7f from being sign-extended over the higher ones. The bytes 00 01 00 00 read as
// 256.
uint32_t readLittleEndian32(std::string_view bytes) {
    return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
           uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
}

void appendLittleEndian32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xff));
}

}  // namespace

const char* describeContainerError(ContainerError error) {
    switch (error) {
        case ContainerError::None:
            return "";
        case ContainerError::ShortHeader:
            return "the container is shorter than its 12-byte header";
        case ContainerError::SizeOverCap:
            return "the container states a size above the 64 MiB limit";
        case ContainerError::ImpossibleRatio:
            return "the container states a size its stream cannot inflate to (a decompression bomb)";
        case ContainerError::SizeMismatch:
            return "the container's stream inflates to another size than stated";
        case ContainerError::DamagedStream:
            return "the container's zlib stream is damaged";
    }
    return "unknown container error";
}

std::optional<std::string> deflateBareZlib(std::string_view data) {
    // uLong can be narrower than size_t. The bound keeps the casts below from cutting the length
    // and leaves compressBound() headroom for its small surcharge.
    if (data.size() > ULONG_MAX / 2) return std::nullopt;
    uLongf length = compressBound(uLong(data.size()));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(length);
    return out;
}

// Inflates in rounds into a buffer that grows until zlib reports the end of the stream or the cap
// is reached. A 100-byte stream starts with 200 bytes of room and gains 100 at a time, never
// passing maxOutput.
std::optional<std::string> inflateBareZlib(std::string_view stream, size_t maxOutput, ContainerError* error) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        report(error, ContainerError::DamagedStream);
        return std::nullopt;
    }
    std::string out;
    out.resize(std::min(maxOutput, std::max<size_t>(stream.size() * 2, 64)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(std::min<size_t>(stream.size(), UINT_MAX));
    size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size()) {
            if (out.size() >= maxOutput) break;  // more would pass the cap
            out.resize(std::min(maxOutput, out.size() + std::max<size_t>(stream.size(), 64)));
        }
        // Set again each round because resize() may have moved the buffer; `produced` is the
        // offset that survives the move.
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = uInt(std::min<size_t>(out.size() - produced, UINT_MAX));
        const uInt before = z.avail_out;
        status = inflate(&z, Z_SYNC_FLUSH);
        // The drop in avail_out is what this round wrote, even when inflate() returned an error.
        produced += before - z.avail_out;
        // With no input left and no progress possible, the stream ended before its final block or
        // checksum. Leaving the loop here keeps the next line from retrying for ever.
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
        if (status == Z_BUF_ERROR) status = Z_OK;             // only the output was full
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        // Without a proper stream end, a full buffer at the cap counts as too large and anything
        // else as damaged.
        report(error, produced >= maxOutput ? ContainerError::SizeOverCap : ContainerError::DamagedStream);
        return std::nullopt;
    }
    out.resize(produced);
    report(error, ContainerError::None);
    return out;
}

std::string OFCompressableData::serializedDataFromData(std::string_view data) {
    // While compression is disabled even a blob that begins with the magic is stored as it is;
    // reading under the same setting returns it unchanged too.
    std::optional<std::string> container = isCompressionDisabled() ? std::nullopt : pack(data);
    return container ? std::move(*container) : std::string(data);
}

std::optional<std::string> OFCompressableData::uncompressedDataFromSerializedData(std::string_view block,
                                                                                  ContainerError* error) {
    report(error, ContainerError::None);
    if (isCompressionDisabled()) return std::string(block);
    if (!startsWithMagic(block)) return std::string(block);
    if (block.size() < kHeaderSize) {
        report(error, ContainerError::ShortHeader);
        return std::nullopt;
    }
    const uint32_t statedSize = readLittleEndian32(block.substr(kMagic.size(), 4));
    // Refused here because inflateContainer() would accept a stated size of 0 with a stream that
    // inflates to nothing.
    if (statedSize == 0) {
        report(error, ContainerError::SizeMismatch);
        return std::nullopt;
    }
    return inflateContainer(statedSize, block.substr(kHeaderSize), error);
}

OFCompressableData OFCompressableData::dataWithBytes(std::string_view bytes, bool compress) {
    OFCompressableData data;
    data.m_data.assign(bytes);
    if (compress) data.compress();
    return data;
}

// Only splits the block: the size limits and the stream are not checked until uncompress() or
// uncompressedData() runs. The disable switch plays no part here.
OFCompressableData OFCompressableData::dataWithSerializedData(std::string_view block, ContainerError* error) {
    report(error, ContainerError::None);
    OFCompressableData data;
    if (startsWithMagic(block) && block.size() >= kHeaderSize) {
        data.m_uncompressedSize = readLittleEndian32(block.substr(kMagic.size(), 4));
        data.m_data.assign(block.substr(kHeaderSize));
        // Packing never writes a container of size 0 (an empty blob stays
        // raw); one that says so lies about its stream.
        if (data.m_uncompressedSize == 0) report(error, ContainerError::SizeMismatch);
        return data;
    }
    if (startsWithMagic(block)) report(error, ContainerError::ShortHeader);
    data.m_data.assign(block);
    return data;
}

void OFCompressableData::setDisableCompression(bool disabled) {
    s_compressionDisabled = disabled;
}

bool OFCompressableData::isCompressionDisabled() {
    return s_compressionDisabled;
}

void OFCompressableData::setVerbose(bool verbose) {
    s_verbose = verbose;
}

bool OFCompressableData::isVerbose() {
    return s_verbose;
}

void OFCompressableData::compress() {
    if (isCompressionDisabled()) return;
    std::optional<std::string> container = pack(m_data);
    if (!container) return;
    // Taken before m_data is replaced, since it must be the blob's length and not the stream's.
    // The cast loses nothing because pack() refuses blobs above the 64 MiB cap.
    m_uncompressedSize = uint32_t(m_data.size());
    m_data = container->substr(kHeaderSize);
}

// Wrapping must save at least one byte. A 100-byte blob with an 88-byte stream would make a
// container of 100 and stays raw; with an 87-byte stream it is wrapped into 99.
std::optional<std::string> OFCompressableData::pack(std::string_view blob) {
    if (blob.empty() || blob.size() > kMaxUncompressedSize) return std::nullopt;
    uLongf length = compressBound(uLong(blob.size()));
    // Room for the header plus zlib's worst case, so the stream is written straight to its final
    // place. The header is filled in once wrapping is decided, and the last resize() trims the
    // unused tail.
    std::string container(kHeaderSize + length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(container.data() + kHeaderSize), &length,
                  reinterpret_cast<const Bytef*>(blob.data()), uLong(blob.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    // A blob that begins with the magic is always wrapped, so that it is never
    // read back as a container.
    if (blob.size() <= length + kHeaderSize && !startsWithMagic(blob)) return std::nullopt;
    container.replace(0, kMagic.size(), kMagic);
    std::string size;
    appendLittleEndian32(size, uint32_t(blob.size()));
    container.replace(kMagic.size(), 4, size);
    container.resize(kHeaderSize + length);
    return container;
}

bool OFCompressableData::uncompress(ContainerError* error) {
    if (!isCompressed()) {
        report(error, ContainerError::None);
        return true;
    }
    // The held bytes are replaced only after the whole stream has inflated, so a failure leaves
    // the object as it was. Clearing the size afterwards marks the bytes as raw.
    std::optional<std::string> blob = uncompressedData(error);
    if (!blob) return false;
    m_data = std::move(*blob);
    m_uncompressedSize = 0;
    return true;
}

std::optional<std::string> OFCompressableData::uncompressedData(ContainerError* error) const {
    if (!isCompressed()) {
        report(error, ContainerError::None);
        return m_data;
    }
    return inflateContainer(m_uncompressedSize, m_data, error);
}

std::optional<std::string> OFCompressableData::inflateContainer(uint32_t statedSize, std::string_view stream,
                                                                ContainerError* error) {
    report(error, ContainerError::None);
    // Both size checks come before the buffer is allocated, because the stated size is just a
    // number read from the block. For a 10-byte stream the ratio check below allows at most 1032 *
    // 10 + 1032 = 11,352 bytes.
    if (statedSize > kMaxUncompressedSize) {
        report(error, ContainerError::SizeOverCap);
        return std::nullopt;
    }
    // zlib's stream header and checksum take 6 bytes; the rest cannot inflate
    // to more than kMaxInflateRatio times its length.
    if (uint64_t(statedSize) > kMaxInflateRatio * uint64_t(stream.size()) + kMaxInflateRatio) {
        report(error, ContainerError::ImpossibleRatio);
        return std::nullopt;
    }
    // One byte of room past the stated size tells a stream that inflates to
    // more (a lying size) from one whose checksum is missing (damaged).
    std::string out(size_t(statedSize) + 1, '\0');
    uLongf length = uLongf(out.size());
    const int status = ::uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                    reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    // With a stated size of 100 the buffer holds 101 bytes. A stream of 101 bytes fits but gives
    // the wrong length, one of 200 overflows the buffer, and one of 90 ends early; all three are
    // mismatches.
    if (status == Z_BUF_ERROR || (status == Z_OK && length != statedSize)) {
        report(error, ContainerError::SizeMismatch);
        return std::nullopt;
    }
    if (status != Z_OK) {
        report(error, ContainerError::DamagedStream);
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// Rebuilds the 12-byte header in front of the held stream without compressing again, so a
// container split by dataWithSerializedData() comes back byte for byte, apart from one stating
// size 0.
std::string OFCompressableData::serializedData() const {
    if (!isCompressed()) return m_data;
    std::string block;
    block.reserve(kHeaderSize + m_data.size());
    block.append(kMagic);
    appendLittleEndian32(block, m_uncompressedSize);
    block.append(m_data);
    return block;
}
