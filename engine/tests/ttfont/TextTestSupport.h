#pragma once
// Shared set-up of the text suites: a bundle holding DejaVu font files, and
// helpers to measure with FreeType's own numbers.
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/ttfont/FontManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace texttest {

// The installed file of a DejaVu face, found through fontconfig.
inline std::string systemFontFile(const char* name) {
    core::Ref<gfx::Font> f = gfx::SystemFont::fontForName(name);
    return f ? f->path() : std::string();
}

// A temporary main bundle with DejaVuSans.ttf and DejaVuSans-ExtraLight.ttf.
class FontBundle {
public:
    FontBundle() {
        copy(systemFontFile("DejaVu Sans:style=Book"), "DejaVuSans.ttf");
        copy(systemFontFile("DejaVu Sans:style=ExtraLight"), "DejaVuSans-ExtraLight.ttf");
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir_.path()).get());
    }
    ~FontBundle() { core::Bundle::setMainBundle(nullptr); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    void write(const std::string& name, const assets::Bytes& bytes) const {
        assets::writeFile(dir_.file(name), bytes);
    }

private:
    void copy(const std::string& from, const std::string& to) {
        if (!from.empty()) std::filesystem::copy_file(from, dir_.file(to));
    }
    core::testing::TempDir dir_;
};

// The sum of the advances of `text`'s characters (ASCII) at `font`'s size.
inline float advanceWidth(ZFont* font, const std::string& text) {
    float w = 0;
    for (unsigned char ch : text) {
        const uint16_t g = font->cgFont()->glyphForCodePoint(ch);
        int adv = 0;
        font->cgFont()->glyphAdvances(&g, 1, &adv);
        w += float(adv) * font->ratio();
    }
    return w;
}

inline float ellipsisWidth(ZFont* font) {
    const uint16_t g = font->cgFont()->glyphForCodePoint(0x2026);
    int adv = 0;
    font->cgFont()->glyphAdvances(&g, 1, &adv);
    return float(adv) * font->ratio();
}

// Big-endian patching of a table field inside a font file.
inline size_t tableOffset(const assets::Bytes& font, const char* tag) {
    const size_t count = size_t(font[4] << 8 | font[5]);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rec = &font[12 + 16 * i];
        if (std::memcmp(rec, tag, 4) == 0)
            return size_t(rec[8]) << 24 | size_t(rec[9]) << 16 | size_t(rec[10]) << 8 | rec[11];
    }
    return 0;
}
inline void put16(assets::Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void put32(assets::Bytes& b, size_t at, uint32_t v) {
    put16(b, at, uint16_t(v >> 16));
    put16(b, at + 2, uint16_t(v));
}

}  // namespace texttest
