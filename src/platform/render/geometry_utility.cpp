/*
 * Derives six inward planes from a clip matrix and tests boxes against them. A clip bound such as
 * -w <= x becomes the matrix's last row plus or minus another, scaled to a unit normal.
 */
#include "platform/render/geometry_utility.h"

#include "platform/render/camera.h"

namespace rl {

void GeometryUtility::CalculateFrustumPlanes(const Camera* camera, Plane planes[6]) {
    if (!camera || !camera->transform()) {
        for (int i = 0; i < 6; ++i) planes[i] = Plane();
        return;
    }
    CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix(), planes);
}

void GeometryUtility::CalculateFrustumPlanes(const Matrix4& m, Plane planes[6]) {
    // Rows of the matrix (glm stores columns).
    Vector4 row[4];
    for (int r = 0; r < 4; ++r) row[r] = Vector4(m[0][r], m[1][r], m[2][r], m[3][r]);
    const Vector4 eq[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                           row[3] - row[1], row[3] + row[2], row[3] - row[2]};
    for (int i = 0; i < 6; ++i) {
        Vector3 n(eq[i]);
        float len = glm::length(n);
        if (len <= 0.0f) {
            planes[i] = Plane();
            continue;
        }
        planes[i] = Plane(n / len, eq[i].w / len);
    }
}

bool GeometryUtility::TestPlanesAABB(const Plane planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Vector3& n = planes[i].normal;
        // The box's half size along the normal: extents (1, 2, 3) and normal (0, 1, 0) give 2.
        // Only a box wholly behind one plane is rejected, so one outside near a corner may still
        // pass.
        float reach = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
        if (planes[i].GetDistanceToPoint(b.center) + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace rl
