#pragma once
// Pseudo-random numbers. One global generator (seeded by --seed) and seedable ones.
#include <cstdint>

#include "platform/core/mathf.h"

namespace rl {

// xorshift128: small, fast and reproducible across platforms.
class Rng {
public:
    explicit Rng(uint32_t seed = 0) { InitState(seed); }
    void InitState(uint32_t seed);

    uint32_t NextUInt();
    // Uniform in [0, 1] (both ends included).
    float value();
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [min, max], both ends included.
    float Range(float minInclusive, float maxInclusive);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();

private:
    uint32_t s_[4];
};

class Random {
public:
    static void InitState(uint32_t seed) { global().InitState(seed); }
    static float value() { return global().value(); }
    static int Range(int minInclusive, int maxExclusive) { return global().Range(minInclusive, maxExclusive); }
    static float Range(float minInclusive, float maxInclusive) { return global().Range(minInclusive, maxInclusive); }
    static Vector3 insideUnitSphere() { return global().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return global().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return global().insideUnitCircle(); }
    static Rng& global();
};

}  // namespace rl
