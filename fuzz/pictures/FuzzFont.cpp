// Font files: the 'name' and 'cmap' tables through ZFont and the text layout.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ttfont/TTFontStringDrawing.h"
#include "engine/ttfont/ZFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The font gets its own vector of the bytes; input that gives no font ends the run here.
    core::Ref<gfx::Font> font = gfx::Font::fontWithData(std::vector<uint8_t>(data, data + size));
    if (!font) return 0;
    core::Ref<ZFont> z = ZFont::fontWithCGFont(font.get(), 12);
    if (!z) return 0;
    z->familyName();
    z->copyNameTableEntryForID(6);
    // The text mixes UTF-8 sequences of two, four and three bytes. The width of 40 is narrow while
    // the height has no real limit.
    TTFontStringDrawing::sizeWithZFont("Hello, w\xC3\xB6rld \xF0\x9F\x98\x80 \xE2\x80\xA6", z.get(),
                                       gfx::Size{40, FLT_MAX}, gfx::LineBreakMode::TailTruncation);
    return 0;
}
