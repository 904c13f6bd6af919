/*
 * Writes a colour as "#" and eight lowercase hex digits, alpha last.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"

namespace ui {
namespace {

// Clamping keeps the result within two hex digits; 0.5 gives 127.5, which rounds to 128 ("80").
unsigned byteOf(float component) {
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::string Color::hexString() const {
    return core::format("#%02x%02x%02x%02x", byteOf(rgba_.r), byteOf(rgba_.g), byteOf(rgba_.b),
                        byteOf(rgba_.a));
}

}  // namespace ui
