// The collision form of a triangle mesh after its vertices move: the refitted shape's edge
// angles must be those Bullet's own search over its tree finds, to the bit (and, where no edge
// has three triangles, those of a shape built afresh), and its bounds those of Bullet's refit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "physics_fixture.h"
#include "platform/physics/mesh_shape.h"

namespace rl::test {
namespace {

using detail::MeshShape;

void Tube(Mesh& m, int lanes, int rows, float phase) { BumpyTube(m, lanes, rows, phase); }

// A wavy grid with a fin standing on one inner edge (three triangles on that edge) and a
// triangle of no area.
void FinnedGrid(Mesh& m, int, int, float phase) {
    const int n = 6;
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.emplace_back(float(x), 0.3f * std::sin(float(x) * 1.3f + float(z) + phase), float(z));
    auto at = [&](int x, int z) { return uint32_t(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) t.insert(t.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    const Vector3 top = (v[at(2, 3)] + v[at(2, 4)]) * 0.5f + Vector3(0.2f * phase, 1.5f, 0.0f);
    v.push_back(top);
    t.insert(t.end(), {at(2, 3), at(2, 4), uint32_t(v.size() - 1)});
    t.insert(t.end(), {at(4, 4), at(4, 4), at(5, 5)});
    m.SetVertices(v);
    m.SetTriangles(t);
}

// A closed box whose faces each have their own corners, as modelling tools make them.
void Box(Mesh& m, int, int, float phase) {
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    const Vector3 h(0.5f + 0.1f * phase, 1.4f, 0.3f);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const uint32_t base = uint32_t(v.size());
            for (int k = 0; k < 4; ++k) {
                Vector3 p(0.0f);
                p[axis] = side * h[axis];
                p[u] = ((k & 1) ? 1.0f : -1.0f) * h[u];
                p[w] = ((k & 2) ? 1.0f : -1.0f) * h[w];
                v.push_back(p);
            }
            if (side > 0) t.insert(t.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
            else t.insert(t.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
        }
    m.SetVertices(v);
    m.SetTriangles(t);
}

bool SameInfo(const btTriangleInfo* a, const btTriangleInfo* b) {
    if (!a || !b) return a == b;
    return std::memcmp(a, b, sizeof(btTriangleInfo)) == 0;
}

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

// Bullet's own search over the whole mesh, run on `shape`'s tree as it is now.
void BulletEdges(btBvhTriangleMeshShape* shape, btTriangleInfoMap& out) {
    btTriangleInfoMap* kept = shape->getTriangleInfoMap();
    shape->setTriangleInfoMap(nullptr);
    btGenerateInternalEdgeInfo(shape, &out);
    shape->setTriangleInfoMap(kept);
}

int CountDifferences(const MeshShape& shape, const btTriangleInfoMap& want) {
    int differ = 0;
    for (int t = 0; t < shape.triangleCount(); ++t) differ += !SameInfo(shape.edges().find(btHashInt(t)), want.find(btHashInt(t)));
    return differ;
}

TEST(MeshShape, RefittedShapeMatchesBulletsOwnWork) {
    struct Case {
        const char* name;
        std::function<void(Mesh&, int, int, float)> make;
        Vector3 scale;
        bool manifold;  // every edge between at most two triangles
    } cases[] = {{"tube", Tube, Vector3(1.0f), true},
                 {"tube scaled", Tube, Vector3(1.0f, 2.0f, 0.5f), true},
                 {"box", Box, Vector3(1.0f), true},
                 {"finned grid", FinnedGrid, Vector3(1.0f), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = std::make_shared<Mesh>();
        c.make(*mesh, 24, 48, 0.0f);
        std::shared_ptr<MeshShape> refitted = MeshShape::Build(mesh, c.scale);
        ASSERT_NE(refitted, nullptr);
        for (float phase : {1.0f, 2.5f}) {
            auto moved = std::make_shared<Mesh>();
            c.make(*moved, 24, 48, phase);
            mesh->SetVertices(moved->vertices());  // same triangles: a refit
            refitted->Update();
            ASSERT_TRUE(refitted->Fits(mesh.get(), c.scale));
            // Contacts ask for triangles in any order, some more than once.
            for (int t = refitted->triangleCount(); t-- > 0;) refitted->PrepareEdges(t);
            for (int t = 0; t < refitted->triangleCount(); t += 2) refitted->PrepareEdges(t);

            // Bullet's search over the refitted tree: the same angles, bit for bit.
            btTriangleInfoMap bullet;
            BulletEdges(refitted->shape(), bullet);
            EXPECT_GT(bullet.size(), refitted->triangleCount() / 2);
            EXPECT_EQ(CountDifferences(*refitted, bullet), 0);
            // Where no edge has three triangles the tree's order does not matter: a shape built
            // afresh agrees too.
            std::shared_ptr<MeshShape> fresh = MeshShape::Build(moved, c.scale);
            ASSERT_NE(fresh, nullptr);
            if (c.manifold) {
                EXPECT_EQ(CountDifferences(*refitted, fresh->edges()), 0);
            }
            // Bounds as Bullet's own refit leaves them.
            btVector3 lo, hi;
            fresh->shape()->getMeshInterface()->calculateAabbBruteForce(lo, hi);
            fresh->shape()->refitTree(lo, hi);
            EXPECT_TRUE(SameBits(refitted->shape()->getLocalAabbMin(), fresh->shape()->getLocalAabbMin()));
            EXPECT_TRUE(SameBits(refitted->shape()->getLocalAabbMax(), fresh->shape()->getLocalAabbMax()));
        }
    }
}

TEST(MeshShape, OtherTrianglesOrAGoneMeshNeedANewShape) {
    auto mesh = std::make_shared<Mesh>();
    Tube(*mesh, 8, 4, 0.0f);
    std::shared_ptr<MeshShape> shape = MeshShape::Build(mesh, Vector3(1.0f));
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->Fits(mesh.get(), Vector3(2.0f)));
    Tube(*mesh, 8, 5, 0.0f);
    EXPECT_TRUE(shape->Stale());
    EXPECT_FALSE(shape->Fits(mesh.get(), Vector3(1.0f)));
    shape->Update();  // harmless: a stale shape is left as it was
    mesh.reset();
    EXPECT_TRUE(shape->Expired());
}

}  // namespace
}  // namespace rl::test
