#pragma once
// The dashboard's colours: the navigation bar's tint and the title's text
// and shadow, in the game's palette.
#include "platform/gfx/Color.h"

struct OFColors {
    static constexpr gfx::Color navBarColor() {
        return gfx::Color{0x14 / 255.0f, 0x21 / 255.0f, 0x3D / 255.0f, 1};
    }
    static constexpr gfx::Color darkGreen() {
        return gfx::Color{0xE8 / 255.0f, 0xE8 / 255.0f, 0xE0 / 255.0f, 1};
    }
    static constexpr gfx::Color brightGreen() {
        return gfx::Color{0x1B / 255.0f, 0x1F / 255.0f, 0x2A / 255.0f, 1};
    }
};
