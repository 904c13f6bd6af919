/*
 * Encodes 8-bit pixels as a PNG in memory through libpng, and can save the result to a file.
 * Arguments are checked first; then one Sink passes through libpng as both its error and its io
 * pointer, so the callbacks either append bytes to the caller's vector or record why encoding
 * stopped. The file form has the whole PNG in memory before it writes.
 */
#include "platform/gfx/PngWriter.h"

#include "platform/core/Documents.h"
#include "platform/core/Error.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gfx {
namespace {

struct Sink {
    std::vector<uint8_t>* out;
    char message[256];
};

void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// A null flush callback would make libpng fall back to its own, which treats the io pointer as a
// FILE*.
void flushNothing(png_structp) {}

// libpng does not allow an error handler to return, so this keeps the message, cut to 255
// characters, and jumps to the setjmp in encodeRows.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame: libpng leaves it with longjmp.
bool encodeRows(const uint8_t* pixels, png_uint_32 width, png_uint_32 height, int colorType, size_t stride,
                Sink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, onError, onWarning);
    if (!png) {
        std::snprintf(sink->message, sizeof sink->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and 1 when onError jumps back, so it must come before the calls that
    // write.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(sink->message, sizeof sink->message, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, sink, appendData, flushNothing);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, pixels + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodePng(const uint8_t* pixels, int width, int height, int channels, size_t stride,
               std::vector<uint8_t>* out, std::string* error) {
    // Indexed by channels - 1 (3 channels pick RGB), so the channel check must come before the
    // lookup.
    static const int colorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                     PNG_COLOR_TYPE_RGB_ALPHA};
    if (!out) return core::failWithReason(error, "no output buffer");
    if (!pixels) return core::failWithReason(error, "no pixels");
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000)
        return core::failWithReason(
            error, "image size " + std::to_string(width) + "x" + std::to_string(height) + " is not valid");
    if (channels < 1 || channels > 4)
        return core::failWithReason(error, "unsupported channel count " + std::to_string(channels));
    // A 100-pixel RGBA row needs a stride of at least 400; bytes beyond that are padding and are
    // not encoded.
    if (stride < static_cast<size_t>(width) * channels)
        return core::failWithReason(error, "row stride is shorter than a row");
    Sink sink{out, {}};
    out->clear();
    if (!encodeRows(pixels, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                    colorTypes[channels - 1], stride, &sink)) {
        // An error midway can leave the first part of a PNG here.
        out->clear();
        return core::failWithReason(error, std::string("PNG encoding failed: ") + sink.message);
    }
    return true;
}

bool writePngFile(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
                  size_t stride, std::string* error) {
    if (path.empty()) return core::failWithReason(error, "empty file name");
    std::vector<uint8_t> data;
    if (!encodePng(pixels, width, height, channels, stride, &data, error)) return false;
    return core::writeFileAtomically(path, data, error);
}

}  // namespace gfx
