#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "profile/player_profile.h"
#include "world/ai_car.h"
#include "world/breathing_lane.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"
#include "fresh_services.h"

namespace rl::test {
namespace {

// A road of 12 lanes (restricted 3 and 9) and 20 rows that stands still, so the cars'
// own movement along their piece is all there is.
class AICarTest : public EngineTest {
protected:
    WorldGenerator* g = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        {
            ConstructionScope scope;
            GameObject* go = GameObject::Create("World");
            g = go->AddComponent<WorldGenerator>();
            g->meshMaterial = std::make_shared<Material>();
            g->dimensions = {12.0f, 20.0f};
            g->perlinScale = 0.1f;
            g->waveHeight = 1.0f;
            g->globalSpeed = 0.0f;
        }
        Step(1);
    }

    Transform* Piece(int slot) const { return g->pieces[slot]->transform(); }

    AICar* MakeCar(int slot, int lane, int row, float speed, float length = 4.0f) {
        const auto* s = g->SurfaceOf(g->pieces[slot].get());
        const int zc = s->zCount;
        GameObject* go = GameObject::Create("Traffic car");
        auto* box = go->AddComponent<BoxCollider>();
        box->center = Vector3(0.0f, 0.7f, 0.0f);
        box->size = Vector3(1.8f, 1.0f, length);
        auto* car = go->AddComponent<AICar>();
        car->MinForwardForce = car->MaxForwardForce = speed;
        const size_t k = static_cast<size_t>(lane * (zc + 1) + row);
        const Vector3 v = (*s->vertices)[k];
        Vector3 n = glm::normalize((*s->normals)[k]);
        if (glm::dot(n, Vector3(-v.x, -v.y, 0.0f)) < 0.0f) n = -n;
        go->transform()->SetParent(Piece(slot), false);
        go->transform()->SetLocalPosition(v);
        go->transform()->SetLocalRotation(
            LookRotation(WorldGenerator::GetSurfaceForward(*s->vertices, lane, row, zc, n), n));
        EXPECT_TRUE(car->InitializeSurfacePath(g, Piece(slot), s->vertices, s->normals, lane, zc, row, 0.05f));
        return car;
    }
};

// A car closing on a stopped car stops between stoppingGap and stoppingGap + 0.05 short of
// it, never overlapping it, and waits trafficPause before it looks again.
TEST_F(AICarTest, ClosingOnAStoppedCarStopsAtTheGapAndWaits) {
    AICar* stopped = MakeCar(0, 4, 12, 0.0f);
    MakeCar(0, 5, 8, 0.0f);  // one in the next lane too, so it cannot change lanes (3 is restricted)
    AICar* mover = MakeCar(0, 4, 3, 15.0f);
    float stopTime = -1.0f;
    for (int i = 0; i < 240 && stopTime < 0.0f; ++i) {
        Step(1);
        EXPECT_EQ(mover->traffic->Sweep(mover, mover->trafficBody.shape, mover->trafficBody.shape), 1.0f) << i;
        if (mover->forwardSpeed == 0.0f) stopTime = Time::time();
    }
    ASSERT_GE(stopTime, 0.0f);
    EXPECT_TRUE(mover->waitingForTraffic);
    EXPECT_NEAR(mover->nextStoppedCheck, stopTime + mover->trafficPause, 1e-4f);
    const AICar::Contact c = mover->FindTrafficContact(5.0f, -1, 0.0f, 1.0f);
    ASSERT_EQ(c.blocker, &stopped->trafficBody);
    EXPECT_GE(c.distance, mover->stoppingGap - 1e-3f);
    EXPECT_LE(c.distance, mover->stoppingGap + 0.05f + 1e-3f);
    // It stays put while the car ahead does.
    const int segment = mover->segmentIndex;
    const float onSegment = mover->distanceOnSegment;
    Step(60);
    EXPECT_EQ(mover->segmentIndex, segment);
    EXPECT_FLOAT_EQ(mover->distanceOnSegment, onSegment);
}

// Lane changes go one lane at a time, around the seam between the last lane and lane 0,
// and never into a restricted lane.
TEST_F(AICarTest, LaneChangesSkipRestrictedLanesAndWrapAround) {
    struct Case {
        int lane;
        std::vector<int> blocked;  // lanes with a stopped car 24 m ahead, within the look-ahead
        int expected;
    } cases[] = {
        {4, {4}, 5},          // 3 is restricted
        {2, {2}, 1},          // so is 3 on the other side
        {0, {0}, 11},         // lane 0 into the last lane
        {11, {11, 10}, 0},    // and back over the seam
        {8, {8, 7}, -1},      // 9 restricted, 7 taken: stay
    };
    for (const Case& c : cases) {
        std::vector<GameObject*> made;
        for (int lane : c.blocked) made.push_back(MakeCar(0, lane, 11, 0.0f)->gameObject());
        AICar* car = MakeCar(0, c.lane, 2, 15.0f);
        made.push_back(car->gameObject());
        car->CheckRoute();
        EXPECT_EQ(car->targetLane, c.expected) << "from lane " << c.lane;
        if (c.expected >= 0) {
            // The change lasts laneChangeDistance of travel and ends on the new lane.
            const float change = car->laneChangeDistance;
            EXPECT_FLOAT_EQ(change, std::max(car->minimumLaneChangeDistance, 15.0f * car->laneChangeSecondsAtCruise));
            float travelled = 0.0f;
            while (car->IsChangingLanes() && travelled < 100.0f) {
                const Vector3 before = car->transform()->localPosition();
                Step(1);
                travelled += glm::length(car->transform()->localPosition() - before);
            }
            EXPECT_EQ(car->laneIndex, c.expected);
            EXPECT_NEAR(travelled, change, change * 0.15f);
        }
        for (GameObject* go : made) go->SetActive(false);
    }
}

// During a change the pivot stays at its clearance above the mesh's own triangles.
TEST_F(AICarTest, ALaneChangeFollowsTheSurface) {
    AICar* car = MakeCar(0, 5, 2, 10.0f);
    const auto* s = g->SurfaceOf(g->pieces[0].get());
    const int n = s->zCount + 1;
    for (float u : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        const float change = 10.0f;
        const AICar::Pose pose = car->GetSurfacePose(*s->vertices, *s->normals, 5, s->zCount, 4, 0.4f, 6, u * change, change);
        // The surface point under the pivot lies in one of the cell's two triangles.
        const Vector3 up = pose.rotation * Vector3(0, 1, 0);
        const Vector3 foot = pose.position - up * car->pivotClearance;
        const Vector3 c00 = (*s->vertices)[5 * n + 4], c01 = (*s->vertices)[5 * n + 5];
        const Vector3 c10 = (*s->vertices)[6 * n + 4], c11 = (*s->vertices)[6 * n + 5];
        const Vector3 na = glm::normalize(glm::cross(c01 - c00, c10 - c00));
        const Vector3 nb = glm::normalize(glm::cross(c10 - c11, c01 - c11));
        const float da = std::fabs(glm::dot(foot - c00, na)), db = std::fabs(glm::dot(foot - c11, nb));
        EXPECT_LT(std::min(da, db), 1e-3f) << u;
    }
}

// A car that runs off the rear piece carries on along the front piece in the same lane,
// with no jump in its height; one that runs off the front piece leaves the road.
TEST_F(AICarTest, ACarCarriedOntoTheNextPieceKeepsLaneAndHeight) {
    AICar* car = MakeCar(0, 5, 19, 10.0f);
    const float clearance = car->pivotClearance;
    Vector3 last = car->transform()->position();
    float lastRadius = std::hypot(last.x, last.y);
    bool crossed = false;
    for (int i = 0; i < 90; ++i) {
        Step(1);
        const Vector3 p = car->transform()->position();
        const float r = std::hypot(p.x, p.y);
        EXPECT_LT(glm::length(p - last), 10.0f / 60.0f * 1.5f) << i;
        EXPECT_LT(std::fabs(r - lastRadius), 0.1f) << i;
        last = p;
        lastRadius = r;
        crossed = crossed || car->worldPiece.get() == Piece(1);
    }
    ASSERT_TRUE(crossed);
    EXPECT_EQ(car->transform()->parent(), Piece(1));
    EXPECT_EQ(car->laneIndex, 5);
    EXPECT_EQ(car->traffic, g->GetTrafficClearance(Piece(1)));
    EXPECT_EQ(car->trafficBody.grid, car->traffic);
    EXPECT_FLOAT_EQ(car->pivotClearance, clearance);

    // Off the end of the front piece there is nowhere to go (not a pooled car: it stops).
    AICar* leaving = MakeCar(1, 7, 19, 10.0f);
    Step(60);
    EXPECT_GE(leaving->segmentIndex, leaving->zCount);
}

// Without a solid collider a car has no body: never blocked, never braking, unseen by others.
TEST_F(AICarTest, ACarWithoutASolidColliderIgnoresTraffic) {
    MakeCar(0, 4, 8, 0.0f);
    AICar* ghost = MakeCar(0, 4, 3, 12.0f);
    ghost->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(ghost->HasSolidTrafficBody());
    Step(120);
    EXPECT_GT(ghost->segmentIndex, 8);
    EXPECT_FLOAT_EQ(ghost->forwardSpeed, 12.0f);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// Exact oriented-box overlap (all fifteen axes), to judge the grid's quicker test.
bool BoxesOverlap(const TrafficClearance::Shape& a, const TrafficClearance::Shape& b) {
    const Vector3 A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
    Vector3 axes[15];
    int n = 0;
    for (const Vector3& u : A) axes[n++] = u;
    for (const Vector3& v : B) axes[n++] = v;
    for (const Vector3& u : A)
        for (const Vector3& v : B) axes[n++] = glm::cross(u, v);
    const Vector3 d = a.bounds.center - b.bounds.center;
    for (const Vector3& axis : axes) {
        if (glm::dot(axis, axis) < 1e-8f) continue;
        if (std::fabs(glm::dot(axis, d)) > a.ExtentOn(axis) + b.ExtentOn(axis)) return false;
    }
    return true;
}

using TrafficInTheGameTest = EngineTest;

// A seeded run of the Game scene plays the same whatever else the process made before it:
// each later run starts after the earlier runs' thousands of objects and a few more, so every
// object id differs, and twenty seconds in, the traffic must still be exactly where it was.
TEST_F(TrafficInTheGameTest, ASeededRunDoesNotDependOnObjectIds) {
    auto play = [](int extraObjects) {
        Engine::ResetForTests();
        test::FreshInstall();
        for (int i = 0; i < extraObjects; ++i) GameObject::Create("Unrelated");
        Random::InitState(7);
        EXPECT_TRUE(SceneManager::LoadScene("Game"));
        Step(1200);
        std::vector<std::string> snap;
        auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        EXPECT_NE(gen, nullptr);
        if (!gen) return snap;
        for (const auto& t : gen->trackedItems()) {
            AICar* car = t->car.get();
            if (!car || t->owner < 0 || !car->surfacePathInitialized) continue;
            const Vector3 p = car->transform()->position();
            char line[160];
            std::snprintf(line, sizeof line, "%s lane %d to %d seg %d %a %a %a", car->gameObject()->name.c_str(),
                          car->laneIndex, car->targetLane, car->segmentIndex, p.x, p.y, p.z);
            snap.emplace_back(line);
        }
        return snap;
    };
    const std::vector<std::string> first = play(0);
    ASSERT_FALSE(first.empty());
    // Several shifts, since a timing that came from the ids would repeat for some of them.
    for (int extra : {1, 2, 3, 4}) EXPECT_EQ(play(extra), first) << extra << " more objects";
}

// The Game scene at its top difficulty: a minute of dense traffic, braking, queueing and
// changing lanes, and no car ever inside another car or an obstacle.
TEST_F(TrafficInTheGameTest, NoCarDrivesThroughAnother) {
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(2);
    GroundColorProgress* ground = GameObject::FindFirstObjectByType<GroundColorProgress>();
    ASSERT_NE(ground, nullptr);
    ground->stepDistance = 0.0f;
    ground->targetIndex = static_cast<int>(ground->activeTones.size()) - 1;
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    ASSERT_NE(gen, nullptr);
    RideTheBreathingLane(*gen, *GameObject::FindFirstObjectByType<Car>());
    int samples = 0, changes = 0, stops = 0;
    for (int frame = 0; frame < 3600; ++frame) {
        Step(1);
        for (const auto& t : gen->trackedItems()) {
            AICar* car = t->car.get();
            if (!car || t->owner < 0 || !car->hasTrafficBody || !car->trafficBody.Listed()) continue;
            ++samples;
            changes += car->IsChangingLanes();
            stops += car->forwardSpeed == 0.0f;
            TrafficClearance::Body* other = nullptr;
            if (car->traffic->Sweep(car, car->trafficBody.shape, car->trafficBody.shape, other) >= 1.0f) continue;
            EXPECT_FALSE(BoxesOverlap(car->trafficBody.shape, other->shape))
                << "frame " << frame << ": " << car->gameObject()->name << " in lane " << car->laneIndex << " inside "
                << (other->car ? other->car->gameObject()->name : other->collider->gameObject()->name);
        }
    }
    EXPECT_GT(samples, 3600 * 30);  // a full road
    EXPECT_GT(changes, 0);
    EXPECT_GT(stops, 0);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

using TrafficOffscreenTest = EngineTest;

// Stuck cars may be culled or moved only out of the camera's sight, away from it, and
// only from difficulty 0.6 on.
TEST_F(TrafficOffscreenTest, OffscreenOnlyFarOutOfViewAndAtHighDifficulty) {
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(2);
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    GroundColorProgress* ground = GameObject::FindFirstObjectByType<GroundColorProgress>();
    ASSERT_TRUE(gen && ground && gen->gameplayCamera);
    ground->stepDistance = 0.0f;
    const Vector3 cam = gen->gameplayCamera->transform()->position();
    const Vector3 behind = cam - Vector3(0.0f, 0.0f, 120.0f), ahead = cam + Vector3(0.0f, -3.0f, 80.0f);
    const Vector3 nearBehind = cam - Vector3(0.0f, 0.0f, 30.0f);
    const int last = static_cast<int>(ground->activeTones.size()) - 1;
    struct Case {
        int tone;
        Vector3 from, to;
        bool offscreen;
    } cases[] = {
        {last, behind, behind, true},
        {last, ahead, ahead, false},          // in view
        {last, nearBehind, nearBehind, false},  // out of view but within 45 of the camera
        {last, behind, ahead, false},          // the path crosses the view
        {0, behind, behind, false},            // low difficulty: never
        {(last * 6 + 9) / 10, behind, behind, true},  // from 0.6 on
    };
    for (const Case& c : cases) {
        ground->targetIndex = c.tone;
        EXPECT_EQ(gen->IsTrafficPathOffscreen(c.from, c.to), c.offscreen) << "tone " << c.tone;
    }
}

}  // namespace
}  // namespace rl::test
