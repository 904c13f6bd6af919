// Sections: codec callbacks · sizes read from the header · decoders · creation

#include "platform/gfx/Image.h"

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/ByteOrder.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/gfx/GifDecoder.h"
#include "platform/gfx/ImageHeader.h"

namespace gfx {

// Fills an Image's private fields for the decoders below.
struct ImageDecoder {
    static void set(Image& image, int w, int h, int bpc, AlphaInfo a, ColorSpace s) {
        image.width_ = w;
        image.height_ = h;
        image.bitsPerComponent_ = bpc;
        image.alpha_ = a;
        image.space_ = s;
    }
    static std::vector<uint8_t>& pixels(Image& image) { return image.pixels_; }
    static bool decodePng(Image& image, const uint8_t* data, size_t length, PixelSize cover,
                          std::string& error);
    static bool decodeJpeg(Image& image, const uint8_t* data, size_t length, int minimumSide, PixelSize cover,
                           std::string& error);
    static bool decodeGif(Image& image, const uint8_t* data, size_t length, std::string& error);
};

// --- codec callbacks ---

namespace {

struct PngSource {
    const uint8_t* data;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->length - src->offset) png_error(png, "truncated PNG data");
    std::memcpy(out, src->data + src->offset, count);
    src->offset += count;
}

void pngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    std::string* message;
};

void jpegExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    *err->message = buffer;
    std::longjmp(err->jump, 1);
}

// Warnings stay silent, except those that mean the picture's data ended
// early (the library would fill the rest in grey): those are errors.
void jpegWarning(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) (*cinfo->err->error_exit)(cinfo);
}

// Sets the largest reduction n/8 that keeps the output's shorter side at
// least `minimumSide` pixels (the decoder's own sizes, so rounding agrees);
// leaves the picture whole for 0 or when no reduction keeps that much.
void chooseJpegReduction(jpeg_decompress_struct& cinfo, int minimumSide) {
    if (minimumSide <= 0) return;
    constexpr unsigned kEighths = 8;
    cinfo.scale_denom = kEighths;
    for (unsigned n = 1; n <= kEighths; ++n) {
        cinfo.scale_num = n;
        jpeg_calc_output_dimensions(&cinfo);
        if (std::min(cinfo.output_width, cinfo.output_height) >= JDIMENSION(minimumSide)) return;
    }
}

bool isGif(const uint8_t* bytes, size_t length) {
    return length >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

// A JPEG decompressor with the decoders' error handling (errors, and the
// warnings that mean the data ended early, jump to `jerr.jump` with the
// message in `error`); destroyed with the object.
struct JpegReader {
    explicit JpegReader(std::string& error) {
        cinfo.err = jpeg_std_error(&jerr.mgr);
        jerr.mgr.error_exit = jpegExit;
        jerr.mgr.emit_message = jpegWarning;
        jerr.message = &error;
    }
    ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct cinfo{};  // zeroed: destroying one never created frees nothing
    JpegError jerr;
};

struct ClosesFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// --- sizes read from the header ---

std::string imageSizeRefusal(unsigned long width, unsigned long height) {
    if (width == 0 || height == 0) return core::format("image of %lu x %lu pixels is empty", width, height);
    if (width > unsigned(kMaxImageDimension) || height > unsigned(kMaxImageDimension) ||
        width * height > kMaxImagePixels)
        return core::format("image of %lu x %lu pixels is too large (at most %d a side and %zu pixels)",
                            width, height, kMaxImageDimension, kMaxImagePixels);
    return {};
}

std::string imageHeaderRefusal(const ImageHeader& header, const void* data, size_t length) {
    if (std::string refusal = imageSizeRefusal(header.size.width, header.size.height); !refusal.empty())
        return refusal;
    if (header.format != ImageFormat::Gif) return {};
    const std::optional<GifFrameRect> frame = readGifFirstFrame(data, length);
    return frame ? gifFrameRefusal(header.size, *frame) : std::string();
}

std::optional<PixelSize> imageFileSize(const std::string& path, std::string* error) {
    std::string reason;
    const auto fail = [&](std::string why) -> std::optional<PixelSize> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Opened without waiting and only as a regular file: a picture replaced
    // by a FIFO since it was listed must not hold the reader for ever.
    core::Error opening;
    const int fd = core::openRegularFile(path, &opening);
    if (fd < 0) return fail(opening.message);
    const std::unique_ptr<std::FILE, ClosesFile> file(::fdopen(fd, "rb"));
    if (!file) {
        const int e = errno;
        ::close(fd);
        return fail(core::format("%s cannot be opened: %s", path.c_str(), std::strerror(e)));
    }
    // A PNG's signature and IHDR chunk, or a GIF's signature and logical
    // screen, are all in the file's first bytes (ImageHeader.h reads them).
    uint8_t head[kPngHeaderBytes] = {};
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    const bool png = got >= 8 && png_sig_cmp(head, 0, 8) == 0;
    if (png || isGif(head, got)) {
        if (const std::optional<ImageHeader> header = readImageHeader(head, got)) return header->size;
        return fail(png ? "the PNG header is cut short or does not start with IHDR"
                        : "the GIF header is cut short");
    }
    if (got < 3 || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
        return fail("not a PNG, JPEG or GIF image");
    std::rewind(file.get());
    JpegReader reader(reason);
    if (setjmp(reader.jerr.jump)) return fail("the JPEG header cannot be read: " + reason);
    jpeg_create_decompress(&reader.cinfo);
    reader.cinfo.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_stdio_src(&reader.cinfo, file.get());
    jpeg_read_header(&reader.cinfo, TRUE);
    return PixelSize{reader.cinfo.image_width, reader.cinfo.image_height};
}

// --- decoders ---

bool ImageDecoder::decodePng(Image& image, const uint8_t* data, size_t length, PixelSize cover,
                             std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    PngSource src{data, length, 0};
    // Everything with a destructor is made before setjmp: libpng's errors
    // jump back past whatever is made after it.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> row;
    std::vector<uint64_t> sums;  // a reduced row being gathered: alpha-weighted r, g, b, alpha and count
    std::vector<uint8_t>& out = pixels(image);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (error.empty()) error = "out of memory";
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    error = imageSizeRefusal(w, h);
    if (!error.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    ColorSpace space =
        (type & PNG_COLOR_MASK_COLOR) || type == PNG_COLOR_TYPE_PALETTE ? ColorSpace::RGB : ColorSpace::Gray;
    AlphaInfo alpha = (type & PNG_COLOR_MASK_ALPHA) || trns ? AlphaInfo::Last : AlphaInfo::None;
    // Grey below 8 bits keeps its depth (the texture code then picks a 16-bit
    // format); palette, 8- and 16-bit images all count as 8 bits.
    int bpc = (type == PNG_COLOR_TYPE_GRAY && depth < 8) ? depth : 8;

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected PNG row layout");

    const PixelSize size =
        decodedSizeToCover(ImageHeader{ImageFormat::Png, {w, h}, interlace != PNG_INTERLACE_NONE}, cover);
    const bool reduced = size != PixelSize{w, h};
    try {  // libpng's structs are freed by hand: an exception must not pass them by
        out.assign(size.count() * 4, 0);
        if (reduced) {
            row.resize(size_t(w) * 4);
            sums.resize(size_t(size.width) * 5);
        } else {
            rows.resize(h);
        }
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "out of memory";
        return false;
    }
    if (reduced) {
        // Row by row, each source pixel added to the reduced pixel it falls in:
        // only one source row is ever held.
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            const size_t outY = size_t(y) * size_t(size.height) / h;
            for (png_uint_32 x = 0; x < w; ++x) {
                const uint8_t* p = &row[size_t(x) * 4];
                uint64_t* s = &sums[size_t(x) * size_t(size.width) / w * 5];
                s[0] += uint64_t(p[0]) * p[3], s[1] += uint64_t(p[1]) * p[3], s[2] += uint64_t(p[2]) * p[3];
                s[3] += p[3], s[4] += 1;
            }
            if (y + 1 < h && size_t(y + 1) * size_t(size.height) / h == outY) continue;
            uint8_t* target = out.data() + outY * size_t(size.width) * 4;
            for (size_t x = 0; x < size_t(size.width); ++x) {
                uint64_t* s = &sums[x * 5];
                if (s[4] && s[3])
                    for (int c = 0; c < 3; ++c) target[x * 4 + size_t(c)] = uint8_t((s[c] + s[3] / 2) / s[3]);
                if (s[4]) target[x * 4 + 3] = uint8_t((s[3] + s[4] / 2) / s[4]);
                std::fill(s, s + 5, 0);
            }
        }
    } else {
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + size_t(y) * w * 4;
        png_read_image(png, rows.data());
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    set(image, int(size.width), int(size.height), bpc, alpha, space);
    return true;
}

bool ImageDecoder::decodeJpeg(Image& image, const uint8_t* data, size_t length, int minimumSide,
                              PixelSize cover, std::string& error) {
    JpegReader reader(error);
    jpeg_decompress_struct& cinfo = reader.cinfo;
    std::vector<uint8_t>& out = pixels(image);
    std::vector<uint8_t> cmykRow;
    if (setjmp(reader.jerr.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    error = imageSizeRefusal(cinfo.image_width, cinfo.image_height);
    if (!error.empty()) return false;
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (cover.width > 0 && cover.height > 0) {
        cinfo.scale_num = jpegEighthsToCover({cinfo.image_width, cinfo.image_height}, cover);
        cinfo.scale_denom = 8;
    } else {
        chooseJpegReduction(cinfo, minimumSide);
    }
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    try {  // out of memory is refused like any other picture the decoder cannot take
        out.assign(w * h * 4, 0);
        if (cmyk) cmykRow.resize(w * 4);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    while (cinfo.output_scanline < h) {
        uint8_t* row = out.data() + size_t(cinfo.output_scanline) * w * 4;
        JSAMPROW target = cmyk ? cmykRow.data() : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) {
            // Such files store inverted CMYK; K scales each of C, M, Y.
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* s = &cmykRow[x * 4];
                for (int c = 0; c < 3; ++c) row[x * 4 + c] = uint8_t((s[c] * s[3] + 127) / 255);
                row[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    set(image, int(w), int(h), 8, AlphaInfo::None, gray ? ColorSpace::Gray : ColorSpace::RGB);
    return true;
}

// The first frame of a GIF on its logical screen (GifDecoder.h); a file cut
// short in the frame's data keeps the rows that arrived, with a note in
// `error`.
bool ImageDecoder::decodeGif(Image& image, const uint8_t* data, size_t length, std::string& error) {
    const std::optional<GifFirstFrame> frame = decodeGifFirstFrame(data, length, pixels(image), error);
    if (!frame) return false;
    set(image, int(frame->screen.width), int(frame->screen.height), 8,
        frame->opaque ? AlphaInfo::None : AlphaInfo::Last, ColorSpace::RGB);
    return true;
}

// --- creation ---

core::Ref<Image> Image::imageWithData(const void* data, size_t length, int minimumSide) {
    return decodedImage(data, length, minimumSide, {});
}

core::Ref<Image> Image::imageWithDataToCover(const void* data, size_t length, PixelSize cover) {
    return decodedImage(data, length, 0, cover);
}

core::Ref<Image> Image::decodedImage(const void* data, size_t length, int minimumSide, PixelSize cover) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    core::Ref<Image> image(new Image);
    std::string error;
    bool ok = false;
    if (bytes && length >= 8 && png_sig_cmp(bytes, 0, 8) == 0) {
        ok = ImageDecoder::decodePng(*image, bytes, length, cover, error);
    } else if (bytes && length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        ok = ImageDecoder::decodeJpeg(*image, bytes, length, minimumSide, cover, error);
    } else if (bytes && isGif(bytes, length)) {
        ok = ImageDecoder::decodeGif(*image, bytes, length, error);
    } else {
        error = "not a PNG, JPEG or GIF image";
    }
    if (!ok) {
        core::log("Image: cannot decode image data: %s", error.c_str());
        return nullptr;
    }
    if (!error.empty()) core::log("Image: %s", error.c_str());  // shown in part (a GIF cut short)
    return image;
}

core::Ref<Image> Image::imageWithContentsOfFile(const std::string& path, int minimumSide) {
    core::Error error;
    std::optional<std::string> bytes = core::readFile(path, kMaxImageFileBytes, &error);
    if (!bytes) {
        if (error.code == core::kFileTooLarge) core::log("Image: %s", error.message.c_str());
        return nullptr;
    }
    core::Ref<Image> image =
        imageWithData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), minimumSide);
    if (!image) core::log("Image: cannot load %s", path.c_str());
    return image;
}

core::Ref<Image> Image::imageWithRGBA(const uint8_t* rgba, int width, int height, ColorSpace space,
                                      AlphaInfo alpha, int bitsPerComponent) {
    if (width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension || !rgba)
        return nullptr;
    core::Ref<Image> image(new Image);
    image->pixels_.assign(rgba, rgba + size_t(width) * height * 4);
    ImageDecoder::set(*image, width, height, bitsPerComponent, alpha, space);
    return image;
}

core::Ref<Image> Image::maskWithCoverage(const uint8_t* coverage, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension || !coverage)
        return nullptr;
    core::Ref<Image> image(new Image);
    image->pixels_.assign(size_t(width) * height * 4, 0);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) image->pixels_[i * 4 + 3] = coverage[i];
    ImageDecoder::set(*image, width, height, 8, AlphaInfo::Only, ColorSpace::None);
    return image;
}

std::string Image::description() const {
    return core::describe(this, "Size = %ix%i | Bits = %i | Alpha = %i | Space = %i", width_, height_,
                          bitsPerComponent_, int(alpha_), int(space_));
}

}  // namespace gfx
