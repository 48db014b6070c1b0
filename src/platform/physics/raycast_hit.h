#pragma once
// Results of ray casts and shape sweeps, and how queries treat trigger colliders.
#include "platform/core/mathf.h"

namespace rl {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    int triangleIndex = -1;  // the mesh triangle that was hit, -1 for other shapes

    Rigidbody* rigidbody() const;
    // The hit body's transform, or the collider's own when it has no body.
    Transform* transform() const;
};

}  // namespace rl
