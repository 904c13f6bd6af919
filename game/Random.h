#pragma once
// The game's random numbers: rand(), seeded at start-up and again whenever a
// gameplay layer is built. seedRandom() seeds from the system's entropy
// source, or with the fixed seed when one is set (the app's --seed N), so a
// run can be replayed. glibc's random() shares rand()'s state, so the
// engine's particle systems draw from the same sequence.
//
// Main thread (rand() has one state per process).
#include <optional>

namespace game {

// Every later seedRandom() uses `seed` (nothing: the entropy source again).
void setFixedSeed(std::optional<unsigned> seed);
void seedRandom();

}  // namespace game
