#pragma once
// Seeded randomness for the pictures: every value is a hash of (asset seed,
// purpose, x, y, i), so a change to one picture's recipe changes no other
// picture and two runs give the same bytes. No standard-library
// distributions (their algorithms differ between libraries).
#include <cstdint>
#include <string_view>

namespace gameassets {

// 32-bit FNV-1a of a name: the seed of an asset (or of a shared look).
uint32_t seedOf(std::string_view name);
// A well-mixed 32-bit hash of the inputs.
uint32_t hash(uint32_t seed, uint32_t purpose, int32_t x = 0, int32_t y = 0, int32_t i = 0);
// The hash as a float in [0, 1).
float hash01(uint32_t seed, uint32_t purpose, int32_t x = 0, int32_t y = 0, int32_t i = 0);
// Value noise in [0, 1] on a lattice of `cell` pixels, smoothstep-interpolated.
float valueNoise(uint32_t seed, uint32_t purpose, float x, float y, float cell);
// Four octaves of value noise (gain 0.5, lacunarity 2), in [0, 1].
float fractalNoise(uint32_t seed, uint32_t purpose, float x, float y, float cell);

// A sequence of seeded draws for placing things: next() in [0, 1).
class Draws {
public:
    Draws(uint32_t seed, uint32_t purpose) : seed_(seed), purpose_(purpose) {}
    float next() { return hash01(seed_, purpose_, 0, 0, i_++); }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
    int below(int n) { return int(next() * float(n)) % n; }

private:
    uint32_t seed_, purpose_;
    int32_t i_ = 0;
};

float smoothstep(float e0, float e1, float x);

}  // namespace gameassets
