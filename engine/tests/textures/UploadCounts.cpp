// The counting stand-ins: the engine's and the picture decoder's calls of
// these functions link to them, and each passes the call on to the library's
// own function (the next definition, dlsym(RTLD_NEXT, …)).
#include "engine/tests/textures/UploadCounts.h"

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/gl/GL.h"

namespace {

// These totals run for the whole process and are never reset, so a caller measures a step by
// subtracting a value read before it.
std::atomic<size_t> gTexelBytes{0};
std::atomic<size_t> gLargestCall{0};
std::atomic<size_t> gUploadCalls{0};
std::atomic<int> gPngDecodes{0};

template <class F>
F nextDefinition(const char* name) {
    // RTLD_NEXT starts the search after the object holding this code. An ordinary lookup could
    // find the function defined here and call it without end.
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) std::abort();  // the library's own function must exist
    return reinterpret_cast<F>(f);
}

size_t uploadBytesPerPixel(GLenum format, GLenum type) {
    if (type != GL_UNSIGNED_BYTE) return 2;  // the packed 16-bit types
    switch (format) {
        case GL_RGBA:
            return 4;
        case GL_RGB:
            return 3;
        case GL_LUMINANCE_ALPHA:
            return 2;
        default:
            return 1;  // GL_ALPHA, GL_LUMINANCE
    }
}

void countUpload(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;  // storage made, nothing uploaded
    // Widened before multiplying so that the product cannot overflow an int. A 128 × 32 upload
    // counts 16384 bytes as GL_RGBA bytes and 8192 in a packed 16-bit type.
    const size_t bytes = size_t(width) * size_t(height) * uploadBytesPerPixel(format, type);
    gTexelBytes += bytes;
    ++gUploadCalls;
    size_t largest = gLargestCall.load();
    // A failed exchange reloads largest with the current value, so the loop ends when this call's
    // size is stored or another thread has stored one at least as large.
    while (bytes > largest && !gLargestCall.compare_exchange_weak(largest, bytes)) {
    }
}

}  // namespace

namespace uploadcount {

size_t texelBytesUploaded() {
    return gTexelBytes;
}
size_t largestUploadCall() {
    return gLargestCall;
}
size_t uploadCalls() {
    return gUploadCalls;
}
int pngDecodes() {
    return gPngDecodes;
}

}  // namespace uploadcount

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, const void* pixels) {
    using Next =
        void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    // Looked up once, on the first call; initialising a local static is thread-safe.
    static const Next next = nextDefinition<Next>("glTexImage2D");
    // Counted before the call is passed on, so an upload that the GL rejects is counted too.
    countUpload(width, height, format, type, pixels);
    next(target, level, internalformat, width, height, border, format, type, pixels);
}

void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                 GLsizei height, GLenum format, GLenum type, const void* pixels) {
    using Next =
        void(GL_APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    static const Next next = nextDefinition<Next>("glTexSubImage2D");
    // A partial upload counts only the rectangle it replaces, not the whole texture.
    countUpload(width, height, format, type, pixels);
    next(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

png_structp png_create_read_struct(png_const_charp version, png_voidp errorPointer, png_error_ptr onError,
                                   png_error_ptr onWarning) {
    using Next = png_structp (*)(png_const_charp, png_voidp, png_error_ptr, png_error_ptr);
    static const Next next = nextDefinition<Next>("png_create_read_struct");
    // Counts a decode as begun, whether or not it later succeeds.
    ++gPngDecodes;
    return next(version, errorPointer, onError, onWarning);
}
