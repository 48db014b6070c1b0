/*
 * Moves an object along its own forward each frame, then turns it in proportion to the car's yaw;
 * without a car, or with a full lock of zero, it only moves.
 */
#include "world/basic_movement.h"

#include "platform/core/engine.h"
#include "world/road_player.h"
#include "world/world_generator.h"

namespace rl {

void BasicMovement::Start() {
    if (!player) player = GameObject::FindFirstObjectByType<RoadPlayer>();
    generator = GameObject::FindFirstObjectByType<WorldGenerator>();
    carTransform = player ? player->transform() : nullptr;
}

void BasicMovement::Update() {
    const float dt = Time::deltaTime();
    transform()->Translate(Vector3(0.0f, 0.0f, movespeed * dt));
    const RoadPlayer* p = player.get();
    Transform* ct = carTransform.get();
    const int fullLock = p ? p->FullLockYaw() : 0;
    if (!p || !ct || fullLock == 0) return;
    float yaw = ct->localEulerAngles().y;
    // Brings angles past twice the full lock below zero: with a lock of 30, a yaw of 340 becomes
    // -20 and s is about -0.67.
    if (yaw > 2.0f * static_cast<float>(fullLock)) yaw -= 360.0f;
    float s = yaw / static_cast<float>(fullLock);
    float lanes = generator ? generator->dimensions.x : 10.0f;
    if (lanes == 0.0f) return;
    float degrees = -rotateSpeed * s * (36.0f / lanes) * dt;
    if (lamp) transform()->Rotate(Vector3(degrees, 0.0f, 0.0f));
    else transform()->Rotate(Vector3(0.0f, 0.0f, degrees));
}

}  // namespace rl
