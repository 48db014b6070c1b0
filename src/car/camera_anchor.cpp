/*
 * Rebuilds the pose from the car each frame, unsmoothed; without a car it stays put.
 */
#include "car/camera_anchor.h"

namespace rl {

void CameraAnchor::Follow() {
    Transform* c = car.get();
    if (!c) return;
    transform()->SetPositionAndRotation(c->position() + Vector3(0.0f, height, 0.0f), Euler(0.0f, c->eulerAngles().y, 0.0f));
}

}  // namespace rl
