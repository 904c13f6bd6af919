#pragma once
// What a picture file's header says, read without decoding a pixel, and the
// size a decode made to cover a drawn size gives, so a caller can decide
// whether a picture fits its memory before any pixel memory is taken.
//
//   auto header = gfx::readImageHeader(bytes.data(), bytes.size());   // 4096 x 4096 PNG
//   gfx::PixelSize size = gfx::decodedSizeToCover(*header, {200, 150});   // 200 x 150
//   auto image = gfx::Image::imageWithDataToCover(bytes.data(), bytes.size(), {200, 150});
//
// A GIF's header gives its screen; its first frame must lie within it
// (gifFrameRefusal), which readGifFirstFrame tells from the frame's
// descriptor before anything is decoded.
//
// Plain functions over bytes the caller holds: any thread.
#include <cstddef>
#include <optional>
#include <string>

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

// Where a GIF's first frame lies on its screen, as its image descriptor says.
struct GifFrameRect {
    unsigned long left = 0, top = 0, width = 0, height = 0;
};

// The first frame's descriptor of a GIF, found by stepping over the blocks
// before it (colour tables, extensions) without decoding a pixel; nullopt
// when the bytes are not a GIF or end before the descriptor.
std::optional<GifFrameRect> readGifFirstFrame(const void* data, size_t length);

// Empty when a GIF's first frame lies within its screen (`screen`, the
// header's size); otherwise why the decoders refuse it. The screen's size is
// then what a decode makes, so a budget charged by the header holds.
std::string gifFrameRefusal(PixelSize screen, const GifFrameRect& frame);

}  // namespace gfx
