// Particle textures. The engine's presets draw them additively and tiny, so
// what counts is a bright centre that survives minification; black adds nothing.
#include <algorithm>
#include <cmath>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Noise.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// White plateau to radius 5, falling smoothly to nothing at radius 15.
float sparkProfile(int x, int y) {
    const float d = std::hypot(float(x) + 0.5f - 16, float(y) + 0.5f - 16);
    return 1 - smoothstep(5, 15, d);
}

}  // namespace

void makeParticles(Output& out) {
    Canvas spark(32, 32);
    spark.field([](int x, int y) { return Color::gray(sparkProfile(x, y)); });
    out.jpeg("Unknown.jpeg", spark, 0.95f);

    const uint32_t seed = seedOf("images-1.jpeg");
    Canvas puff(32, 32);
    puff.field([seed](int x, int y) {
        const float d = std::hypot(float(x) + 0.5f - 16, float(y) + 0.5f - 16);
        const float n = 0.8f + 0.4f * fractalNoise(seed, 1, float(x), float(y), 8);
        return Color::gray(std::clamp(200.0f / 255 * (1 - smoothstep(0, 15, d)) * n, 0.0f, 1.0f));
    });
    out.jpeg("images-1.jpeg", puff, 0.95f);

    // The engine's particle presets' default texture: white, alpha in the spark's profile.
    Canvas fire(32, 32);
    fire.field([](int x, int y) { return Color::gray(1, sparkProfile(x, y)); });
    out.png("fire.png", fire, PngKind::RGBA);
}

}  // namespace gameassets
