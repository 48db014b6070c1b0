#pragma once
// A capsule collider: centre, radius, end-to-end height and the axis it lies along.
#include "platform/physics/collider.h"

namespace rl {

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    Vector3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z
    bool GetLocalBounds(Bounds& out) const override;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;
};

}  // namespace rl
