// Text laid out and shaped: the bytes as UTF-8 through every step a label
// or a field takes (StringDrawing), and as they stand through the shaper
// (FontShaping), whose runs and clusters are bounded whatever reaches it.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(17);
    if (!font) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    gfx::LaidOutText laid(text, font.get());
    laid.size();
    laid.size(gfx::Size{120, FLT_MAX}, gfx::LineBreakMode::WordWrap);
    laid.caretStops();
    auto canvas = gfx::BitmapContext::create(nullptr, 120, 60, 8, 120 * 4, gfx::ColorSpace::RGB,
                                             gfx::AlphaInfo::PremultipliedLast);
    gfx::pushContext(canvas.get());
    laid.drawInRect(gfx::makeRect(0, 0, 120, 60), gfx::LineBreakMode::TailTruncation,
                    gfx::TextAlignment::Left);
    laid.drawAtPoint(gfx::Point{0, 40});
    gfx::popContext();
    std::vector<float> advances;
    gfx::shapedAdvances(*font->font(), gfx::decodeUtf8(text), 17, &advances);
    return 0;
}
