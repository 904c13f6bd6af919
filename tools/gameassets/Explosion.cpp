// The blast: seven 48 × 48 frames of a fireball that grows and cools, its
// edge pushed in and out by fractal noise so it billows (the varnotrek sheet).
#include <algorithm>
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// The fire ramp, hot (t = 0) to cool (t = 1).
Color fireAt(float t) {
    const Color ramp[4] = {pal::fireWhite, pal::fireYellow, pal::fireOrange, pal::fireRed};
    t = std::clamp(t, 0.0f, 1.0f) * 3;
    // Capping at 2 keeps i + 1 inside the ramp when t is 1: t becomes 3, i stays 2 and the mix
    // ends fully on red. At 0.5, t is 1.5, halfway from yellow to orange.
    const int i = std::min(2, int(t));
    return mix(ramp[i], ramp[i + 1], t - float(i));
}

// Colours each pixel by t, its distance from the centre as a fraction of a noisy edge, then picks
// colour and opacity per frame. The frame must be 0 to 6, the size of the radius table.
Canvas blastFrame(int frame) {
    static const float kRadius[7] = {6, 12, 17, 20, 21, 22, 22};
    const uint32_t seed = seedOf("varnotrek.png");
    const float r = kRadius[frame];
    Canvas c(48, 48);
    c.field([&](int x, int y) {
        const float dx = float(x) + 0.5f - 24, dy = float(y) + 0.5f - 24;
        const float d = std::hypot(dx, dy);
        const float n = fractalNoise(seed, uint32_t(frame), float(x), float(y), 10);
        // Noise of 0.5 leaves the radius unchanged; 0 and 1 give 0.8 and 1.2 times it.
        const float edge = r * (0.8f + 0.4f * n);
        const float t = d / std::max(edge, 1.0f);
        const float body = 1 - smoothstep(0.85f, 1.05f, t);  // soft billowing edge
        // The offset of 100 keeps this noise apart from the edge noise, which uses 0 to 6.
        const float puff = fractalNoise(seed, 100u + uint32_t(frame), float(x), float(y), 7);
        Color col;
        float a = body;
        switch (frame) {
            case 0:
                col = mix(pal::white, pal::fireWhite, t);
                // The ring peaks at 0.6 nine pixels out and is gone 1.2 pixels either side; max
                // keeps the negative values beyond that from cutting into the body.
                a = std::max(body, (1 - std::fabs(d - 9) / 1.2f) * 0.6f);  // the thin ring
                break;
            case 1:
                col = fireAt(t * 0.7f);
                break;
            case 2:
                col = fireAt(0.25f + t * 0.75f);
                break;
            case 3:
                col = fireAt(0.4f + t * 0.6f);
                if (t > 0.65f && puff > 0.5f) col = mix(col, pal::smokeDark, smoothstep(0.5f, 0.62f, puff));
                break;
            case 4:
                col = mix(pal::smoke, pal::smokeDark, puff);
                if (puff > 0.62f && t < 0.8f) col = mix(col, pal::fireOrange, smoothstep(0.62f, 0.72f, puff));
                a = body * 0.95f;
                break;
            case 5:
                col = mix(pal::smoke, pal::smokeDark, puff);
                a = body * 0.6f * (0.7f + 0.3f * puff);
                break;
            default:
                col = mix(pal::smoke, pal::smokeDark, puff);
                // Ignores the body and leaves a hollow smoke ring: 0.3 at t = 0.85, fading to
                // nothing at 0.67 and 1.03.
                a = 0.3f * std::max(0.0f, 1 - std::fabs(t - 0.85f) / 0.18f);
                break;
        }
        return withAlpha(col, std::clamp(a, 0.0f, 1.0f));
    });
    if (frame == 2)  // eight spark streaks flying out
        for (int i = 0; i < 8; ++i) {
            // Streaks sit 45 degrees apart, and their outer end at 21 stays inside the 24-pixel
            // half cell.
            const float a = float(i) * float(M_PI) / 4 + 0.2f;
            gfx::Path streak;
            streak.moveTo({24 + 14 * std::cos(a), 24 + 14 * std::sin(a)});
            streak.lineTo({24 + 21 * std::cos(a), 24 + 21 * std::sin(a)});
            c.stroke(streak, pal::fireWhite, 1.2f);
        }
    return c;
}

}  // namespace

void makeExplosion(Output& out) {
    Canvas sheet(208, 104);
    std::vector<SheetFrame> frames;
    for (int i = 0; i < 7; ++i) {
        const int column = i % 4, row = i / 4;
        frames.push_back({"b(" + std::to_string(i + 1) + ").png", column, row});
        // Rows count from the top but the canvas from the bottom, so row 0 lands at y 54 and row 1
        // at y 2. The 52-pixel step is a 48-pixel frame plus gutter, and must agree with the
        // layout frameList describes.
        sheet.draw(blastFrame(i), float(2 + 52 * column), float(104 - (2 + 52 * row) - 48));
    }
    out.png("varnotrek.png", sheet, PngKind::RGBA);
    out.plist("varnotrek.plist", frameList(frames, 48, 48, "varnotrek.png", 208, 104));
}

}  // namespace gameassets
