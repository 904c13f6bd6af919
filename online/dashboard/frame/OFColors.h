#pragma once
// The dashboard's named colours: the navigation bar's tint, the titles'
// text and shadow, and the few colours the shell and the pages draw with.
// The game keeps its own palette; everything the dashboard draws in code
// takes its colours from here. Constants, any thread.
#include "platform/gfx/Color.h"

namespace OFColors {

namespace detail {
constexpr gfx::Color rgb(unsigned char r, unsigned char g, unsigned char b, float a = 1) {
    return gfx::Color{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
}
}  // namespace detail

constexpr gfx::Color darkGreen() {
    return detail::rgb(24, 81, 80);
}
constexpr gfx::Color middleGreen() {
    return detail::rgb(60, 110, 81);
}
constexpr gfx::Color brightGreen() {
    return detail::rgb(174, 242, 184);
}
constexpr gfx::Color yellow() {
    return detail::rgb(254, 241, 97);
}
// The only translucent one.
constexpr gfx::Color semiTransparentBlack() {
    return detail::rgb(0, 0, 0, 0.5f);
}
constexpr gfx::Color lightBlue() {
    return detail::rgb(10, 116, 180);
}
constexpr gfx::Color navBarColor() {
    return detail::rgb(128, 128, 128);
}
constexpr gfx::Color defaultGreyColor() {
    return detail::rgb(186, 186, 186);
}
// The labels of the segments not chosen on a page's segmented header: a
// light tint that reads on the dark blue segment artwork.
constexpr gfx::Color segmentLabelColor() {
    return detail::rgb(209, 214, 224);
}

}  // namespace OFColors
