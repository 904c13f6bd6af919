// The two bridges: the overpass that crosses once early in the run (its
// layer is turned −75°, so the deck runs along the picture's height) and the
// desert overpass drawn over the traffic, crossing from side to side.
#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {

void makeBridges(Output& out) {
    {
        Canvas c(200, 640);
        const uint32_t seed = seedOf("bridgeWithShadow.png");
        // The shadow: a 35 % black band at x 35–59 with a soft 4-px edge.
        c.field([](int x, int) {
            const float xc = float(x) + 0.5f;
            const float a = smoothstep(35, 39, xc) * (1 - smoothstep(59, 60, xc));
            return Color{0, 0, 0, 0.35f * a};
        });
        // The deck, 65–185, with grain.
        c.field([seed](int x, int y) {
            if (x < 65 || x >= 185) return Color::clear();
            return mix(pal::asphalt, pal::asphaltDark,
                       0.3f + 0.4f * valueNoise(seed, 1, float(x), float(y), 3));
        });
        for (float x : {85.0f, 105.0f, 145.0f, 165.0f})
            for (float y = 8; y < 632; y += 48) c.fillRect(Rect{{x - 1, y}, {2, 24}}, pal::lineWhite);
        c.fillRect(Rect{{122, 0}, {2, 640}}, pal::lineYellow);
        c.fillRect(Rect{{126, 0}, {2, 640}}, pal::lineYellow);
        for (float y : {32.0f, 607.0f}) c.fillRect(Rect{{65, y}, {120, 1.5f}}, pal::concreteShade);  // joints
        for (float x : {59.0f, 185.0f}) {
            c.fillRect(Rect{{x, 0}, {6, 640}}, pal::concrete);
            c.fillRect(Rect{{x + (x < 100 ? 0 : 4), 0}, {2, 640}}, pal::concreteShade);
        }
        out.png("bridgeWithShadow.png", c, PngKind::RGBA);
    }
    {
        // Rows from the top: parapet 6, deck 72 (three lanes of 24), parapet 6, shadow 36.
        Canvas c(320, 120);
        const uint32_t seed = seedOf("bridge 3 track.png");
        c.field([seed](int x, int y) {
            const int row = 119 - y;  // from the top
            if (row < 6 || (row >= 78 && row < 84))
                return row == 5 || row == 78 ? pal::concrete : pal::concreteShade;
            if (row < 78)
                return mix(pal::asphaltDark, pal::asphalt, 0.3f * valueNoise(seed, 1, float(x), float(y), 3));
            const float fade = 1 - smoothstep(112, 120, float(row));
            return Color{0, 0, 0, 0.35f * fade};
        });
        for (float laneTop : {30.0f, 54.0f})  // dividers between the three lanes (rows from the top)
            for (float x = 4; x < 320; x += 32) c.fillRect(Rect{{x, 119 - laneTop}, {16, 2}}, pal::lineWhite);
        out.png("bridge 3 track.png", c, PngKind::RGBA);
    }
}

}  // namespace gameassets
