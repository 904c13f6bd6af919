/*
 * Turns names and coordinates into repeatable pseudo-random numbers: a name gives a seed, hash()
 * mixes it with a purpose and three integers, and the noise functions blend hashed lattice values.
 * No state is kept, so equal arguments give equal results in whatever order they are asked for.
 */
#include "tools/gameassets/Noise.h"

#include <algorithm>
#include <cmath>

namespace gameassets {

uint32_t seedOf(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

namespace {
uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
}  // namespace

uint32_t hash(uint32_t seed, uint32_t purpose, int32_t x, int32_t y, int32_t i) {
    uint32_t h = lowbias32(seed ^ 0x9E3779B9u);
    h = lowbias32(h ^ purpose);
    h = lowbias32(h ^ uint32_t(x));
    h = lowbias32(h ^ uint32_t(y) * 0x85EBCA6Bu);
    return lowbias32(h ^ uint32_t(i) * 0xC2B2AE35u);
}

float hash01(uint32_t seed, uint32_t purpose, int32_t x, int32_t y, int32_t i) {
    // Keeping 24 bits lets the float hold the value exactly, so the largest result is
    // 16777215/16777216 and never rounds up to 1.
    return float(hash(seed, purpose, x, y, i) >> 8) / 16777216.0f;
}

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float valueNoise(uint32_t seed, uint32_t purpose, float x, float y, float cell) {
    const float gx = x / cell, gy = y / cell;
    // Floor, not a cast, keeps the fraction positive below zero: -0.3 gives cell -1 and fraction
    // 0.7.
    const float fx = std::floor(gx), fy = std::floor(gy);
    const int ix = int(fx), iy = int(fy);
    const float tx = smoothstep(0, 1, gx - fx), ty = smoothstep(0, 1, gy - fy);
    auto v = [&](int dx, int dy) { return hash01(seed, purpose, ix + dx, iy + dy); };
    const float top = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    const float bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

float fractalNoise(uint32_t seed, uint32_t purpose, float x, float y, float cell) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * valueNoise(seed, purpose + uint32_t(octave) * 7919u, x, y, cell);
        total += amplitude;
        amplitude *= 0.5f;
        cell /= 2;
    }
    // The amplitudes add up to 0.9375, so dividing restores the 0 to 1 range.
    return sum / total;
}

}  // namespace gameassets
