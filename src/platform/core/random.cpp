/*
 * A four-word xorshift generator with samplers built on it. They all draw from NextUInt, so an
 * extra draw anywhere shifts the later results of the same generator.
 */
#include "platform/core/random.h"

#include <cmath>

namespace rl {

void Rng::InitState(uint32_t seed) {
    // Spread the seed over the state with the Mersenne initialisation step.
    s_[0] = seed;
    for (int i = 1; i < 4; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // An all-zero state would produce zeros forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[3] = 0x9E3779B9u;
}

uint32_t Rng::NextUInt() {
    uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

// Floats hold 23-bit integers exactly, so the largest draw gives exactly 1.
float Rng::value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

int Rng::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened because the span can exceed int. For Range(3, 7) it is 4, and a draw of 10 gives 3 +
    // 2 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextUInt() % span));
}

float Rng::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vector3 Rng::insideUnitSphere() {
    // Rejecting the cube's corners keeps points uniform, at a varying number of draws.
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Rng::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float len = glm::length(p);
        // Redraws near-zero vectors, whose division would be imprecise or undefined.
        if (len > 1e-4f) return p / len;
    }
}

Vector2 Rng::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Rng& Random::global() {
    static Rng rng(12345u);
    return rng;
}

}  // namespace rl
