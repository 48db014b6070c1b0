#pragma once
// For tests of what a long hands-off run does (pieces recycling, pools handing out and taking
// back hazards, sounds, the ride) rather than of the hazards themselves: turns the live road
// so that a restricted lane, where nothing is ever placed, runs under the car. The run then
// goes on until the test ends it, with the road around the car as full as ever.
#include <cmath>

#include "car/car.h"
#include "platform/core/mathf.h"
#include "platform/physics/physics.h"
#include "world/world_generator.h"

namespace rl::test {

inline void RideTheBreathingLane(WorldGenerator& gen, const Car& car) {
    const int lanes = gen.xCount();
    if (lanes <= 0) return;
    const float step = 360.0f / static_cast<float>(lanes);
    const Vector3 p = car.transform()->position();
    const float carAngle = std::atan2(p.y, p.x) * Mathf::Rad2Deg;
    const float turn = carAngle - static_cast<float>(3 * (lanes / 4)) * step;
    for (const Ref<GameObject>& piece : gen.pieces)
        if (GameObject* go = piece.get()) go->transform()->SetRotation(Euler(0.0f, 0.0f, turn));
    Physics::SyncTransforms();
}

}  // namespace rl::test
