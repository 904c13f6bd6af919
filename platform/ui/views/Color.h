#pragma once
// The UI's colour: an RGBA value (straight alpha, components 0–1) made from
// components or from a white level and alpha. Two colours are equal when
// their components are. The named colours are functions, so using one needs
// no start-up order.
//
// A pattern colour tiles an image (Image.h) as a background, from the
// bounds' origin, one image size per tile; its components are opaque white
// and it compares equal only to a pattern of the same image. Pattern images
// are kept for the life of the process (they are a few backgrounds), so a
// pattern colour stays a plain value.
//
// Plain value; any thread.
#include <cstdint>
#include <string>

#include "platform/gfx/Color.h"

namespace ui {

class Image;

class Color {
public:
    constexpr Color() = default;
    constexpr explicit Color(const gfx::Color& rgba) : rgba_(rgba) {}

    static constexpr Color colorWithRed(float red, float green, float blue, float alpha) {
        return Color(gfx::Color{red, green, blue, alpha});
    }
    static constexpr Color colorWithWhite(float white, float alpha) {
        return Color(gfx::Color::gray(white, alpha));
    }
    static constexpr Color clearColor() { return Color(gfx::Color::clear()); }
    static constexpr Color blackColor() { return Color(gfx::Color::black()); }
    static constexpr Color whiteColor() { return Color(gfx::Color::white()); }
    static constexpr Color redColor() { return colorWithRed(1, 0, 0, 1); }
    static constexpr Color greenColor() { return colorWithRed(0, 1, 0, 1); }
    static constexpr Color blueColor() { return colorWithRed(0, 0, 1, 1); }
    static constexpr Color grayColor() { return colorWithWhite(0.5f, 1); }
    static constexpr Color darkGrayColor() { return colorWithWhite(1.0f / 3, 1); }
    static constexpr Color lightGrayColor() { return colorWithWhite(2.0f / 3, 1); }

    // Null for a null image.
    static Color colorWithPatternImage(Image* image);
    // The tiled image, or null for a plain colour.
    Image* patternImage() const;

    constexpr const gfx::Color& rgba() const { return rgba_; }
    constexpr float alpha() const { return rgba_.a; }
    // The same colour with its alpha replaced.
    constexpr Color colorWithAlphaComponent(float alpha) const {
        return colorWithRed(rgba_.r, rgba_.g, rgba_.b, alpha);
    }

    friend constexpr bool operator==(const Color& a, const Color& b) {
        return a.rgba_ == b.rgba_ && a.pattern_ == b.pattern_;
    }

    // "#rrggbbaa", each component rounded to 8 bits (the dump's form).
    std::string hexString() const;

private:
    gfx::Color rgba_ = gfx::Color::clear();
    uint32_t pattern_ = 0;  // 1 + index in the process's pattern images; 0: none
};

}  // namespace ui
