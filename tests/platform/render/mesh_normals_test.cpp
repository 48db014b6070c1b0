// Normals the engine computes, and the winding and size of the built-in shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_fixture.h"
#include "platform/core/object.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"

namespace rl::test {
namespace {

// Faces wind clockwise seen from outside, so computed normals point outwards.
TEST(MeshNormals, OctahedronVertexNormalsPointAlongTheirAxes) {
    Mesh m;
    m.SetVertices({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    std::vector<uint32_t> tris;
    // For each octant: x, y, z corner indices ordered so the face is clockwise from outside.
    for (uint32_t x : {0u, 1u})
        for (uint32_t y : {2u, 3u})
            for (uint32_t z : {4u, 5u}) {
                Vector3 a = m.vertices()[x], b = m.vertices()[y], c = m.vertices()[z];
                bool outward = glm::dot(glm::cross(b - a, c - a), a + b + c) > 0.0f;
                tris.insert(tris.end(), {x, outward ? y : z, outward ? z : y});
            }
    m.SetTriangles(tris);
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(glm::dot(m.normals()[i], m.vertices()[i]), 1.0f, 1e-5f) << i;
    }
}

TEST(MeshNormals, TubeWoundTowardsTheAxisHasNormalsTowardsTheAxis) {
    // Rings around z, rows along it, triangles (v, v+1, w) and (v+1, w+1, w).
    const int lanes = 12, rows = 4;
    const float r = 3.0f;
    std::vector<Vector3> v;
    for (int i = 0; i <= lanes; ++i)
        for (int j = 0; j <= rows; ++j) {
            float a = 2.0f * Mathf::PI * i / lanes;
            v.push_back({r * std::cos(a), r * std::sin(a), float(j)});
        }
    std::vector<uint32_t> t;
    for (int i = 0; i < lanes; ++i)
        for (int j = 0; j < rows; ++j) {
            uint32_t a = i * (rows + 1) + j, w = a + rows + 1;
            t.insert(t.end(), {a, a + 1, w, a + 1, w + 1, w});
        }
    Mesh m;
    m.SetVertices(v);
    m.SetTriangles(t);
    m.RecalculateNormals();
    for (size_t k = 0; k < v.size(); ++k) {
        Vector3 inward = glm::normalize(Vector3(-v[k].x, -v[k].y, 0.0f));
        // Seam and end vertices see fewer faces but still point inwards.
        EXPECT_GT(glm::dot(m.normals()[k], inward), 0.95f) << k;
        EXPECT_NEAR(glm::length(m.normals()[k]), 1.0f, 1e-5f);
    }
}

// A curved strip as the road's pieces are: rows along z, columns across x, bent in both.
Mesh Strip(int rows, float z0) {
    const int cols = 4;
    std::vector<Vector3> v;
    for (int i = 0; i <= cols; ++i)
        for (int j = 0; j <= rows; ++j) {
            float x = -1.0f + 0.5f * static_cast<float>(i), z = z0 + 0.25f * static_cast<float>(j);
            v.push_back({x, 0.3f * x * x + 0.5f * std::sin(2.0f * z), z});
        }
    std::vector<uint32_t> t;
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            uint32_t a = static_cast<uint32_t>(i * (rows + 1) + j), b = a + static_cast<uint32_t>(rows + 1);
            t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    Mesh m;
    m.SetVertices(v);
    m.SetTriangles(t);
    m.RecalculateNormals();
    return m;
}

TEST(MeshNormals, TwoPiecesSharingAnEdgeGetTheNormalsOfOneWeldedSurface) {
    const int rows = 4;
    Mesh rear = Strip(rows, 0.0f), front = Strip(rows, 1.0f), whole = Strip(2 * rows, 0.0f);
    const size_t stride = rows + 1, cols = 5;
    auto seamGap = [&] {
        float worst = 0.0f;
        for (size_t i = 0; i < cols; ++i)
            worst = std::max(worst, glm::length(rear.normals()[i * stride + rows] - front.normals()[i * stride]));
        return worst;
    };
    ASSERT_GT(seamGap(), 0.05f);  // each side on its own: the seam shows
    uint64_t before = rear.version();
    Mesh::ShareNormals(rear, rows, stride, front, 0, stride, cols);
    EXPECT_LT(seamGap(), 1e-6f);
    EXPECT_GT(rear.version(), before);  // drawn again with the new normals
    // Inside the edge each side has as many faces round the vertex as the other and the
    // result is the welded one; at the strip's two ends the sides differ (one face against
    // two), so there it is only close.
    for (size_t i = 0; i < cols; ++i)
        EXPECT_LT(glm::length(front.normals()[i * stride] - whole.normals()[i * (2 * rows + 1) + rows]),
                  i == 0 || i == cols - 1 ? 0.1f : 0.01f)
            << i;
    // Past the end of either mesh nothing is touched.
    Mesh::ShareNormals(rear, 0, 1, front, 1000, 1, 3);
}

TEST(MeshNormals, PrimitivesWindOutwardsAndHaveTheUsualSizes) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    } cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
        {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Mesh> m = Primitives::CreateMesh(c.type);
        const char* name = Primitives::Name(c.type);
        ASSERT_EQ(m->triangles().size() % 3, 0u) << name;
        ASSERT_GT(m->triangles().size(), 0u) << name;
        EXPECT_NEAR(m->bounds().size().x, c.size.x, 1e-4f) << name;
        EXPECT_NEAR(m->bounds().size().y, c.size.y, 1e-4f) << name;
        EXPECT_NEAR(m->bounds().size().z, c.size.z, 1e-4f) << name;
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
            Vector3 face = glm::cross(b - a, cc - a);
            ASSERT_GT(glm::length(face), 0.0f) << name;
            // Flat shapes face their stored normal; solids face away from their centre.
            Vector3 away = (c.type == PrimitiveType::Plane || c.type == PrimitiveType::Quad) ? n[t[i]] : (a + b + cc) / 3.0f;
            EXPECT_GT(glm::dot(face, away), 0.0f) << name << " triangle " << i / 3;
            EXPECT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.0f) << name << " triangle " << i / 3;
        }
    }
    // The quad is seen from a camera looking along +z.
    EXPECT_NEAR(Primitives::CreateMesh(PrimitiveType::Quad)->normals()[0].z, -1.0f, 1e-6f);
}

class PrimitiveObjects : public EngineTest {};

TEST_F(PrimitiveObjects, CreateGivesFilterRendererAndWorldBounds) {
    GameObject* go = Primitives::Create(PrimitiveType::Cylinder, "Wheel");
    EXPECT_EQ(go->name, "Wheel");
    auto* filter = go->GetComponent<MeshFilter>();
    auto* renderer = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer);
    EXPECT_EQ(filter->sharedMesh, Primitives::GetMesh(PrimitiveType::Cylinder));
    EXPECT_EQ(renderer->sharedMaterial(), Primitives::DefaultMaterial());
    go->transform()->SetPosition(Vector3(5, 0, 0));
    go->transform()->SetRotation(Euler(0, 0, 90));  // lying along x
    Bounds b = renderer->bounds();
    EXPECT_NEAR(b.center.x, 5.0f, 1e-4f);
    EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size().y, 1.0f, 1e-4f);
    // Moving the object moves the bounds (the cached matrix follows the transform).
    go->transform()->SetPosition(Vector3(-3, 2, 0));
    EXPECT_NEAR(renderer->bounds().center.x, -3.0f, 1e-4f);
    EXPECT_NEAR(renderer->bounds().center.y, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace rl::test
