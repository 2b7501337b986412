#pragma once
// One seedable generator for the whole game (xoshiro128**), and Perlin noise.
#include <cstdint>

namespace demolab {

class Random {
  public:
    static void InitState(uint64_t seed);
    static uint32_t NextU32();
    // Integers: min inclusive, max exclusive (min when max <= min).
    static int Range(int minInclusive, int maxExclusive);
    // Floats: both ends inclusive.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // 0..1 inclusive
    static uint64_t seed();
};

// 2D Perlin noise in 0..1 (about 0.5 on integer lattice points), as the editor's noise function.
float PerlinNoise(float x, float y);

}  // namespace demolab
