#pragma once
// Witnesses of the work of benchmarks that draw with GL (bench::witnessWork,
// BenchSupport.h): the pixels a drawn frame shows. Read after the timed loop,
// in the context that drew; main thread only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gl/Drawable.h"
#include "platform/gl/GL.h"

namespace bench {

// The pixels of `rgba` (four bytes each) other than `background`'s bytes.
inline double pixelsOtherThan(const std::vector<uint8_t>& rgba, const uint8_t background[4]) {
    double pixels = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels += rgba[i] != background[0] || rgba[i + 1] != background[1] || rgba[i + 2] != background[2];
    return pixels;
}

// The bound framebuffer's pixels inside the viewport that the frame drawn
// into it (not yet presented) left other than the clear colour: a frame that
// drew nothing shows none.
inline double pixelsDrawn() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    uint8_t background[4];
    for (int i = 0; i < 4; ++i) background[i] = uint8_t(std::lround(clear[i] * 255));
    std::vector<uint8_t> rgba(size_t(viewport[2]) * size_t(viewport[3]) * 4);
    if (rgba.empty()) return 0;
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return pixelsOtherThan(rgba, background);
}

// The pixels of `drawable`'s last presented frame other than black: a
// frame that drew nothing over a black clear shows none.
inline double pixelsPresented(const gl::Drawable& drawable) {
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    return pixelsOtherThan(drawable.readPixels().rgba, kBlack);
}

}  // namespace bench
