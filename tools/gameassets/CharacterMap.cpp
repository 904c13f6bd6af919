// The score and distance digits: a character map of 16 × 6 cells of 12 × 16
// holding the codes 32 to 127, rows from the top left. Bold mono glyphs
// stretched 1.12× across, HUD yellow with a 1-px ink outline. Every cell uses
// one pen position, and ink stays in columns 0–10 and rows 1–13 of its cell
// so neighbouring cells never meet under bilinear sampling (the few
// descenders of characters the game never shows are cut at row 13).
#include <algorithm>
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

constexpr int kCellW = 12, kCellH = 16, kColumns = 16, kRows = 6, kBaseline = 12;
constexpr int kWidth = kCellW * kColumns, kHeight = kCellH * kRows;

// One glyph, outline then fill, pen at (x, y).
void drawGlyph(Canvas& c, gfx::SystemFont* face, int code, float x, float y) {
    gfx::BitmapContext& cg = c.cg();
    cg.setFont(face->font());
    cg.setFontSize(13);
    cg.setTextMatrix(gfx::AffineTransform::makeScale(1.12f, 1));
    const uint16_t glyph = face->font()->glyphForCodePoint(uint32_t(code));
    cg.setFillColor(pal::ink);
    for (int k = 0; k < 8; ++k) {
        const float a = float(M_PI) * float(k) / 4;
        cg.showGlyphsAtPoint(x + std::round(std::cos(a)), y + std::round(std::sin(a)), &glyph, 1);
    }
    cg.setFillColor(pal::hudYellow);
    cg.showGlyphsAtPoint(x, y, &glyph, 1);
}

}  // namespace

void makeCharacterMap(Output& out) {
    core::Ref<gfx::SystemFont> face = font(Face::MonoBold, 13);
    // Measure each glyph alone at a trial pen: the widest ink span over all of them.
    constexpr float kTrialPen = 8;
    int minX = 64, maxX = -1;
    for (int code = 33; code < 127; ++code) {
        Canvas trial(32, kCellH);
        drawGlyph(trial, face.get(), code, kTrialPen, float(kCellH - kBaseline));
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < 32; ++x)
                if (trial.pixel(x, y)[3] != 0) minX = std::min(minX, x), maxX = std::max(maxX, x);
    }
    if (maxX - minX > 10)
        throw GeneratorError("tuffy_bold_italic-charmap.png: glyphs are " + std::to_string(maxX - minX + 1) +
                             " columns wide, more than 11");
    Canvas map(kWidth, kHeight);
    for (int code = 33; code < 127; ++code) {
        const int cell = code - 32, col = cell % kColumns, row = cell / kColumns;
        const float left = float(col * kCellW), top = float(kHeight - row * kCellH);
        map.cg().saveGState();
        map.cg().clipToRect(Rect{{left, top - 14}, {11, 13}});  // columns 0–10, rows 1–13
        drawGlyph(map, face.get(), code, left + kTrialPen - float(minX), top - kBaseline);
        map.cg().restoreGState();
    }
    out.png("tuffy_bold_italic-charmap.png", map, PngKind::RGBA);
}

}  // namespace gameassets
