#pragma once
// Reading TGA images: uncompressed true colour (type 2) and grey (type 3),
// and run-length-encoded true colour (type 10), 8, 16, 24 or 32 bits per
// pixel. The loaded rows are always bottom row first; pixels of 3 or 4 bytes
// are in R, G, B(, A) order.
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,   // the header or the pixels are cut short
    TGA_ERROR_INDEXED_COLOR = 3,  // colour-mapped images are not supported
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_UNSUPPORTED = 5,  // another image type, or a bad size or depth
};

struct sImageTGA {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;
    int16_t width;
    int16_t height;
    unsigned char* imageData;  // width × height × pixelDepth / 8 bytes (malloc'd)
    int32_t flipped;           // 1 while the rows are still top row first
};

// The largest TGA file read: a 4096 × 4096 image of 32-bit pixels with room to spare.
inline constexpr size_t kMaxTGAFileBytes = size_t(128) << 20;
// The most pixels an image may have (4096 × 4096); larger headers are refused
// (TGA_ERROR_UNSUPPORTED) before any pixel memory is reserved.
inline constexpr uint64_t kMaxTGAPixels = uint64_t(4096) * 4096;

// Loads the file into a new record (NULL only when the record itself cannot
// be allocated); the status tells the outcome. Free it with tgaDestroy.
// Pixel memory is reserved only once the file holds enough bytes for the
// size its header claims (TGA_ERROR_READING_FILE otherwise).
sImageTGA* tgaLoad(const char* filename);
// The steps of tgaLoad, for an open file positioned at its start.
bool tgaLoadHeader(FILE* file, sImageTGA* info);
bool tgaLoadImageData(FILE* file, sImageTGA* info);
bool tgaLoadRLEImageData(FILE* file, sImageTGA* info);
void tgaFlipImage(sImageTGA* info);
// Frees the pixels and the record; accepts NULL.
void tgaDestroy(sImageTGA* info);
