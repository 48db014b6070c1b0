// Ray casts, sweeps, overlaps and closest points against a real world.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"

namespace rl::test {
namespace {

// Fires rays, sweeps, overlaps and closest-point queries at small scenes of known size and checks
// what comes back, in which order and how far away. The NonAlloc calls fill a buffer owned by the
// test and return how many entries are valid; entries past that count must not be read. Objects
// created just before a query are found without a step, but moving one after the world has stepped
// shows up only after another step or a SyncTransforms. Expected distances follow from centres and
// half sizes, so changing a shape means working out its numbers again.
class QueriesTest : public PhysicsTest {};

TEST_F(QueriesTest, RayAllHitsReturnsEveryColliderOnTheLineNearestFirst) {
    // Along +x: box, sphere, capsule, a trigger box and a mesh wall facing the ray.
    Box(Vector3(2.0f, 0.0f, 0.0f), Vector3(1.0f), false, false, "box");
    GameObject* s = GameObject::Create("sphere");
    s->transform()->SetPosition(Vector3(4.0f, 0.0f, 0.0f));
    s->AddComponent<SphereCollider>();
    GameObject* c = GameObject::Create("capsule");
    c->transform()->SetPosition(Vector3(6.0f, 0.0f, 0.0f));
    c->AddComponent<CapsuleCollider>();
    GameObject* trig = Box(Vector3(8.0f, 0.0f, 0.0f), Vector3(1.0f), false, true, "trigger");
    GameObject* wall = Ground(Grid(4, 4, 1.0f), "wall");
    wall->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    wall->transform()->SetRotation(Euler(0.0f, 0.0f, 90.0f));  // its face now looks towards -x
    Box(Vector3(2.0f, 5.0f, 0.0f), Vector3(1.0f), false, false, "off the line");

    RaycastHit hits[8];
    int n = Physics::RaycastNonAlloc(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), hits, 8, 20.0f, Physics::kAllLayers,
                                     QueryTriggerInteraction::Collide);
    // The ray meets the wall at the grid's centre, a vertex shared by several triangles, and the
    // wall must still count as one hit.
    ASSERT_EQ(n, 5);
    const char* order[] = {"box", "sphere", "capsule", "trigger", "wall"};
    // Each is the centre minus the half size facing the ray, for example 2 - 0.5 = 1.5 for the
    // box; the sphere and capsule rely on a default radius of 0.5. The wall is flat, so its
    // distance is its position, 10.
    float expected[] = {1.5f, 3.5f, 5.5f, 7.5f, 10.0f};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(hits[i].collider->gameObject()->name, order[i]);
        EXPECT_NEAR(hits[i].distance, expected[i], 0.02f) << order[i];
        EXPECT_NEAR(hits[i].normal.x, -1.0f, 0.02f) << order[i];
    }
    // The last entry is the mesh wall, the one hit here that has triangles to name.
    EXPECT_GE(hits[4].triangleIndex, 0);
    // The same ray with triggers ignored loses just the trigger box, so five becomes four.
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), hits, 8, 20.0f, Physics::kAllLayers,
                                       QueryTriggerInteraction::Ignore),
              4);
    // A buffer smaller than the hits keeps the nearest ones.
    ASSERT_EQ(Physics::RaycastNonAlloc(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), hits, 2, 20.0f), 2);
    EXPECT_EQ(hits[0].collider->gameObject()->name, "box");
    EXPECT_EQ(hits[1].collider->gameObject()->name, "sphere");
    // Closest only, and the wall's back face is not hit from behind.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), hit, 20.0f));
    EXPECT_EQ(hit.collider->gameObject()->name, "box");
    EXPECT_FALSE(Physics::Raycast(Vector3(12.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), hit, 20.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3(12.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), hit, 1.0f));
    (void)trig;
}

TEST_F(QueriesTest, LayerMaskAndTriggerPolicySelectWhatQueriesSee) {
    // Three boxes stand behind one another on the ray, with front faces at 0.75 (trigger), 1.25
    // (layer 2) and 2.5 (layer 8). The closest hit therefore tells which boxes the filters
    // removed.
    GameObject* a = Box(Vector3(0.0f, 0.0f, 3.0f), Vector3(1.0f), false, false, "a");
    a->layer = 8;
    GameObject* ignoreRaycast = Box(Vector3(0.0f, 0.0f, 1.5f), Vector3(0.5f), false, false, "ignore raycast");
    // Layer 2 is left out of kDefaultRaycastLayers, so this box is found only when the mask names
    // its layer.
    ignoreRaycast->layer = 2;
    GameObject* trig = Box(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.5f), false, true, "trigger");
    RaycastHit hit;
    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction qti;
        // Matters for the UseGlobal rows. The Ignore rows leave it on to show that the argument of
        // the call wins over the global switch.
        bool globalTriggers;
        const char* expect;  // nullptr: no hit
    } cases[] = {
        {"default mask skips Ignore Raycast, hits triggers", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, "trigger"},
        {"global switch off", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, "a"},
        {"ignore triggers", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, "a"},
        {"all layers", Physics::kAllLayers, QueryTriggerInteraction::Ignore, true, "ignore raycast"},
        {"only layer 8", 1 << 8, QueryTriggerInteraction::Collide, true, "a"},
        {"nothing on layer 9", 1 << 9, QueryTriggerInteraction::Collide, true, nullptr},
    };
    for (const Case& c : cases) {
        // The switch is global and outlives a row, so it is set again before each cast.
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        bool got = Physics::Raycast(Vector3(0.0f), Vector3(0.0f, 0.0f, 1.0f), hit, 10.0f, c.mask, c.qti);
        EXPECT_EQ(got, c.expect != nullptr) << c.name;
        // Both tests are needed: hit holds nothing useful after a miss, and a null expected name
        // cannot be compared with a string.
        if (got && c.expect) {
            EXPECT_EQ(hit.collider->gameObject()->name, c.expect) << c.name;
        }
    }
    (void)trig;
}

// The targets stand from x = 2 to x = 15.5, all within the 30 m sweep, so only the buffer limits
// the result. It must hold the eight nearest, t0 to t7, in order of distance.
TEST_F(QueriesTest, BoxSweepIntoABufferOfEightWithTenTargetsReturnsEight) {
    for (int i = 0; i < 10; ++i) Box(Vector3(2.0f + 1.5f * float(i), 0.0f, 0.0f), Vector3(0.5f), false, false, "t" + std::to_string(i));
    RaycastHit hits[8];
    int n = Physics::BoxCastNonAlloc(Vector3(0.0f), Vector3(0.25f), Vector3(1.0f, 0.0f, 0.0f), hits, 8,
                                     IdentityRotation(), 30.0f);
    ASSERT_EQ(n, 8);
    for (int i = 0; i < n; ++i) {
        EXPECT_GT(hits[i].distance, 0.0f);
        if (i > 0) {
            EXPECT_GE(hits[i].distance, hits[i - 1].distance);
        }
        EXPECT_EQ(hits[i].collider->gameObject()->name, "t" + std::to_string(i));
    }
    // The size passed to the sweep is a half extent: 2 - 0.25 for the target - 0.25 for the swept
    // box = 1.5.
    EXPECT_NEAR(hits[0].distance, 1.5f, 0.02f);
}

TEST_F(QueriesTest, SweepStartingInsideAColliderReportsDistanceZeroAndPointZero) {
    Box(Vector3(0.0f), Vector3(2.0f), false, false, "around");
    Box(Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f), false, false, "ahead");
    RaycastHit hits[4];
    int n = Physics::BoxCastNonAlloc(Vector3(0.2f, 0.0f, 0.0f), Vector3(0.3f), Vector3(1.0f, 0.0f, 0.0f), hits, 4,
                                     IdentityRotation(), 10.0f);
    // The collider around the start comes first and does not hide the one ahead.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider->gameObject()->name, "around");
    EXPECT_EQ(hits[0].distance, 0.0f);
    // The cast starts at x = 0.2, so this zero is a fixed value and not a touching point; callers
    // should look at the distance before using the point.
    EXPECT_EQ(hits[0].point, Vector3(0.0f));
    EXPECT_EQ(hits[1].collider->gameObject()->name, "ahead");
    // From the target's centre at 5, take off its half size, the swept half size and the start
    // offset: 4.0.
    EXPECT_NEAR(hits[1].distance, 5.0f - 0.5f - 0.3f - 0.2f, 0.03f);
    RaycastHit first;
    ASSERT_TRUE(Physics::SphereCast(Vector3(0.2f, 0.0f, 0.0f), 0.3f, Vector3(1.0f, 0.0f, 0.0f), first, 10.0f));
    EXPECT_EQ(first.distance, 0.0f);
}

TEST_F(QueriesTest, SweepsFindBodiesOnTheirChildColliders) {
    GameObject* car = Box(Vector3(0.0f, 0.0f, 4.0f), Vector3(1.0f), true, false, "car");
    // Kinematic, so that the step below does not let the car fall out of the line of the casts.
    car->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* bumper = GameObject::Create("bumper");
    bumper->transform()->SetParent(car->transform(), false);
    bumper->transform()->SetLocalPosition(Vector3(3.0f, 0.0f, 0.0f));
    bumper->AddComponent<BoxCollider>();
    Steps(1);
    RaycastHit hits[4];
    // The sweep runs along x = 3, where the bumper is; the car's own box ends at x = 0.5 and stays
    // out of it.
    int n = Physics::SphereCastNonAlloc(Vector3(3.0f, 0.0f, 0.0f), 0.2f, Vector3(0.0f, 0.0f, 1.0f), hits, 4, 10.0f);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider, bumper->GetComponent<BoxCollider>());
    EXPECT_EQ(hits[0].rigidbody(), car->GetComponent<Rigidbody>());
    // For a child collider the hit's transform is that of the body's object. Code that needs the
    // exact part has to go through the collider.
    EXPECT_EQ(hits[0].transform(), car->transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0.0f, 0.0f, 1.0f), hit, 10.0f));
    EXPECT_EQ(hit.collider, car->GetComponent<BoxCollider>());
}

TEST_F(QueriesTest, OverlapSphereCollectsEachTouchingColliderOnce) {
    Box(Vector3(0.0f), Vector3(1.0f), false, false, "inside");
    Box(Vector3(1.2f, 0.0f, 0.0f), Vector3(1.0f), true, false, "touching");
    Box(Vector3(0.0f, 0.0f, 1.1f), Vector3(0.5f), false, true, "trigger");
    Box(Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f), false, false, "far");
    Ground(Grid(4, 4, 1.0f, -0.9f), "floor");
    Collider* found[64];
    // Three solids are in reach: the box at the centre, the one whose face is at x = 0.7, and the
    // floor 0.9 below. The floor is touched on several triangles but counts once.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0.0f), 1.0f, found, 64, Physics::kAllLayers,
                                             QueryTriggerInteraction::Ignore),
              3);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0.0f), 1.0f, found, 64), 4);
    // The count stops at the buffer size, so a full buffer does not tell whether more colliders
    // were touching.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0.0f), 1.0f, found, 2), 2);
    // The query box lies wholly inside the target without crossing its surface, and that still
    // counts as an overlap.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(5.0f, 0.0f, 0.0f), Vector3(0.1f), found, 64), 1);
    EXPECT_EQ(found[0]->gameObject()->name, "far");
}

TEST_F(QueriesTest, QueriesSeeMovedTransformsAfterAStepOrASync) {
    GameObject* box = Box(Vector3(0.0f), Vector3(1.0f), false);
    Steps(1);
    box->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    RaycastHit hit;
    Vector3 down(0.0f, -1.0f, 0.0f);
    EXPECT_TRUE(Physics::Raycast(Vector3(0.0f, 5.0f, 0.0f), down, hit, 10.0f));  // as of the last step
    // Passes moved transforms to the physics world without advancing time, so the old place is
    // empty and the new one is filled at once.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 5.0f, 0.0f), down, hit, 10.0f));
    EXPECT_TRUE(Physics::Raycast(Vector3(10.0f, 5.0f, 0.0f), down, hit, 10.0f));
    box->transform()->SetPosition(Vector3(20.0f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_TRUE(Physics::Raycast(Vector3(20.0f, 5.0f, 0.0f), down, hit, 10.0f));
}

TEST_F(QueriesTest, MeshColliderFollowsItsMeshRefitAndRebuild) {
    auto mesh = Grid(8, 8, 1.0f);
    Ground(mesh);
    Steps(1);
    RaycastHit hit;
    // The point lies inside a triangle, off the grid lines and the diagonal, so the hit does not
    // depend on how edges are handled.
    Vector3 from(0.3f, 10.0f, 0.2f), down(0.0f, -1.0f, 0.0f);
    ASSERT_TRUE(Physics::Raycast(from, down, hit, 20.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    // Same topology, new heights: refit.
    for (auto& v : mesh->MutableVertices()) v.y = 2.0f + 0.1f * v.x;
    // The heights were written in place through a reference, so the mesh has to be told. They are
    // linear in x, which makes the hit exact: 2 + 0.1 * 0.3 = 2.03.
    mesh->MarkVerticesChanged();
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(from, down, hit, 20.0f));
    EXPECT_NEAR(hit.point.y, 2.03f, 1e-3f);
    // Fewer cells: rebuilt from the new triangles.
    auto smaller = Grid(2, 2, 1.0f, -1.0f);
    // Vertices and triangles must both be replaced before the next step: in between, the old
    // indices, made for 81 vertices, point past the new 9.
    mesh->SetVertices(smaller->vertices());
    mesh->SetTriangles(smaller->triangles());
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(from, down, hit, 20.0f));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-3f);
    // The new grid ends at x = 1. The old one reached 4, so a hit here would mean stale triangles.
    EXPECT_FALSE(Physics::Raycast(Vector3(3.0f, 10.0f, 0.0f), down, hit, 20.0f));
}

TEST_F(QueriesTest, ClosestPointOnEachShape) {
    GameObject* go = GameObject::Create("shapes");
    go->transform()->SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    go->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = Vector3(2.0f, 2.0f, 4.0f);  // after the turn: 4 wide in x, 2 deep in z
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = 1.0f;
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    // The height includes both caps. Standing along y around y = 2, the capsule reaches from 0.5
    // to 3.5, and its straight part ends at y = 3, so the query at y = 2.5 lands on the side.
    capsule->height = 3.0f;
    capsule->direction = 1;
    struct Case {
        const Collider* c;
        Vector3 query, expect;
    } cases[] = {
        {box, Vector3(10.0f, 2.0f, 3.0f), Vector3(3.0f, 2.0f, 3.0f)},
        {box, Vector3(1.0f, 2.0f, 10.0f), Vector3(1.0f, 2.0f, 4.0f)},
        {box, Vector3(1.5f, 2.5f, 3.5f), Vector3(1.5f, 2.5f, 3.5f)},  // inside: the point itself
        {sphere, Vector3(1.0f, 7.0f, 3.0f), Vector3(1.0f, 3.0f, 3.0f)},
        {capsule, Vector3(1.0f, 10.0f, 3.0f), Vector3(1.0f, 3.5f, 3.0f)},
        {capsule, Vector3(4.0f, 2.5f, 3.0f), Vector3(1.5f, 2.5f, 3.0f)},
    };
    for (const Case& c : cases) {
        Vector3 p = c.c->ClosestPoint(c.query);
        EXPECT_NEAR(glm::distance(p, c.expect), 0.0f, 1e-4f) << c.query.x << "," << c.query.y << "," << c.query.z;
    }
    // The pose passed in replaces the object's own: the sphere is taken to be at the origin, which
    // puts its top at y = 1.
    Vector3 moved = Physics::ClosestPoint(Vector3(0.0f, 10.0f, 0.0f), sphere, Vector3(0.0f), IdentityRotation());
    EXPECT_NEAR(moved.y, 1.0f, 1e-4f);
    // Bounds are in world axes, so after the quarter turn the box's local z length of 4 gives the
    // half size of 2 in x.
    Bounds b = box->bounds();
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);
}

TEST_F(QueriesTest, DegenerateQueriesReturnNothing) {
    // The box is here so that the empty results come from the bad arguments; the last cast of the
    // test uses an ordinary ray from the same start and does hit it.
    Box(Vector3(0.0f), Vector3(1.0f), false);
    RaycastHit hits[4];
    RaycastHit hit;
    Collider* cols[4];
    // Comparisons with NaN are false, so a plain range check such as radius < 0 would let it
    // through.
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f), hit));
    EXPECT_FALSE(Physics::Raycast(Vector3(nan), Vector3(0.0f, -1.0f, 0.0f), hit));
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hits, 0), 0);
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), nullptr, 4), 0);
    EXPECT_EQ(Physics::BoxCastNonAlloc(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.5f), Vector3(0.0f), hits, 4), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0.0f), nan, cols, 4), 0);
    // An "infinite" ray still works.
    EXPECT_TRUE(Physics::Raycast(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit));
}

}  // namespace
}  // namespace rl::test
