#pragma once
// Frustum planes and box tests for visibility checks.
#include "platform/core/mathf.h"
#include "platform/render/mesh.h"

namespace rl {

class Camera;

class GeometryUtility {
public:
    // Six planes with normals pointing inwards: left, right, bottom, top, near, far.
    static void CalculateFrustumPlanes(const Camera* camera, Plane planes[6]);
    // From a world-to-clip matrix in the graphics convention (projection * view).
    static void CalculateFrustumPlanes(const Matrix4& worldToClip, Plane planes[6]);
    // True when the box is inside or crosses the frustum.
    static bool TestPlanesAABB(const Plane planes[6], const Bounds& bounds);
};

}  // namespace rl
