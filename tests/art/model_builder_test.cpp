/*
 * Builds small meshes with ModelBuilder and checks the finished vertex, normal, index and texture
 * coordinate arrays, so that the shapes are judged by their geometry. One test welds corners by
 * rounded position to count how often each edge is used. Another adds plain parts and then tiled
 * ones to one builder, and tells them apart by vertex index. The last builds the same half disc
 * facing each way along x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "art/model_builder.h"
#include "art/procedural_textures.h"

namespace rl::test {
namespace {

using ProceduralTextures::Tile;
using ProceduralTextures::TileRect;

// Edges keyed by their two end points, rounded so vertices repeated per face weld.
using Key = std::tuple<long, long, long>;
Key KeyOf(const Vector3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST(ModelBuilderTest, BevelledBoxesAreClosedFaceOutwardAndKeepTheirSize) {
    struct Case {
        Vector3 size;
        float bevel;
        Vector3 euler;
        size_t triangles;
    };
    // A bevelled box has 6 faces and 12 edge strips of two triangles each, plus 8 corner
    // triangles: 12 + 24 + 8 = 44.
    const Case cases[] = {
        {{1.76f, 0.5f, 4.0f}, 0.1f, {0, 0, 0}, 44},
        {{0.3f, 0.3f, 0.3f}, 0.05f, {10, 35, -20}, 44},
        {{2.0f, 0.1f, 1.0f}, 0.5f, {0, 0, 0}, 44},  // the bevel is held under half the thinnest side
        {{1.0f, 1.0f, 1.0f}, 0.0f, {0, 0, 0}, 12},  // no bevel: a plain box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << "x" << c.size.z << " bevel " << c.bevel);
        ModelBuilder b;
        const Vector3 center(0.5f, 1.0f, -2.0f);
        b.BevelBox(center, c.size, c.bevel, Color::white(), c.euler);
        std::shared_ptr<Mesh> m = b.Build("box");
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        ASSERT_EQ(t.size(), c.triangles * 3);
        std::map<std::pair<Key, Key>, int> edges;
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = v[t[i]], bb = v[t[i + 1]], cc = v[t[i + 2]];
            const Vector3 face = glm::cross(bb - a, cc - a);
            // The cross product of a triangle with no area has no direction, which would leave the
            // facing checks below without meaning.
            ASSERT_GT(glm::length(face), 1e-7f);
            // Outward: away from the box's centre, and along the vertices' normals.
            EXPECT_GT(glm::dot(face, (a + bb + cc) / 3.0f - center), 0.0f);
            EXPECT_GT(glm::dot(face, n[t[i]]), 0.0f);
            for (int e = 0; e < 3; ++e) {
                Key p = KeyOf(v[t[i + e]]), q = KeyOf(v[t[i + (e + 1) % 3]]);
                // Neighbouring triangles walk a shared edge in opposite directions, so the smaller
                // key goes first and both land in one entry.
                ++edges[p < q ? std::make_pair(p, q) : std::make_pair(q, p)];
            }
        }
        // Closed: every edge is shared by exactly two triangles.
        for (const auto& [edge, count] : edges) EXPECT_EQ(count, 2);
        // Bounds lie along the axes, so a turned box measures larger than its own size.
        if (c.euler == Vector3(0.0f)) {
            m->RecalculateBounds();
            EXPECT_NEAR(m->bounds().size().x, c.size.x, 1e-4f);
            EXPECT_NEAR(m->bounds().size().y, c.size.y, 1e-4f);
            EXPECT_NEAR(m->bounds().size().z, c.size.z, 1e-4f);
        }
    }
}

TEST(ModelBuilderTest, TexturedPartsStayOnTheirTileAndPlainPartsOnOneTexel) {
    ModelBuilder b;
    b.Box({0, 0, 0}, {1, 1, 1}, Color::white());
    b.Cylinder({0, 0, 0}, {0, 1, 0}, 0.5f, Color::white(), 8);
    // The loop below relies on this first Build leaving the parts in the builder, with later
    // vertices added after them.
    const size_t plainEnd = b.Build("m")->vertexCount();
    b.SetTile(Tile::Wood);
    b.Box({2, 0, 0}, {1, 2, 3}, Color::white());
    b.BevelBox({4, 0, 0}, {1, 2, 3}, 0.1f, Color::white());
    b.Cone({6, 0, 0}, 0.3f, 1.0f, Color::white(), 8);
    b.Disc({8, 0, 0}, {1, 0, 0}, 0.4f, Color::white(), 8);
    b.HalfDisc({10, 0, 0}, {1, 0, 0}, 0.4f, Color::white(), 6);
    std::shared_ptr<Mesh> m = b.Build("m");
    ASSERT_EQ(m->uvs().size(), m->vertices().size());
    const Vector2 plain = TileRect(Tile::Plain).Center();
    const auto wood = TileRect(Tile::Wood);
    // Each starts at the far end of the 0 to 1 range, so the first tiled vertex replaces both.
    Vector2 lo(1.0f), hi(0.0f);
    for (size_t i = 0; i < m->uvs().size(); ++i) {
        const Vector2 uv = m->uvs()[i];
        if (i < plainEnd) {
            EXPECT_EQ(uv, plain) << i;
            continue;
        }
        EXPECT_GE(uv.x, wood.min.x - 1e-5f) << i;
        EXPECT_LE(uv.x, wood.max.x + 1e-5f) << i;
        EXPECT_GE(uv.y, wood.min.y - 1e-5f) << i;
        EXPECT_LE(uv.y, wood.max.y + 1e-5f) << i;
        lo = glm::min(lo, uv);
        hi = glm::max(hi, uv);
    }
    // And they use the whole tile, not one point of it.
    EXPECT_NEAR(lo.x, wood.min.x, 1e-4f);
    EXPECT_NEAR(hi.x, wood.max.x, 1e-4f);
    EXPECT_NEAR(lo.y, wood.min.y, 1e-4f);
    EXPECT_NEAR(hi.y, wood.max.y, 1e-4f);
}

TEST(ModelBuilderTest, AHalfDiscIsTheUpperHalfFacingOut) {
    for (float side : {-1.0f, 1.0f}) {
        ModelBuilder b;
        const Vector3 c(side * 0.9f, 0.33f, 1.3f);
        b.HalfDisc(c, {side, 0, 0}, 0.46f, Color::white(), 8);
        std::shared_ptr<Mesh> m = b.Build("arch");
        // Eight steps along the arc give nine rim points, and a nine-cornered polygon splits into
        // 9 - 2 = 7 triangles.
        EXPECT_EQ(m->triangles().size(), 7u * 3u);
        for (const Vector3& p : m->vertices()) {
            EXPECT_GE(p.y, c.y - 1e-5f);
            EXPECT_NEAR(p.x, c.x, 1e-5f);
            EXPECT_LE(glm::length(p - c), 0.46f + 1e-4f);
        }
        const auto& t = m->triangles();
        const auto& v = m->vertices();
        // Multiplying by side lets one check serve both directions: for -1 the face must point to
        // negative x, and the product is again positive.
        for (size_t i = 0; i < t.size(); i += 3) EXPECT_GT(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).x * side, 0.0f);
    }
}

}  // namespace
}  // namespace rl::test
