/*
 * Turns a TGA file into a malloc'd record of pixels. tgaLoad reads the whole file into memory,
 * opens a stream over those bytes and runs the steps in a fixed order: header, checks on type,
 * depth and size, pixel data, then the flip. The stream position links the steps, because the
 * header step leaves it at the first pixel byte. Once the record exists, failures are reported
 * through its status, so a non-null result alone does not mean there are pixels.
 */
#include "engine/support/TGAlib.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/ReadFile.h"

namespace {

constexpr int kHeaderSize = 18;
// Bit 5 of the descriptor byte h[17]; when set, the first stored row is the top one.
constexpr uint8_t kTopRowFirst = 0x20;

size_t pixelBytes(const sImageTGA* info) {
    return info->pixelDepth / 8;
}
// Widened before multiplying. A negative side would become a huge number here, so tgaLoad refuses
// sides of zero or less before it uses the count.
uint64_t pixelCount(const sImageTGA* info) {
    return uint64_t(info->width) * uint64_t(info->height);
}
size_t imageBytes(const sImageTGA* info) {
    return size_t(pixelCount(info) * pixelBytes(info));
}

// The fewest bytes that can hold the pixels: the whole image when raw; one
// full run-length packet (a header byte and one pixel) per 128 pixels.
uint64_t minimumPixelBytes(const sImageTGA* info) {
    if (info->type != 10) return pixelCount(info) * pixelBytes(info);
    // Rounds up to whole packets: 300 pixels of 24 bits need (300 + 127) / 128 = 3 packets of 1 +
    // 3 bytes, so at least 12 bytes.
    return (pixelCount(info) + 127) / 128 * (1 + pixelBytes(info));
}

// R and B change places: the file stores B, G, R(, A).
void swapRedBlue(sImageTGA* info) {
    const size_t step = pixelBytes(info);
    // Pixels of 1 or 2 bytes have no separate red and blue bytes to exchange.
    if (step < 3) return;
    unsigned char* p = info->imageData;
    for (uint64_t i = 0, n = pixelCount(info); i < n; ++i, p += step) {
        const unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

}  // namespace

bool tgaLoadHeader(FILE* file, sImageTGA* info) {
    unsigned char h[kHeaderSize];
    if (std::fread(h, 1, kHeaderSize, file) != size_t(kHeaderSize)) {
        info->status = TGA_ERROR_READING_FILE;
        return false;
    }
    const unsigned idLength = h[0];
    const unsigned mapType = h[1];
    info->type = h[2];
    // 16-bit fields are stored low byte first, so they are put together by hand whatever the
    // machine's byte order.
    const unsigned mapLength = h[5] | (h[6] << 8);
    const unsigned mapEntryBits = h[7];
    // Stored signed: a width of 0x8000 or more turns negative and is refused later by tgaLoad.
    info->width = int16_t(h[12] | (h[13] << 8));
    info->height = int16_t(h[14] | (h[15] << 8));
    info->pixelDepth = h[16];
    info->flipped = (h[17] & kTopRowFirst) ? 1 : 0;
    // The pixels follow the image ID and, when present, a colour map.
    long skip = long(idLength);
    // Entry sizes round up to whole bytes, so a 15-bit entry takes 2. A true-colour file may carry
    // a map too, and it has to be skipped to reach the pixels.
    if (mapType == 1) skip += long(mapLength) * long((mapEntryBits + 7) / 8);
    if (skip > 0 && std::fseek(file, skip, SEEK_CUR) != 0) {
        info->status = TGA_ERROR_READING_FILE;
        return false;
    }
    return true;
}

// Needs the header fields filled in and imageData already pointing at imageBytes(info) bytes.
bool tgaLoadImageData(FILE* file, sImageTGA* info) {
    const size_t total = imageBytes(info);
    if (std::fread(info->imageData, 1, total, file) != total) return false;
    swapRedBlue(info);
    return true;
}

bool tgaLoadRLEImageData(FILE* file, sImageTGA* info) {
    const size_t step = pixelBytes(info);
    const size_t pixels = size_t(pixelCount(info));
    // Four bytes fit the deepest pixel tgaLoad lets through (32 bits); another caller must check
    // the depth first.
    unsigned char pixel[4];
    size_t done = 0;
    while (done < pixels) {
        const int header = std::fgetc(file);
        if (header == EOF) return false;
        // A packet never runs past the image, however large its count.
        size_t count = size_t(header & 0x7F) + 1;
        if (count > pixels - done) count = pixels - done;
        unsigned char* dst = info->imageData + done * step;
        // The top bit picks the packet kind and the low seven bits hold the count less one: 0x82
        // reads one pixel and writes it 3 times, 0x02 reads 3 pixels straight into the image.
        if (header & 0x80) {
            if (std::fread(pixel, 1, step, file) != step) return false;
            for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * step, pixel, step);
        } else if (std::fread(dst, 1, count * step, file) != count * step) {
            return false;
        }
        done += count;
    }
    swapRedBlue(info);
    return true;
}

// Swaps rows from the outside in through a one-row buffer. With 5 rows, 0 and 4 then 1 and 3
// change places and row 2 stays. If the buffer cannot be allocated, the rows keep their order and
// flipped stays 1.
void tgaFlipImage(sImageTGA* info) {
    const size_t row = size_t(info->width) * pixelBytes(info);
    auto* tmp = static_cast<unsigned char*>(std::malloc(row));
    if (!tmp) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* a = info->imageData + size_t(y) * row;
        unsigned char* b = info->imageData + size_t(info->height - 1 - y) * row;
        std::memcpy(tmp, a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp, row);
    }
    std::free(tmp);
    info->flipped = 0;
}

sImageTGA* tgaLoad(const char* filename) {
    // Read before the record is reserved: std::bad_alloc from the read
    // leaves nothing behind (the rest below allocates with malloc only).
    const std::optional<std::string> bytes =
        filename ? core::readFile(filename, kMaxTGAFileBytes) : std::optional<std::string>();
    // Zeroed memory makes imageData null, so tgaDestroy works on a record returned from any of the
    // early exits.
    auto* info = static_cast<sImageTGA*>(std::calloc(1, sizeof(sImageTGA)));
    if (!info) return nullptr;
    if (!bytes) {
        info->status = TGA_ERROR_FILE_OPEN;
        return info;
    }
    // The steps below read a stream: they get one over the bytes in memory.
    FILE* file = bytes->empty() ? nullptr : fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb");
    if (!file) {
        info->status = bytes->empty() ? TGA_ERROR_READING_FILE : TGA_ERROR_MEMORY;
        return info;
    }
    if (!tgaLoadHeader(file, info)) {
        std::fclose(file);
        return info;
    }
    const bool supportedType = info->type == 2 || info->type == 3 || info->type == 10;
    const bool goodDepth = info->type == 3
                               ? (info->pixelDepth == 8 || info->pixelDepth == 16)
                               : (info->pixelDepth == 16 || info->pixelDepth == 24 || info->pixelDepth == 32);
    // Tested before supportedType, which is also false for type 1, so that indexed images get
    // their own status.
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
    } else if (!supportedType || !goodDepth || info->width <= 0 || info->height <= 0 ||
               pixelCount(info) > kMaxTGAPixels) {
        info->status = TGA_ERROR_UNSUPPORTED;
    } else if (const long at = std::ftell(file);
               at < 0 || size_t(at) > bytes->size() || bytes->size() - size_t(at) < minimumPixelBytes(info)) {
        info->status = TGA_ERROR_READING_FILE;  // refused before reserving memory for it
    } else if (!(info->imageData = static_cast<unsigned char*>(std::malloc(imageBytes(info))))) {
        info->status = TGA_ERROR_MEMORY;
    } else {
        const bool ok = info->type == 10 ? tgaLoadRLEImageData(file, info) : tgaLoadImageData(file, info);
        if (!ok) {
            info->status = TGA_ERROR_READING_FILE;  // the pixels stay for tgaDestroy
        } else {
            // Set before the flip, because tgaFlipImage replaces it with TGA_ERROR_MEMORY when it
            // fails.
            info->status = TGA_OK;
            if (info->flipped) tgaFlipImage(info);
        }
    }
    std::fclose(file);
    return info;
}

void tgaDestroy(sImageTGA* info) {
    if (!info) return;
    std::free(info->imageData);
    std::free(info);
}
