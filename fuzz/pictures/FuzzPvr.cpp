// PVR containers and the PVRTC decoder of their small levels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/support/PVRTC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PVRContents contents;
    std::string error;
    if (!pvrUnpack(data, size, &contents, &error)) return 0;
    uint32_t w = contents.width, h = contents.height;
    for (const std::vector<uint8_t>& level : contents.levels) {
        // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 and pass. A
        // level over the bound is skipped, but the smaller ones after it are still decoded.
        if (uint64_t(w) * h <= 256 * 256) {
            std::vector<uint8_t> rgba(size_t(w) * h * 4);
            pvrtcDecode(level.data(), level.size(), w, h, contents.bpp, rgba.data());
        }
        // Each side halves and stops at 1: 5 x 2, then 2 x 1, then 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return 0;
}
