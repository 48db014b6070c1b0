#pragma once
// A non-convex triangle-mesh collider on a mesh built at run time. The collision tree is rebuilt
// when the mesh's triangles change and refitted (cheaply) when only its vertex positions change.
// On a dynamic body it only follows the body (a triangle mesh cannot be simulated).
#include "platform/physics/collider.h"

namespace rl {

class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    std::shared_ptr<Mesh> sharedMesh;
    bool GetLocalBounds(Bounds& out) const override;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;
};

}  // namespace rl
