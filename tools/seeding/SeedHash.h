#pragma once
// The hashes behind every seeded choice of the asset generators: a name
// becomes a seed (32-bit FNV-1a), and a finaliser mixes seeds and positions
// into well-spread bits (lowbias32). Pure functions; any thread.
#include <cstdint>
#include <string_view>

namespace seeding {

constexpr uint32_t fnv1a(std::string_view name) {
    uint32_t h = 2166136261U;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619U;
    }
    return h;
}

constexpr uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace seeding
