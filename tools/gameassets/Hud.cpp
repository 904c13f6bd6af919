// The head-up display and controls (pause disc, arrow pads and their pressed
// looks, the invisible steering buttons) and the game-over overlays.
#include <algorithm>
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {

void drawPauseDisc(Canvas& c, float cx, float cy) {
    c.fill(circle(cx, cy, 11), withAlpha(pal::navy, 0.8f));
    c.stroke(circle(cx, cy, 10.25f), pal::white, 1.5f);
    c.fillRect(Rect{{cx - 4.5f, cy - 4.5f}, {3, 9}}, pal::white);
    c.fillRect(Rect{{cx + 1.5f, cy - 4.5f}, {3, 9}}, pal::white);
}

void drawArrowPad(Canvas& c, float x, float y, bool left, bool pressed, float scale) {
    gfx::BitmapContext& cg = c.cg();
    cg.saveGState();
    cg.translateCTM(x, y);
    cg.scaleCTM(scale, scale);
    // Drawn pre-stretched: the game shows the pads at 0.6 vertically.
    const gfx::Path pad = roundedRect(40, 25, 76, 46, 10, 16.7f);
    const gfx::Path arrow = chevron(40, 25, 22, 36, left ? float(M_PI) / 2 : -float(M_PI) / 2);
    if (pressed) {
        c.fill(pad, pal::hudYellow);
        c.stroke(pad, pal::ink, 2);
        c.stroke(arrow, pal::ink, 5, gfx::LineJoin::Round, gfx::LineCap::Round);
    } else {
        c.fill(pad, withAlpha(pal::navy, 0.55f));
        c.stroke(pad, withAlpha(pal::white, 0.8f), 2);
        c.stroke(arrow, pal::white, 5, gfx::LineJoin::Round, gfx::LineCap::Round);
    }
    cg.restoreGState();
}

void makeHud(Output& out) {
    Canvas pause(32, 32);
    drawPauseDisc(pause, 16, 16);
    out.png("pause.png", pause, PngKind::RGBA);

    for (bool left : {true, false})
        for (bool pressed : {false, true}) {
            Canvas pad(80, 50);
            drawArrowPad(pad, 0, 0, left, pressed);
            out.png(std::string(left ? "left" : "right") + (pressed ? "shadow.png" : "Button.png"), pad,
                    PngKind::RGBA);
        }

    // The two invisible steering buttons: the size is the touch area.
    out.png("button.png", Canvas(320, 480), PngKind::RGBA);

    // No new high score: black, deepening towards the corners.
    Canvas black(320, 480);
    black.field([](int x, int y) {
        const float dx = (float(x) + 0.5f - 160) / 160, dy = (float(y) + 0.5f - 240) / 240;
        const float v = std::min(1.0f, (dx * dx + dy * dy) / 2);
        return Color{0, 0, 0, (150 + 35 * v) / 255};
    });
    out.png("black.png", black, PngKind::GrayAlpha);

    // New high score: night with a soft gold glow and confetti in the upper third.
    Canvas black2(320, 480);
    black2.field([](int x, int y) {
        const float d = std::hypot(float(x) + 0.5f - 160, float(y) + 0.5f - 240);
        const float glow = 60.0f / 255 * (1 - smoothstep(0, 200, d));
        const float base = 140.0f / 255;
        const float a = base + glow * (1 - base);
        return withAlpha(mix(pal::night, pal::gold, glow / a), a);
    });
    const uint32_t seed = seedOf("black2.png");
    Draws draws(seed, 1);
    const Color flecks[4] = {pal::heroOrange, pal::hudYellow, pal::teal, pal::white};
    for (int i = 0; i < 40; ++i) {
        const float x = draws.range(10, 310), y = draws.range(330, 472), turn = draws.range(0, float(M_PI));
        black2.fill(rotated(roundedRect(x, y, 2, 5, 0.5f), x, y, turn), flecks[draws.below(4)]);
    }
    out.png("black2.png", black2, PngKind::RGBA);
}

}  // namespace gameassets
