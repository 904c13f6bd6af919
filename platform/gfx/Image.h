#pragma once
// Decoded images (PNG, JPEG, the first frame of a GIF, or pixels made by the program) with the
// properties the texture code reads: size, bits per component, alpha kind and
// colour space.
//
// Pixels are kept as 8-bit RGBA with straight (not premultiplied) alpha, rows
// top first, whatever the file held; the reported properties describe the
// source (see docs/pictures-and-text.md for the PNG mapping). A mask image
// (no colour space) keeps its coverage in the alpha bytes.
// Immutable after creation, so images may be shared between threads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/ImageHeader.h"

namespace gfx {

// The platform's alpha kinds (values as the platform numbers them). An image
// "has alpha" for PremultipliedLast, PremultipliedFirst, Last and First.
enum class AlphaInfo : int {
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
    Only = 7,
};

enum class ColorSpace : int {
    None = 0,  // a mask: coverage only
    Gray = 1,
    RGB = 2,
};

inline bool alphaInfoHasAlpha(AlphaInfo a) {
    return a == AlphaInfo::PremultipliedLast || a == AlphaInfo::PremultipliedFirst || a == AlphaInfo::Last ||
           a == AlphaInfo::First;
}

class Image : public core::Object {
public:
    // PNG, JPEG or GIF (its first frame, transparent where the frame leaves
    // its screen uncovered; a frame reaching past its screen is refused),
    // told apart by their signatures. Null (and one log line naming the
    // file) when the file cannot be read or decoded. A GIF cut short inside
    // its first frame's data comes with the rows that arrived, the rest
    // transparent, and one log line saying so; cut before its first row, it
    // is refused.
    //
    // With `minimumSide` above 0, a JPEG comes reduced by the decoder's own
    // scaling (n/8 of each side, the smallest n from 1 to 8 that keeps the
    // shorter side at least `minimumSide` pixels; whole when even 8/8 does
    // not): for a picture only used much smaller than it is, whose pixels
    // then need not all be made. A PNG always comes whole.
    static core::Ref<Image> imageWithContentsOfFile(const std::string& path, int minimumSide = 0);
    static core::Ref<Image> imageWithData(const void* data, size_t length, int minimumSide = 0);
    // Decoded no larger than needed to cover `cover` pixels where the format
    // allows: the size decodedSizeToCover (ImageHeader.h) gives. A PNG not
    // stored in passes is reduced while it is read, one source row at a time,
    // each reduced pixel the mean of the source pixels it covers.
    static core::Ref<Image> imageWithDataToCover(const void* data, size_t length, PixelSize cover);
    // An image over a copy of straight-alpha RGBA pixels (rows top first,
    // tightly packed), reporting the given properties.
    static core::Ref<Image> imageWithRGBA(const uint8_t* rgba, int width, int height,
                                          ColorSpace space = ColorSpace::RGB,
                                          AlphaInfo alpha = AlphaInfo::Last, int bitsPerComponent = 8);
    // A mask of `width` × `height` coverage bytes (rows top first).
    static core::Ref<Image> maskWithCoverage(const uint8_t* coverage, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelSize pixelSize() const {
        return {static_cast<unsigned long>(width_), static_cast<unsigned long>(height_)};
    }
    int bitsPerComponent() const { return bitsPerComponent_; }
    AlphaInfo alphaInfo() const { return alpha_; }
    ColorSpace colorSpace() const { return space_; }
    bool hasAlpha() const { return alphaInfoHasAlpha(alpha_); }

    // width × height × 4 bytes, RGBA straight, rows top first.
    const uint8_t* rgba() const { return pixels_.data(); }
    const uint8_t* pixel(int x, int y) const { return pixels_.data() + (size_t(y) * width_ + x) * 4; }

    std::string description() const override;

protected:
    Image() = default;

private:
    friend struct ImageDecoder;
    static core::Ref<Image> decodedImage(const void* data, size_t length, int minimumSide, PixelSize cover);
    int width_ = 0;
    int height_ = 0;
    int bitsPerComponent_ = 0;
    AlphaInfo alpha_ = AlphaInfo::None;
    ColorSpace space_ = ColorSpace::None;
    std::vector<uint8_t> pixels_;
};

// Largest width or height a decoder accepts; larger files are refused before
// any pixel memory is reserved.
inline constexpr int kMaxImageDimension = 16384;
// Most pixels a decoded picture may have (a 4096 × 4096 texture, 64 MiB of
// RGBA); larger canvases are refused before any pixel memory is reserved.
inline constexpr size_t kMaxImagePixels = size_t(4096) * 4096;
// Most memory the JPEG decoder may take for its own work (a progressive
// file keeps every coefficient of the picture: 96 MiB for 4096 × 4096 in
// colour); a file needing more is refused.
inline constexpr long kMaxJpegDecoderBytes = 192L << 20;
// The largest image file read (a compressed image beyond this is not a texture).
inline constexpr size_t kMaxImageFileBytes = size_t(64) << 20;

// Empty when the decoders take a picture of width × height pixels (the
// limits above); otherwise why not, as their log line says it.
std::string imageSizeRefusal(unsigned long width, unsigned long height);

// Empty when the decoders take the picture whose whole file is `data`, as
// read by its header (`header`, from readImageHeader): its size
// (imageSizeRefusal) and, for a GIF, its first frame within its screen
// (gifFrameRefusal, by the frame's descriptor; a file that ends before the
// descriptor is left to the decoder). Otherwise why not. Decodes nothing:
// what a decode of an accepted picture makes is the header's size.
std::string imageHeaderRefusal(const ImageHeader& header, const void* data, size_t length);

// The size a picture file declares, from its header alone: a PNG's first
// chunk, a JPEG's markers up to its first scan (the decoder's own reading of
// them), a GIF's logical screen (a first frame reaching past that is refused
// by the decoder from the frame's descriptor). The file is opened without
// waiting and read only when it is a regular file (a FIFO is refused at
// once). No pixel is decoded and the
// rest of the file is not read, so a caller can pass over a picture the
// decoders would refuse (imageSizeRefusal) without reading it. Nothing, with
// the reason in `error` when given, when the file cannot be opened or does
// not start as a PNG, JPEG or GIF does. Any thread; it does not log.
std::optional<PixelSize> imageFileSize(const std::string& path, std::string* error = nullptr);

}  // namespace gfx
