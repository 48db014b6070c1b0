#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "world/ai_car.h"
#include "world/traffic_clearance.h"

namespace rl::test {
namespace {

using Shape = TrafficClearance::Shape;
using Body = TrafficClearance::Body;

// An axis-aligned box of half-extents h centred at c.
Shape Box(const Vector3& c, const Vector3& h = Vector3(1.0f)) {
    return Shape(Bounds{Vector3(0.0f), h}, glm::translate(Matrix4(1.0f), c));
}

TEST(TrafficClearanceGrid, BinsCoverThePieceAndClampOutside) {
    struct Case {
        float length;
        int bins;
    } cases[] = {{0.0f, 1}, {-5.0f, 1}, {7.9f, 1}, {8.0f, 1}, {100.0f, 13}, {150.8f, 19}};
    for (const Case& c : cases) EXPECT_EQ(TrafficClearance(c.length).binCount(), c.bins) << c.length;
    TrafficClearance g(100.0f);
    EXPECT_EQ(g.Bin(-3.0f), 0);
    EXPECT_EQ(g.Bin(8.0f), 1);
    EXPECT_EQ(g.Bin(1000.0f), 12);
}

TEST(TrafficClearanceGrid, ShapeOfARotatedBox) {
    // Turned 90 degrees about y: the long local z axis lies along piece x.
    Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(5, 0, 20)) * glm::mat4_cast(AngleAxis(90.0f, Vector3(0, 1, 0)));
    Shape s(Bounds{Vector3(0, 0, 1), Vector3(0.5f, 1.0f, 2.0f)}, m);
    EXPECT_NEAR(s.bounds.center.x, 6.0f, 1e-5f);
    EXPECT_NEAR(s.bounds.center.z, 20.0f, 1e-5f);
    EXPECT_NEAR(s.bounds.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.bounds.extents.z, 0.5f, 1e-5f);
    EXPECT_NEAR(s.ExtentOn(Vector3(1, 0, 0)), 2.0f, 1e-5f);
    EXPECT_NEAR(s.AtZOffset(-20.0f).bounds.center.z, 0.0f, 1e-5f);
}

class TrafficClearanceTest : public EngineTest {
protected:
    // An obstacle body on a collider that can be switched off.
    BoxCollider* MakeCollider() {
        GameObject* go = GameObject::Create("obstacle");
        return go->AddComponent<BoxCollider>();
    }
};

TEST_F(TrafficClearanceTest, SweepFractionAndBlocker) {
    TrafficClearance grid(100.0f);
    Body ahead(MakeCollider());
    grid.Place(ahead, Box({0, 0, 26}));
    // Empty of anything in the way, and straight into the box ahead.
    struct Case {
        const char* name;
        Vector3 from, to;
        float fraction;
        bool blocked;
    } cases[] = {
        {"free move", {0, 0, 2}, {0, 0, 12}, 1.0f, false},
        {"into the box", {0, 0, 14}, {0, 0, 34}, 0.5f, true},  // touches at centre z 24
        {"beside it", {3, 0, 14}, {3, 0, 34}, 1.0f, false},
        {"overlap, standing still", {0, 0, 25}, {0, 0, 25}, 0.0f, true},
        {"no overlap, standing still", {0, 0, 20}, {0, 0, 20}, 1.0f, false},
        // Already overlapping a box whose centre is behind, moving forward: not a block.
        {"overlap behind, moving forward", {0, 0, 27}, {0, 0, 29}, 1.0f, false},
        {"overlap behind, moving back", {0, 0, 27}, {0, 0, 26.5f}, 0.0f, true},
        {"overlap behind, moving sideways", {0, 0, 27}, {0.5f, 0, 27}, 0.0f, true},
    };
    for (const Case& c : cases) {
        Body* blocker = nullptr;
        float f = grid.Sweep(nullptr, Box(c.from), Box(c.to), blocker);
        EXPECT_NEAR(f, c.fraction, 1e-4f) << c.name;
        EXPECT_EQ(blocker == &ahead, c.blocked) << c.name;
    }
    // Nothing listed at all.
    TrafficClearance empty(100.0f);
    Body* blocker = &ahead;
    EXPECT_EQ(empty.Sweep(nullptr, Box({0, 0, 0}), Box({0, 0, 90}), blocker), 1.0f);
    EXPECT_EQ(blocker, nullptr);
}

TEST_F(TrafficClearanceTest, BodiesAcrossBinEdgesAreTestedOnceAndTheNearestWins) {
    TrafficClearance grid(100.0f);
    Body far(MakeCollider()), wide(MakeCollider());
    grid.Place(far, Box({0, 0, 40}));
    // Listed in bins 2 to 4 (z 17 .. 39).
    grid.Place(wide, Box({0, 0, 28}, Vector3(1, 1, 11)));
    EXPECT_EQ(wide.firstBin, 2);
    EXPECT_EQ(wide.lastBin, 4);
    for (int b = 2; b <= 4; ++b) {
        const auto& list = grid.BinBodies(b);
        EXPECT_EQ(std::count(list.begin(), list.end(), &wide), 1) << b;
    }
    // A query over bins 1 .. 5 meets the wide body first, at centre z 16.
    Body* blocker = nullptr;
    float f = grid.Sweep(nullptr, Box({0, 0, 15}), Box({0, 0, 45}), blocker);
    EXPECT_EQ(blocker, &wide);
    EXPECT_NEAR(f, 1.0f / 30.0f, 1e-4f);
    // One over bins 3 .. 5 starts inside it: blocked at once, and the body is tested once.
    f = grid.Sweep(nullptr, Box({0, 0, 30.5f}), Box({0, 0, 30.5f}), blocker);
    EXPECT_EQ(blocker, &wide);
    EXPECT_EQ(f, 0.0f);
    // Starting inside it and moving sideways: blocked at once.
    f = grid.Sweep(nullptr, Box({0, 0, 30.5f}), Box({3, 0, 30.5f}), blocker);
    EXPECT_EQ(blocker, &wide);
    grid.Place(wide, Box({-8, 0, 28}, Vector3(1, 1, 11)));  // moved aside, same bins: not re-listed
    EXPECT_EQ(grid.ListedBodyCount(), 2);
    f = grid.Sweep(nullptr, Box({0, 0, 30}), Box({0, 0, 50}), blocker);
    EXPECT_EQ(blocker, &far);
    EXPECT_NEAR(f, 0.4f, 1e-4f);
    // Removed bodies are gone from every bin.
    wide.Remove();
    for (int b = 0; b < grid.binCount(); ++b) {
        const auto& list = grid.BinBodies(b);
        EXPECT_EQ(std::count(list.begin(), list.end(), &wide), 0);
    }
    EXPECT_FALSE(wide.Listed());
}

TEST_F(TrafficClearanceTest, UnsolidBodiesAreIgnored) {
    TrafficClearance grid(100.0f);
    BoxCollider* collider = MakeCollider();
    Body obstacle(collider);
    grid.Place(obstacle, Box({0, 0, 20}));
    // A traffic car whose collider was switched off (a neutralised hazard) and the car itself.
    GameObject* carGo = GameObject::Create("car");
    auto* carBox = carGo->AddComponent<BoxCollider>();
    auto* car = carGo->AddComponent<AICar>();
    car->CacheTrafficBody();
    ASSERT_TRUE(car->hasTrafficBody);
    grid.Place(car->trafficBody, Box({0, 0, 40}));

    EXPECT_NEAR(grid.Sweep(nullptr, Box({0, 0, 10}), Box({0, 0, 50})), 0.2f, 1e-4f);
    collider->SetEnabled(false);
    Body* blocker = nullptr;
    EXPECT_NEAR(grid.Sweep(nullptr, Box({0, 0, 10}), Box({0, 0, 50}), blocker), 0.7f, 1e-4f);
    EXPECT_EQ(blocker, &car->trafficBody);
    // The car never blocks itself.
    EXPECT_EQ(grid.Sweep(car, Box({0, 0, 39}), Box({0, 0, 39})), 1.0f);
    carBox->SetEnabled(false);
    EXPECT_EQ(grid.Sweep(nullptr, Box({0, 0, 10}), Box({0, 0, 50})), 1.0f);
    // Disabling the car unlists it.
    carBox->SetEnabled(true);
    carGo->SetActive(false);
    EXPECT_FALSE(car->trafficBody.Listed());
}

TEST_F(TrafficClearanceTest, ColliderBoundsByKind) {
    GameObject* go = GameObject::Create("shapes");
    auto* box = go->AddComponent<BoxCollider>();
    box->center = Vector3(0, 1, 0);
    box->size = Vector3(2, 4, 6);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3.0f;
    capsule->direction = 2;
    auto* emptyMesh = go->AddComponent<MeshCollider>();
    auto* wheel = go->AddComponent<WheelCollider>();
    Bounds b;
    ASSERT_TRUE(TrafficClearance::TryGetBounds(box, b));
    EXPECT_EQ(b.center, Vector3(0, 1, 0));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    ASSERT_TRUE(TrafficClearance::TryGetBounds(sphere, b));
    EXPECT_EQ(b.extents, Vector3(0.5f));
    ASSERT_TRUE(TrafficClearance::TryGetBounds(capsule, b));
    EXPECT_EQ(b.extents, Vector3(0.5f, 0.5f, 1.5f));
    EXPECT_FALSE(TrafficClearance::TryGetBounds(emptyMesh, b));
    EXPECT_EQ(b.extents, Vector3(0.0f));
    EXPECT_FALSE(TrafficClearance::TryGetBounds(wheel, b));
    EXPECT_FALSE(TrafficClearance::TryGetBounds(nullptr, b));
}

// A grid that goes before the bodies listed in it (scene teardown) leaves them unlisted.
TEST_F(TrafficClearanceTest, GridAndBodiesEndInEitherOrder) {
    Body body(MakeCollider());
    {
        TrafficClearance grid(50.0f);
        grid.Place(body, Box({0, 0, 10}));
        EXPECT_TRUE(body.Listed());
    }
    EXPECT_FALSE(body.Listed());
    body.Remove();
    TrafficClearance grid(50.0f);
    {
        Body temp(MakeCollider());
        grid.Place(temp, Box({0, 0, 10}));
    }
    EXPECT_EQ(grid.ListedBodyCount(), 0);
    EXPECT_TRUE(grid.BinBodies(1).empty());
}

}  // namespace
}  // namespace rl::test
