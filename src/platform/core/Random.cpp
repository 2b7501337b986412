/*
 * Produces the game's random numbers and gradient noise. InitState expands one seed through
 * SplitMix into the four state words, NextU32 steps them, and both Range overloads and value()
 * draw from it, so the same seed and order of calls repeat the same sequence. PerlinNoise uses the
 * fixed kPerm table and neither reads nor advances that state.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace demolab {
namespace {
uint32_t s[4];
uint64_t g_seed = 0;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
inline uint32_t Rotl(uint32_t x, int k) {
    // k must be 1 to 31; 0 would shift by 32, which is undefined.
    return (x << k) | (x >> (32 - k));
}

struct Init {
    // Seeds before main: left all zero, the state would yield zeros for ever.
    Init() { Random::InitState(0x5eed); }
} g_init;
}  // namespace

void Random::InitState(uint64_t seed) {
    g_seed = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s[0] = static_cast<uint32_t>(a);
    s[1] = static_cast<uint32_t>(a >> 32);
    s[2] = static_cast<uint32_t>(b);
    s[3] = static_cast<uint32_t>(b >> 32);
}

uint64_t Random::seed() {
    return g_seed;
}

uint32_t Random::NextU32() {
    // Taken from s[1] before the steps below change it, as t is; their order is part of the
    // algorithm.
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int lo, int hi) {
    // Returns without drawing, so an empty range does not advance the sequence.
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // Scales 32 random bits to the span and keeps the high half: for Range(3, 9) a draw of
    // 0x80000000 gives 3 + 3 = 6. hi is never reached, as the draw is below 2^32.
    return static_cast<int>(lo + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float Random::value() {
    // 24 bits fit a float exactly, and dividing by the largest value, 2^24 - 1, lets the result
    // reach 1.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

namespace {
// Ken Perlin's reference permutation.
const int kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
inline int P(int i) {
    // The mask also wraps negatives (-1 becomes 255), so the noise repeats every 256 units.
    return kPerm[i & 255];
}
inline float Fade(float t) {
    // Runs from 0 to 1 with flat ends, 0.5 at t = 0.5, so neighbouring cells join without creases.
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// The eight gradient directions as tables: no branch per corner, the same values as a switch.
constexpr float kGradX[8] = {1.f, -1.f, 1.f, -1.f, 1.f, -1.f, 0.f, 0.f};
constexpr float kGradY[8] = {1.f, 1.f, -1.f, -1.f, 0.f, 0.f, 1.f, -1.f};
inline float Grad(int h, float x, float y) {
    return kGradX[h & 7] * x + kGradY[h & 7] * y;
}
}  // namespace

float PerlinNoise(float x, float y) {
    // floor, not truncation, keeps the fraction in 0..1 below zero: x = -0.25 gives cell -1 and xf
    // 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(fx), yi = static_cast<int>(fy);
    const float xf = x - fx, yf = y - fy;
    const float u = Fade(xf), v = Fade(yf);
    const int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    const float x1 = Grad(aa, xf, yf) + u * (Grad(ba, xf - 1, yf) - Grad(aa, xf, yf));
    const float x2 = Grad(ab, xf, yf - 1) + u * (Grad(bb, xf - 1, yf - 1) - Grad(ab, xf, yf - 1));
    const float n = x1 + v * (x2 - x1);  // about -1..1
    // On a lattice point the offsets are 0, so n is 0 and r is 0.5; n = 1 gives about 0.85.
    float r = (n * 0.7071f) * 0.5f + 0.5f;
    return r < 0 ? 0 : (r > 1 ? 1 : r);
}

}  // namespace demolab
