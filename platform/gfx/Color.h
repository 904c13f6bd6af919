#pragma once
// An RGBA colour with float components from 0 to 1, straight alpha (the
// platform's colour object). Plain value; any thread.
#include <string>

#include "platform/core/Format.h"

namespace gfx {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color gray(float white, float alpha = 1) { return {white, white, white, alpha}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    std::string toString() const { return core::format("RGBA(%g, %g, %g, %g)", r, g, b, a); }
};

}  // namespace gfx
