/*
 * Slides its object along local forward and spins it in proportion to the car's yaw. Start looks
 * up the car and generator once, and Update does nothing beyond the slide while the car is absent
 * or its rotationAngle is 0.
 */
#include "world/basic_movement.h"

#include "car/car.h"
#include "platform/core/engine.h"
#include "world/world_generator.h"

namespace rl {

void BasicMovement::Start() {
    car = GameObject::FindFirstObjectByType<Car>();
    generator = GameObject::FindFirstObjectByType<WorldGenerator>();
    carTransform = car ? car->transform() : nullptr;
}

void BasicMovement::Update() {
    const float dt = Time::deltaTime();
    transform()->Translate(Vector3(0.0f, 0.0f, movespeed * dt));
    Car* c = car.get();
    Transform* ct = carTransform.get();
    if (!c || !ct || c->rotationAngle == 0) return;
    float yaw = ct->localEulerAngles().y;
    // Brings a left turn back below zero: with rotationAngle 30, a yaw of 350 exceeds 60 and
    // becomes -10, so s is -1/3.
    if (yaw > 2.0f * static_cast<float>(c->rotationAngle)) yaw -= 360.0f;
    float s = yaw / static_cast<float>(c->rotationAngle);
    float lanes = generator ? generator->dimensions.x : 10.0f;
    if (lanes == 0.0f) return;
    float degrees = -rotateSpeed * s * (36.0f / lanes) * dt;
    if (lamp) transform()->Rotate(Vector3(degrees, 0.0f, 0.0f));
    else transform()->Rotate(Vector3(0.0f, 0.0f, degrees));
}

}  // namespace rl
