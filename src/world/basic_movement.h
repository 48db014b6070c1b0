#pragma once
// The world mover: slides an object along its own forward and spins it with the car's yaw.
#include "platform/core/object.h"

namespace rl {

class RoadPlayer;
class WorldGenerator;

class BasicMovement final : public Component {
public:
    float movespeed = 0.0f;     // units per second along local forward; pieces use -globalSpeed
    float rotateSpeed = 0.0f;   // degrees per second at full steering, scaled by the lane count
    bool lamp = false;          // a lamp turns about its own right axis
    Ref<WorldGenerator> generator;
    // The player's car, whose yaw turns the road: handed over by the scene (found at the
    // start when left empty).
    Ref<RoadPlayer> player;
    Ref<Transform> carTransform;

    void Start() override;
    void Update() override;
};

}  // namespace rl
