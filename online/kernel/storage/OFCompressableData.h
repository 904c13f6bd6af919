#pragma once
// The "OFZLHDR0" blob container: a blob packed for storage on the server.
//
// Serialised form: the eight ASCII bytes "OFZLHDR0", the uncompressed size as
// an unsigned 32-bit little-endian number, then a zlib stream (default level,
// zlib header and checksum) of the whole blob. Packing wraps the blob only
// when that saves more than the 12 header bytes, so small or incompressible
// blobs are stored raw; the one exception is a blob that itself begins with
// the magic, which is always wrapped so that reading it back cannot mistake it
// for a container. Reading unpacks a block that begins with the magic and
// hands any other block back unchanged.
//
// Reading refuses a damaged container with a reason (ContainerError): a block
// with the magic but shorter than the header, a stated size above
// kMaxUncompressedSize or above what zlib can reach from the stream's length
// (a decompression bomb), a stream that inflates to a size other than the
// stated one (a lying size) and a stream zlib rejects. Nothing is allocated
// before the size has been checked.
//
// The class-wide switches (compression disabled, verbose) are one value for
// the whole program, set at the client's start-up; they are atomics, so any
// thread may read them. Objects are plain values, used from one thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ContainerError {
    None,
    ShortHeader,      // the magic without the four size bytes
    SizeOverCap,      // stated size above kMaxUncompressedSize
    ImpossibleRatio,  // stated size beyond what the stream's length can inflate to
    SizeMismatch,     // the stream inflates to another size than stated
    DamagedStream,    // zlib refused the stream
};

// A sentence for logs and test failures ("" for None).
const char* describeContainerError(ContainerError error);

class OFCompressableData {
public:
    static constexpr std::string_view kMagic{"OFZLHDR0", 8};
    static constexpr size_t kHeaderSize = 12;
    // The largest blob a container may claim: far above anything the cloud
    // store accepts (262,144 bytes packed), far below what could exhaust memory.
    static constexpr uint32_t kMaxUncompressedSize = 64u << 20;
    // zlib's deflate cannot do better than about 1032:1.
    static constexpr uint64_t kMaxInflateRatio = 1032;

    // Packs `data` (unchanged while compression is disabled).
    static std::string serializedDataFromData(std::string_view data);
    // Unpacks a serialised block (unchanged while compression is disabled);
    // nullopt for a damaged container, its reason in `error` when given.
    static std::optional<std::string> uncompressedDataFromSerializedData(std::string_view block,
                                                                         ContainerError* error = nullptr);

    // A copy of the bytes, compressed when `compress` is true.
    static OFCompressableData dataWithBytes(std::string_view bytes, bool compress);
    // Splits a serialised block: a container's size and stream, or raw bytes.
    // A block with the magic but shorter than the header is kept as raw bytes
    // and reported as ShortHeader through `error`.
    static OFCompressableData dataWithSerializedData(std::string_view block, ContainerError* error = nullptr);

    static void setDisableCompression(bool disabled);
    static bool isCompressionDisabled();
    static void setVerbose(bool verbose);
    static bool isVerbose();

    // Compresses the held bytes when that saves more than the header (or the
    // bytes begin with the magic); does nothing while disabled, when empty or
    // on a zlib failure.
    void compress();
    // Inflates a held stream in place; false (and unchanged) when damaged.
    bool uncompress(ContainerError* error = nullptr);
    // The blob: the inflated stream, or a copy of the raw bytes; nullopt when
    // the stream is damaged.
    std::optional<std::string> uncompressedData(ContainerError* error = nullptr) const;
    // The container when a stream is held, else the raw bytes.
    std::string serializedData() const;
    // The blob's length (the stated size when a stream is held).
    size_t length() const { return m_uncompressedSize != 0 ? m_uncompressedSize : m_data.size(); }

    const std::string& data() const { return m_data; }
    void setData(std::string data) { m_data = std::move(data); }
    uint32_t uncompressedSize() const { return m_uncompressedSize; }
    void setUncompressedSize(uint32_t size) { m_uncompressedSize = size; }
    bool isCompressed() const { return m_uncompressedSize != 0; }

private:
    // The container of a blob, or nullopt when it stays raw (empty, above the
    // cap, not smaller by more than the header, or a zlib failure).
    static std::optional<std::string> pack(std::string_view blob);
    // Inflates a container's stream into exactly `statedSize` bytes, after
    // the cap and ratio checks.
    static std::optional<std::string> inflateContainer(uint32_t statedSize, std::string_view stream,
                                                       ContainerError* error);

    uint32_t m_uncompressedSize = 0;  // 0: m_data holds the blob itself
    std::string m_data;
};

// Inflates a bare zlib stream (no container) of unknown size into at most
// `maxOutput` bytes; nullopt when the stream is damaged, cut short or would
// exceed the cap. Used by the legacy headerless blob packing.
std::optional<std::string> inflateBareZlib(std::string_view stream, size_t maxOutput,
                                           ContainerError* error = nullptr);
// Deflates into a bare zlib stream at the default level; nullopt on a zlib
// failure.
std::optional<std::string> deflateBareZlib(std::string_view data);
