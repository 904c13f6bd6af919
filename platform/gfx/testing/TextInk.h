#pragma once
// Telling drawn text from replacement boxes: what a drawing paints into a
// small alpha-only canvas (y down, black), and the box every face draws for
// a character it lacks (a code point no installed face has). A character
// drawn with a face that has it leaves ink that differs from the box.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"

namespace gfx::testing {

// Plane 16 private use: no installed face has it, so it draws the box.
inline constexpr char32_t kCodePointNoFaceHas = 0x10FFFD;

// The coverage `draw` leaves in a width × height alpha canvas, flipped so
// that y grows downwards, with black fill.
inline std::vector<uint8_t> inkOf(int width, int height, const std::function<void(BitmapContext&)>& draw) {
    core::Ref<BitmapContext> canvas =
        BitmapContext::create(nullptr, width, height, 8, width, ColorSpace::None, AlphaInfo::Only);
    canvas->translateCTM(0, float(height));
    canvas->scaleCTM(1, -1);
    canvas->setFillColor(Color::black());
    draw(*canvas);
    const uint8_t* data = canvas->data();
    return std::vector<uint8_t>(data, data + size_t(width) * size_t(height));
}

inline bool hasInk(const std::vector<uint8_t>& coverage) {
    for (uint8_t c : coverage)
        if (c > 0) return true;
    return false;
}

// The characters of `text` (blanks left out) that `drawOne` (drawing one
// character's UTF-8 into a 40 × 30 canvas) draws as the box, or not at all.
inline std::u32string charactersDrawnAsBoxes(
    const std::string& text, const std::function<void(BitmapContext&, const std::string&)>& drawOne) {
    auto drawn = [&](char32_t c) {
        std::string utf8;
        core::appendUtf8(c, utf8);
        return inkOf(40, 30, [&](BitmapContext& canvas) { drawOne(canvas, utf8); });
    };
    const std::vector<uint8_t> box = drawn(kCodePointNoFaceHas);
    std::u32string boxes;
    if (!hasInk(box)) return U"(no box drawn)";
    for (char32_t c : decodeUtf8(text)) {
        if (c == ' ') continue;
        const std::vector<uint8_t> ink = drawn(c);
        if (!hasInk(ink) || ink == box) boxes.push_back(c);
    }
    return boxes;
}

}  // namespace gfx::testing
