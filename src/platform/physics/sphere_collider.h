#pragma once
// A sphere collider: centre and radius in its object's local space.
#include "platform/physics/collider.h"

namespace rl {

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    Vector3 center{0.0f};
    float radius = 0.5f;
    bool GetLocalBounds(Bounds& out) const override;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;
};

}  // namespace rl
