#include "game/Random.h"

#include <cstdlib>
#include <random>

namespace game {

namespace {
std::optional<unsigned> gFixedSeed;
}

void setFixedSeed(std::optional<unsigned> seed) {
    gFixedSeed = seed;
}

void seedRandom() {
    std::srand(gFixedSeed ? *gFixedSeed : std::random_device{}());
}

}  // namespace game
