#pragma once
// A non-convex triangle-mesh collider on a mesh built at run time. The collision tree is rebuilt
// when the mesh's triangles change and refitted (cheaply) when only its vertex positions change;
// colliders on the same mesh at the same scale share one.
// On a dynamic body it only follows the body (a triangle mesh cannot be simulated).
#include "platform/physics/collider.h"

namespace rl {

class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    std::shared_ptr<Mesh> sharedMesh;
    bool GetLocalBounds(Bounds& out) const override;

    // A ray against the mesh as it is now (not as the world saw it at the last physics step), in
    // world space, for seating things on it: both faces count and a ray through a shared edge or
    // vertex hits (triangles are widened a hair), the nearest hit wins and, on a tie, the triangle
    // listed first. The collision tree (refitted here if the mesh moved) picks the few triangles
    // to test, so a ray costs the same on a large mesh as on a small one.
    bool RaycastMesh(const Vector3& origin, const Vector3& direction, float length, Vector3& point,
                     Vector3& normal) const;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;
};

}  // namespace rl
