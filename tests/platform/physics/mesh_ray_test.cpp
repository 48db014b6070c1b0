// MeshCollider::RaycastMesh picks the triangles to test through the collision tree; its answers
// must be those of testing every triangle of the mesh, to the bit, or things seated on the road
// would move.
#include <gtest/gtest.h>

#include <random>

#include "physics_fixture.h"

namespace rl::test {
namespace {

struct Hit {
    bool hit = false;
    Vector3 point{0.0f}, normal{0.0f};
    bool operator==(const Hit& o) const { return hit == o.hit && (!hit || (point == o.point && normal == o.normal)); }
};

// Every triangle in order, nearest hit first found, as placing things on the road always did.
Hit EveryTriangle(const MeshCollider& c, const Vector3& origin, const Vector3& direction, float length) {
    const Transform* t = c.transform();
    const Vector3 o = t->InverseTransformPoint(origin);
    const Vector3 d = t->InverseTransformPoint(origin + direction * length) - o;
    const auto& v = c.sharedMesh->vertices();
    const auto& tri = c.sharedMesh->triangles();
    float best = 2.0f;
    Vector3 bestN(0.0f);
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const Vector3 &a = v[tri[i]], &b = v[tri[i + 1]], &cc = v[tri[i + 2]];
        const Vector3 e1 = b - a, e2 = cc - a;
        const Vector3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        const Vector3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        if (u < -1e-4f || u > 1.0f + 1e-4f) continue;
        const Vector3 q = glm::cross(s, e1);
        const float w = glm::dot(d, q) * inv;
        if (w < -1e-4f || u + w > 1.0f + 1e-4f) continue;
        const float f = glm::dot(e2, q) * inv;
        if (f < 0.0f || f > 1.0f || f >= best) continue;
        best = f;
        bestN = glm::cross(e1, e2);
    }
    Hit h;
    if (best > 1.0f) return h;
    h.hit = true;
    h.point = t->TransformPoint(o + d * best);
    h.normal = SafeNormalize(t->TransformDirection(bestN));
    if (glm::dot(h.normal, direction) > 0.0f) h.normal = -h.normal;
    return h;
}

Hit Tree(const MeshCollider& c, const Vector3& origin, const Vector3& direction, float length) {
    Hit h;
    h.hit = c.RaycastMesh(origin, direction, length, h.point, h.normal);
    return h;
}

class MeshRayTest : public PhysicsTest {};

TEST_F(MeshRayTest, TreeAnswersAsTestingEveryTriangle) {
    const int lanes = 24, rows = 48;
    auto mesh = std::make_shared<Mesh>();
    BumpyTube(*mesh, lanes, rows, 0.0f);
    struct Placement {
        Vector3 position;
        float spin;  // about the tube's axis, degrees
        Vector3 scale;
    } placements[] = {{Vector3(0.0f), 0.0f, Vector3(1.0f)},
                      {Vector3(0.0f, 0.0f, 151.0f), 37.0f, Vector3(1.0f)},
                      {Vector3(0.3f, -0.2f, -40.0f), -123.0f, Vector3(1.0f, 1.5f, 0.8f)}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Placement& at : placements) {
        SCOPED_TRACE(at.spin);
        BumpyTube(*mesh, lanes, rows, 0.0f);
        GameObject* road = Ground(mesh);
        road->transform()->SetPositionAndRotation(at.position, Euler(Vector3(0.0f, 0.0f, at.spin)));
        road->transform()->SetLocalScale(at.scale);
        const auto* collider = road->GetComponent<MeshCollider>();
        Steps(1);
        for (float phase : {0.0f, 1.7f}) {
            if (phase != 0.0f) BumpyTube(*mesh, lanes, rows, phase);  // new bumps, not stepped yet
            int hits = 0, rays = 0;
            auto expectSame = [&](const Vector3& origin, const Vector3& dir, float length) {
                const Hit want = EveryTriangle(*collider, origin, dir, length);
                EXPECT_EQ(Tree(*collider, origin, dir, length), want) << "ray " << rays;
                hits += want.hit;
                ++rays;
            };
            // Posts on the grid's vertices and beside them, down from the axis as a gate seats
            // them: rays through shared vertices and along shared edges.
            for (int i = 0; i < lanes; i += 3)
                for (int j = 1; j < rows; j += 5) {
                    const Vector3 vertex = road->transform()->TransformPoint(mesh->vertices()[size_t(i * (rows + 1) + j)]);
                    const Vector3 up = SafeNormalize(Vector3(-vertex.x + at.position.x, -vertex.y + at.position.y, 0.0f));
                    const Vector3 across = glm::cross(up, Vector3(0.0f, 0.0f, 1.0f));
                    for (float side : {0.0f, 1.45f, -1.45f, 0.5f * Mathf::PI})
                        expectSame(vertex + across * side + up * 12.0f, -up, 24.0f);
                }
            // Anywhere inside, any way.
            for (int k = 0; k < 300; ++k) {
                const Vector3 from = road->transform()->TransformPoint(Vector3(8.0f * unit(rng), 8.0f * unit(rng), 75.0f + 75.0f * unit(rng)));
                expectSame(from, SafeNormalize(Vector3(unit(rng), unit(rng), unit(rng))), 20.0f + 10.0f * unit(rng));
            }
            EXPECT_GT(hits, rays / 2);
        }
    }
}

}  // namespace
}  // namespace rl::test
