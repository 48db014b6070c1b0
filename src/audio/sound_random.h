#pragma once
// The random numbers of sound alone (pitch jitter, which clip of a set, whether a driver
// reacts). Sound runs differently with and without an audio device, so it must not draw from
// the game's generator: a seeded run then plays the same road in a window and headless.
#include "platform/core/random.h"

namespace rl {

inline Rng& SoundRandom() {
    static Rng rng(0x50D5u);
    return rng;
}

}  // namespace rl
