// Colours, roundings, random numbers and the tick counter.
#include <cmath>

#include "platform/platform_internal.h"

namespace {

// xoshiro128** seeded through splitmix64: small, fast and identical on
// every machine, so a seed replays the same game.
struct RandomState {
    uint32_t s[4] = {1, 2, 3, 4};
};
RandomState randomState;

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t NextRandom() {
    uint32_t* s = randomState.s;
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

// Saturating conversion: NaN gives 0, values beyond int32 the nearest bound.
int32_t SaturateToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

} // namespace

void SeedRandom(uint64_t seed) {
    uint64_t x = seed;
    for (uint32_t& word : randomState.s) word = static_cast<uint32_t>(SplitMix64(x) >> 32);
    if ((randomState.s[0] | randomState.s[1] | randomState.s[2] | randomState.s[3]) == 0) randomState.s[0] = 1;
}

int32_t RandomUpTo(int32_t n) {
    if (n <= 0) return 0;
    // Lemire's multiply-and-reject: exactly uniform over 0..n.
    const uint32_t range = static_cast<uint32_t>(n) + 1u;
    uint64_t product = static_cast<uint64_t>(NextRandom()) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextRandom()) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(product >> 32);
}

Colour MakeColour(int red, int green, int blue) {
    return static_cast<Colour>(red & 0xFF) | (static_cast<Colour>(green & 0xFF) << 8) |
           (static_cast<Colour>(blue & 0xFF) << 16);
}

int32_t ToInt(float x) { return SaturateToInt(std::trunc(static_cast<double>(x))); }

float RoundF(float x, int mode) {
    if (mode == 0) return std::floor(x);
    if (mode == 1) return std::ceil(x);
    return std::nearbyint(x);
}

// The processor's default rounding: nearest, halves to even.
int32_t RoundEven(double x) { return SaturateToInt(std::nearbyint(x)); }

int32_t TickCount() { return ActiveBackend().tickCount(); }
