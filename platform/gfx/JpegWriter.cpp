/*
 * Packs 8-bit RGB or RGBA rows into RGB one at a time and feeds them to libjpeg, which writes the
 * compressed file into memory it allocates itself. The bytes are copied to the caller's vector
 * only once the whole image is finished. An error inside libjpeg jumps back into the encoder,
 * which frees the compressor and the buffer and returns the formatted reason.
 */
#include "platform/gfx/JpegWriter.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Error.h"

namespace gfx {
namespace {

// libjpeg reports errors through a callback that must not return.
struct ErrorManager {
    // Must stay the first member: onError casts the jpeg_error_mgr pointer that libjpeg holds back
    // to the whole struct.
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    longjmp(manager->jump, 1);
}

}  // namespace

bool encodeJpeg(const uint8_t* pixels, int width, int height, int channels, size_t stride, float quality,
                std::vector<uint8_t>* out, std::string* error) {
    if (!pixels || !out || width <= 0 || height <= 0)
        return core::failWithReason(error, "no pixels to encode");
    if (channels != 3 && channels != 4) return core::failWithReason(error, "JPEG needs 3 or 4 channels");
    if (stride < size_t(width) * size_t(channels))
        return core::failWithReason(error, "row stride is shorter than a row");
    // Cleared only after the argument checks, so a refused call leaves the old contents.
    out->clear();
    // Converted row by row to RGB before the jump point, so nothing with a
    // destructor lives across longjmp.
    std::vector<uint8_t> row(size_t(width) * 3);
    jpeg_compress_struct info{};
    ErrorManager manager{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return core::failWithReason(error, std::string("JPEG encoding failed: ") + manager.message);
    }
    jpeg_create_compress(&info);
    // Given a null buffer, libjpeg mallocs the output and grows it as needed, hence free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first, and they would overwrite a
    // quality set earlier.
    jpeg_set_defaults(&info);
    const float q = quality < 0 ? 0 : (quality > 1 ? 1 : quality);
    jpeg_set_quality(&info, int(q * 100 + 0.5f), TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = src[size_t(x) * size_t(channels) + size_t(c)];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out->assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

}  // namespace gfx
