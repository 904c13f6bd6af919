#pragma once
// Makers of the sprite and label test assets, all drawn here from flat colours
// or from a DejaVu font through FreeType (gfx::Font), so that tests can
// compute the pixels they expect:
//
//   writeSpriteSheet(dir, "sheet")  sheet.png with sheet.plist (format 1) and
//                                   sheet0.png with sheet0.plist (format 0):
//                                   the frames of sheetFrames(), each a flat
//                                   colour on transparent black
//   writeCharMap(dir, "digits")     digits.png: the characters '0'..'9' in
//                                   16 × 24 cells across a 256-pixel-wide map,
//                                   each cell a flat colour (digitColor)
//   writeBitmapFont(dir, "dejavu")  dejavu.fnt and dejavu.png: printable ASCII
//                                   of DejaVu Sans at 24 pixels, white glyphs
//                                   with coverage as alpha, and kerning pairs
//
// Header-only; tests include it and link the engine (platform_gfx brings
// FreeType, libpng and zlib). The tool make_sprite_assets (tools/testassets) writes the
// same files into a folder for looking at them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace testassets {

struct FrameSpec {
    const char* name;
    int x, y, width, height;  // in the sheet, origin top left
    assets::Rgba color;
    float offsetX, offsetY;             // trim offset of the rectangle's centre
    int originalWidth, originalHeight;  // untrimmed size (format 0 writes the first one negative for "red")
};

inline constexpr int kSheetWidth = 128;
inline constexpr int kSheetHeight = 64;

// The frames of the sheet: four 32 × 32 colours, a trimmed frame, and a
// four-frame animation of 16 × 16 cells ("walk0".."walk3").
inline const std::vector<FrameSpec>& sheetFrames() {
    static const std::vector<FrameSpec> frames = {
        {"red", 0, 0, 32, 32, {255, 0, 0, 255}, 0, 0, 32, 32},
        {"green", 32, 0, 32, 32, {0, 255, 0, 255}, 0, 0, 32, 32},
        {"blue", 64, 0, 32, 32, {0, 0, 255, 255}, 0, 0, 32, 32},
        {"white", 96, 0, 32, 32, {255, 255, 255, 255}, 0, 0, 32, 32},
        {"trimmed", 2, 36, 20, 20, {255, 0, 255, 255}, 2, -3, 30, 30},
        {"walk0", 64, 32, 16, 16, {0, 255, 255, 255}, 0, 0, 16, 16},
        {"walk1", 80, 32, 16, 16, {255, 255, 0, 255}, 0, 0, 16, 16},
        {"walk2", 96, 32, 16, 16, {255, 128, 0, 255}, 0, 0, 16, 16},
        {"walk3", 112, 32, 16, 16, {128, 0, 255, 255}, 0, 0, 16, 16},
    };
    return frames;
}

inline const FrameSpec& sheetFrame(const std::string& name) {
    for (const FrameSpec& f : sheetFrames())
        if (name == f.name) return f;
    throw std::runtime_error("no test frame " + name);
}

inline assets::Bytes sheetPixels() {
    return assets::pattern(kSheetWidth, kSheetHeight, [](int x, int y) {
        for (const FrameSpec& f : sheetFrames())
            if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return f.color;
        return assets::Rgba{0, 0, 0, 0};
    });
}

inline std::string plistHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
}

inline void writeText(const std::string& path, const std::string& text) {
    assets::writeFile(path, assets::Bytes(text.begin(), text.end()));
}

// `base`.png + `base`.plist (format 1) and `base`0.png + `base`0.plist (format
// 0, without "metadata"; "red" has a negative original width).
inline void writeSpriteSheet(const std::string& dir, const std::string& base) {
    const assets::Bytes png = assets::encodePng(sheetPixels(), kSheetWidth, kSheetHeight);
    assets::writeFile(dir + "/" + base + ".png", png);
    assets::writeFile(dir + "/" + base + "0.png", png);
    std::string f1 = plistHeader(), f0 = plistHeader();
    for (const FrameSpec& f : sheetFrames()) {
        f1 += core::format(
            "\t\t<key>%s</key>\n\t\t<dict>\n"
            "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
            "\t\t\t<key>offset</key>\n\t\t\t<string>{%g,%g}</string>\n"
            "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n\t\t</dict>\n",
            f.name, f.x, f.y, f.width, f.height, double(f.offsetX), double(f.offsetY), f.originalWidth,
            f.originalHeight);
        const int originalWidth = std::string(f.name) == "red" ? -f.originalWidth : f.originalWidth;
        f0 += core::format(
            "\t\t<key>%s</key>\n\t\t<dict>\n"
            "\t\t\t<key>x</key><integer>%d</integer>\n\t\t\t<key>y</key><integer>%d</integer>\n"
            "\t\t\t<key>width</key><integer>%d</integer>\n\t\t\t<key>height</key><integer>%d</integer>\n"
            "\t\t\t<key>offsetX</key><real>%g</real>\n\t\t\t<key>offsetY</key><real>%g</real>\n"
            "\t\t\t<key>originalWidth</key><integer>%d</integer>\n"
            "\t\t\t<key>originalHeight</key><integer>%d</integer>\n\t\t</dict>\n",
            f.name, f.x, f.y, f.width, f.height, double(f.offsetX), double(f.offsetY), originalWidth,
            f.originalHeight);
    }
    f1 +=
        "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key>\n\t\t<integer>1</integer>\n"
        "\t</dict>\n</dict>\n</plist>\n";
    f0 += "\t</dict>\n</dict>\n</plist>\n";
    writeText(dir + "/" + base + ".plist", f1);
    writeText(dir + "/" + base + "0.plist", f0);
}

// --- character map ----------------------------------------------------------------

inline constexpr int kCharCellWidth = 16;
inline constexpr int kCharCellHeight = 24;
inline constexpr int kCharMapWidth = 256;
inline constexpr int kCharMapHeight = 32;

// The flat colour of digit i's cell.
inline assets::Rgba digitColor(int i) {
    return assets::Rgba{uint8_t(40 + 20 * i), uint8_t(255 - 25 * i), uint8_t(i % 2 ? 200 : 60), 255};
}

inline void writeCharMap(const std::string& dir, const std::string& base) {
    const assets::Bytes pixels = assets::pattern(kCharMapWidth, kCharMapHeight, [](int x, int y) {
        const int cell = x / kCharCellWidth;
        if (y < kCharCellHeight && cell < 10) return digitColor(cell);
        return assets::Rgba{0, 0, 0, 0};
    });
    assets::writeFile(dir + "/" + base + ".png", assets::encodePng(pixels, kCharMapWidth, kCharMapHeight));
}

// --- bitmap font ------------------------------------------------------------------

struct BitmapFontAsset {
    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> kerningLines;
};

inline constexpr int kFontPixels = 24;
inline constexpr int kFontPage = 256;

// Renders printable ASCII of DejaVu Sans into `base`.png and describes it in
// `base`.fnt; returns the line height and baseline. Kerning: "AV" −3 (listed
// again later with −9, which must not apply) and "To" −2.
inline BitmapFontAsset writeBitmapFont(const std::string& dir, const std::string& base) {
    core::Ref<gfx::Font> font = gfx::Font::fontWithFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!font) font = gfx::Font::fontWithName("DejaVu Sans");
    if (!font) throw std::runtime_error("DejaVu Sans is not installed (fonts-dejavu-core)");
    const double scale = double(kFontPixels) / font->unitsPerEm();
    BitmapFontAsset asset;
    asset.base = int(std::lround(font->ascent() * scale));
    asset.lineHeight = int(std::lround((font->ascent() - font->descent()) * scale));
    const float matrix[4] = {float(kFontPixels), 0, 0, -float(kFontPixels)};  // y up to y down

    assets::Bytes page(size_t(kFontPage) * kFontPage * 4, 0);
    std::string chars;
    int penX = 1, penY = 1, rowHeight = 0, count = 0;
    for (uint32_t c = 32; c < 127; ++c) {
        const uint16_t glyph = font->glyphForCodePoint(c);
        int advance = 0;
        font->glyphAdvances(&glyph, 1, &advance);
        const gfx::GlyphBitmap g = font->renderGlyph(glyph, matrix, 0, 0);
        if (penX + g.width + 1 > kFontPage) penX = 1, penY += rowHeight + 1, rowHeight = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint8_t* p = &page[(size_t(penY + y) * kFontPage + penX + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = g.coverage[size_t(y) * g.width + x];
            }
        chars += core::format(
            "char id=%-4u x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
            "page=0  chnl=0\n",
            c, penX, penY, g.width, g.height, g.left, asset.base + g.top, int(std::lround(advance * scale)));
        penX += g.width + 1;
        rowHeight = std::max(rowHeight, g.height);
        ++count;
    }
    asset.kerningLines = {"kerning first=65  second=86  amount=-3", "kerning first=84  second=111 amount=-2",
                          "kerning first=65  second=86  amount=-9"};
    std::string fnt = core::format(
        "info face=\"DejaVu Sans\" size=%d bold=0 italic=0 charset=\"\" unicode=0 "
        "stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n",
        kFontPixels);
    fnt += core::format("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                        asset.lineHeight, asset.base, kFontPage, kFontPage);
    fnt += core::format("page id=0 file=\"%s.png\"\n", base.c_str());
    fnt += core::format("chars count=%d\n", count);
    fnt += chars;
    fnt += core::format("kernings count=%zu\n", asset.kerningLines.size());
    for (const std::string& k : asset.kerningLines) fnt += k + "\n";
    writeText(dir + "/" + base + ".fnt", fnt);
    assets::writeFile(dir + "/" + base + ".png", assets::encodePng(page, kFontPage, kFontPage));
    return asset;
}

}  // namespace testassets
