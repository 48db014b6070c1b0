#pragma once
// A box collider: centre and size in its object's local space.
#include "platform/physics/collider.h"

namespace rl {

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    Vector3 center{0.0f};
    Vector3 size{1.0f};
    bool GetLocalBounds(Bounds& out) const override;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;
};

}  // namespace rl
