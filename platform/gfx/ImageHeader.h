#pragma once
// What a picture file's header says, read without decoding a pixel, and the
// size a decode made to cover a drawn size gives, so a caller can decide
// whether a picture fits its memory before any pixel memory is taken.
//
//   auto header = gfx::readImageHeader(bytes.data(), bytes.size());   // 4096 x 4096 PNG
//   gfx::PixelSize size = gfx::decodedSizeToCover(*header, {200, 150});   // 200 x 150
//   auto image = gfx::Image::imageWithDataToCover(bytes.data(), bytes.size(), {200, 150});
//
// Plain functions over bytes the caller holds: any thread.
#include <cstddef>
#include <optional>

namespace gfx {

enum class ImageFormat { Png, Jpeg, Gif };

// A size in whole pixels.
struct PixelSize {
    unsigned long width = 0;
    unsigned long height = 0;

    size_t count() const { return size_t(width) * size_t(height); }
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    PixelSize size;           // a GIF's logical screen
    bool interlaced = false;  // a PNG stored in passes
};

// A PNG's signature and header chunk take this many bytes (a GIF's fewer).
inline constexpr size_t kPngHeaderBytes = 29;

// The header of a PNG, JPEG or GIF file (a size may be 0: the decoders
// refuse such a picture); nullopt for anything else or a header cut short.
std::optional<ImageHeader> readImageHeader(const void* data, size_t length);

// The size Image::imageWithDataToCover gives for a file with `header` asked
// to cover `cover` pixels: a JPEG at the smallest eighth of its size (the
// decoder's own scaling) whose sides both reach `cover`'s; a PNG not stored
// in passes at `cover` itself, each side no larger than the file's; an
// interlaced PNG, a GIF, and any picture asked for no size (0), whole.
PixelSize decodedSizeToCover(const ImageHeader& header, PixelSize cover);

// A JPEG's reduction for `cover`: n of n/8, 1 to 8 (8: whole).
unsigned jpegEighthsToCover(PixelSize whole, PixelSize cover);

}  // namespace gfx
