#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "engine_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "world/gate.h"
#include "world/near_miss_score_target.h"
#include "world/obstacle.h"
#include "world/road_player.h"
#include "scenes/road_templates.h"
#include "world/ai_car.h"
#include "world/traffic_tuning.h"
#include "world/world_generator.h"

namespace rl::test {
namespace {

TEST(ItemSpawningRules, ScaleCountRoundsHalvesToEven) {
    struct Case {
        int start, max;
        float d;
        int expected;
    } cases[] = {{25, 70, 0.5f, 48},  // 47.5 -> 48
                 {8, 40, 1.0f, 40},   {8, 40, 0.0f, 8}, {8, 40, 2.0f, 40}, {8, 40, -1.0f, 8},
                 {3, 4, 0.5f, 4},     // 3.5 -> 4
                 {2, 3, 0.5f, 2},     // 2.5 -> 2
                 {30, 10, 0.7f, 30}}; // a maximum below the start keeps the start
    for (const Case& c : cases)
        EXPECT_EQ(WorldGenerator::ScaleCount(c.start, c.max, c.d), c.expected) << c.start << " " << c.max << " " << c.d;
}

TEST(ItemSpawningRules, TrafficDrawnOnARestrictedLaneMoves) {
    WorldGenerator g;
    g.dimensions = {12.0f, 20.0f};  // restricted 3 and 9
    EXPECT_EQ(g.GetAICarSpawnLane(4), 4);
    EXPECT_EQ(g.GetAICarSpawnLane(3), 5);
    EXPECT_EQ(g.GetAICarSpawnLane(9), 11);
    EXPECT_EQ(g.GetAICarSpawnLane(-3), 11);  // -3 mod 12 = 9, then +2
    g.dimensions = {4.0f, 20.0f};            // restricted 1 and 3: 1 + 2 is 3 again, -2 gives 3 too
    EXPECT_EQ(g.GetAICarSpawnLane(1), 0);    // 1 + 3
}

// A standing road populated by the game's own templates, with no player car: the start
// clear zone runs from z = 0.
class ItemSpawningTest : public EngineTest {
protected:
    WorldGenerator* g = nullptr;
    TrafficTuning tuning;

    void Build(int obstacles, int cars, float obstaclePool = 2.2f, float carPool = 4.5f, float trafficSpeed = 0.0f) {
        tuning.traffic.minSpeed = tuning.traffic.maxSpeed = trafficSpeed;
        ConstructionScope scope;
        GameObject* go = GameObject::Create("World");
        g = go->AddComponent<WorldGenerator>();
        g->meshMaterial = std::make_shared<Material>();
        g->dimensions = {12.0f, 30.0f};
        g->waveHeight = 1.2f;
        g->perlinScale = 0.12f;
        g->globalSpeed = 20.0f;
        g->obstacleSpawnCount = g->maxObstacleSpawnCount = obstacles;
        g->aiCarSpawnCount = g->maxAICarSpawnCount = cars;
        g->obstaclePoolPieces = obstaclePool;
        g->aiCarPoolPieces = carPool;
        g->gateChance = 4;
        for (GameObject* t : BuildTrafficTemplates(tuning)) g->AICars.emplace_back(t);
        for (GameObject* t : BuildObstacleTemplates()) g->obstacles.emplace_back(t);
        g->gate = BuildGateTemplate();
    }
    // Stops the road where it is, so the pieces stay put while the test looks at them.
    void Freeze() { g->SetSpeedScale(0.0f); }
    std::vector<GameObject*> ItemsOn(int slot) const {
        std::vector<GameObject*> out;
        Transform* p = g->pieces[slot]->transform();
        for (int i = 0; i < g->ItemCountOn(p); ++i) out.push_back(g->ItemOn(p, i));
        return out;
    }
    int Lane(const Vector3& local) const {
        const float step = 2.0f * Mathf::PI / 12.0f;
        return WorldGenerator::Mod(static_cast<int>(std::lround(std::atan2(local.y, local.x) / step)), 12);
    }
};

TEST_F(ItemSpawningTest, ItemsKeepOffRestrictedLanesTheStartZoneAndEachOther) {
    Build(40, 20);
    Step(1);
    Freeze();
    const float clearZ = 2.0f * 20.0f;  // startSafeTime x speed, from z = 0
    std::set<std::tuple<const Transform*, int, int>> carSpots;
    int obstacles = 0, gates = 0, cars = 0;
    for (int slot = 0; slot < 2; ++slot) {
        for (GameObject* item : ItemsOn(slot)) {
            ASSERT_TRUE(item->activeInHierarchy());
            const Vector3 local = item->transform()->localPosition();
            EXPECT_NE(Lane(local) % 6, 3) << item->name << " on a restricted lane";
            EXPECT_GT(item->transform()->position().z, clearZ - 1.0f) << item->name;
            if (auto* car = item->GetComponent<AICar>()) {
                ++cars;
                EXPECT_TRUE(carSpots.insert({car->worldPiece.get(), car->laneIndex, car->segmentIndex}).second)
                    << "two cars on one lane vertex";
                EXPECT_NE(item->GetComponent<NearMissScoreTarget>(), nullptr);
                EXPECT_EQ(car->traffic->Sweep(car, car->trafficBody.shape, car->trafficBody.shape), 1.0f)
                    << item->name << " placed inside another item";
            } else if (item->GetComponent<Gate>()) {
                ++gates;
            } else {
                ++obstacles;
                EXPECT_NE(item->GetComponent<Obstacle>(), nullptr);
                EXPECT_NE(item->GetComponent<NearMissScoreTarget>(), nullptr);
            }
        }
    }
    EXPECT_GT(obstacles, 40);
    EXPECT_GT(gates, 0);
    EXPECT_GT(cars, 20);
    // Every hazard of the front piece is a hazard point (obstacles and cars; gates are not).
    const std::vector<GameObject*> front = ItemsOn(1);
    const auto gatesInFront = std::count_if(front.begin(), front.end(), [](GameObject* i) { return i->GetComponent<Gate>(); });
    EXPECT_EQ(g->hazardPoints().size(), front.size() - static_cast<size_t>(gatesInFront));
}

// Obstacles rest their lowest point on the surface; gate posts stand on it one by one.
TEST_F(ItemSpawningTest, ObstaclesAndGatePostsAreSeatedOnTheBumps) {
    Build(60, 0);
    Step(1);
    Freeze();
    auto* road = g->pieces[1]->GetComponent<MeshCollider>();
    int posts = 0, seated = 0;
    for (GameObject* item : ItemsOn(1)) {
        if (Gate* gate = item->GetComponent<Gate>()) {
            for (const Gate::GroundedPost& post : gate->groundedPosts) {
                ++posts;
                const Vector3 base = post.post->TransformPoint(post.baseCenter);
                const Vector3 up = post.post->rotation() * Vector3(0, 0, 1);
                Vector3 hit, normal;
                ASSERT_TRUE(Gate::RaycastRoad(road, base + up * 2.0f, -up, 4.0f, hit, normal));
                EXPECT_LT(glm::length(hit - base), 0.02f) << item->name;
                EXPECT_GT(glm::dot(normal, up), 0.999f);  // tilted to the local slope
            }
            continue;
        }
        // The obstacle's collider touches the surface below its pivot, no deeper.
        auto* c = item->GetComponent<Collider>();
        const Vector3 up = item->transform()->forward();
        Vector3 hit, normal;
        const Vector3 pivot = item->transform()->position();
        ASSERT_TRUE(Gate::RaycastRoad(road, pivot + up * 3.0f, -up, 6.0f, hit, normal));
        const Vector3 lowest = c->ClosestPoint(pivot - up * 10.0f);
        EXPECT_NEAR(glm::dot(lowest - hit, up), 0.0f, 0.05f) << item->name;
        ++seated;
    }
    EXPECT_GT(posts, 0);
    EXPECT_GT(seated, 20);
}

// Recycling a piece returns every item on it to its own pool, and the pools never grow.
TEST_F(ItemSpawningTest, ReleaseOnRecyclingReturnsEveryItem) {
    Build(30, 15);
    Step(1);
    int made = 0;
    for (const auto& p : g->pooledItems()) made += p.created;
    const std::vector<GameObject*> rear = ItemsOn(0);
    ASSERT_FALSE(rear.empty());
    Transform* front = g->pieces[1]->transform();
    front->SetPosition(Vector3(0.0f, 0.0f, -20.5f));
    Step(1);  // the recycling frame: the old rear piece is released before it is rebuilt
    for (GameObject* item : rear) {
        const WorldGenerator::TrackedItem* t = g->Tracked(item);
        ASSERT_NE(t, nullptr);
        if (t->owner >= 0) continue;  // a car that drove on to the other piece
        EXPECT_FALSE(item->activeSelf()) << item->name;
        EXPECT_TRUE(t->inPool);
        EXPECT_EQ(g->pooledItems()[static_cast<size_t>(t->pool)].itemTemplate->name, item->name);
        for (const auto& body : t->trafficObstacles) EXPECT_FALSE(body.Listed());
    }
    Step(3);  // the new front piece fills over the next frames
    EXPECT_GT(ItemsOn(1).size(), 20u);
    int after = 0;
    for (const auto& p : g->pooledItems()) after += p.created;
    EXPECT_EQ(after, made);
    // Every placed item is on exactly one piece's list, every idle one in exactly one pool.
    std::map<const WorldGenerator::TrackedItem*, int> seen;
    for (const auto& p : g->pooledItems())
        for (int i : p.idle) ++seen[g->trackedItems()[static_cast<size_t>(i)].get()];
    for (int slot = 0; slot < 2; ++slot)
        for (GameObject* item : ItemsOn(slot)) ++seen[g->Tracked(item)];
    EXPECT_EQ(seen.size(), g->trackedItems().size());
    for (const auto& [t, n] : seen) EXPECT_EQ(n, 1) << t->gameObject->name;
}

// Pools far too small for the road: they borrow from the other templates' pools, then
// make new instances, and every instance keeps its own template.
TEST_F(ItemSpawningTest, APoolAskedForMoreThanItHoldsGrows) {
    Build(25, 10, 0.05f, 0.05f);
    Step(1);
    int made = 0, prewarmed = 0;
    for (const auto& p : g->pooledItems()) {
        made += p.created;
        prewarmed += p.prewarmed;
    }
    EXPECT_GT(made, prewarmed);
    EXPECT_GE(static_cast<int>(ItemsOn(1).size()), 25);
    for (const auto& t : g->trackedItems())
        EXPECT_EQ(g->pooledItems()[static_cast<size_t>(t->pool)].itemTemplate->name, t->gameObject->name);
}

// The gates score for the player's car: every one the pools make is handed it, those made
// when a pool grows as the road fills as well as the prewarmed ones.
TEST_F(ItemSpawningTest, EveryGateMadeIsHandedThePlayersCar) {
    RoadPlayer* player = nullptr;
    {
        ConstructionScope scope;
        player = GameObject::Create("Player")->AddComponent<RoadPlayer>();
    }
    Build(25, 10, 0.05f, 0.05f);
    Step(1);
    int gates = 0;
    for (const auto& t : g->trackedItems()) {
        if (const Gate* gate = t->gameObject->GetComponent<Gate>()) {
            ++gates;
            EXPECT_EQ(gate->player.get(), player);
        }
    }
    EXPECT_GT(gates, 0);
}

// A new piece fills over up to three frames: obstacles, then traffic, then coins.
TEST_F(ItemSpawningTest, PopulationStepsSpreadOverTheGivenFrames) {
    struct Case {
        int frames;
        std::vector<long> stepsPerFrame;
    } cases[] = {{1, {3, 0, 0}}, {2, {1, 2, 0}}, {3, {1, 1, 1}}};
    for (const Case& c : cases) {
        Build(20, 8);
        g->itemSpawnFrames = c.frames;
        Step(1);
        g->pieces[1]->transform()->SetPosition(Vector3(0.0f, 0.0f, -20.5f));
        Step(1);  // recycles; the new piece's population starts in the next frame
        std::vector<long> got;
        for (int f = 0; f < 3; ++f) {
            const long before = g->spawnCosts().steps;
            Step(1);
            got.push_back(g->spawnCosts().steps - before);
        }
        EXPECT_EQ(got, c.stepsPerFrame) << c.frames << " frames";
        Engine::ResetForTests();
    }
}

// Traffic that runs off the front piece goes back to its pool.
TEST_F(ItemSpawningTest, TrafficLeavingTheFrontPieceReturnsToItsPool) {
    Build(0, 12, 2.2f, 4.5f, 14.0f);
    Step(1);
    Freeze();
    const std::vector<GameObject*> front = ItemsOn(1);
    ASSERT_GT(front.size(), 0u);
    Step(60 * 8);  // 14 m/s for 8 s: past the end of a 94 m piece
    for (GameObject* car : front) {
        EXPECT_FALSE(car->activeSelf());
        EXPECT_TRUE(g->Tracked(car)->inPool);
        EXPECT_EQ(g->Tracked(car)->owner, -1);
    }
    // Those from the rear piece drove on to the front one instead.
    EXPECT_GT(ItemsOn(1).size(), 0u);
    EXPECT_EQ(ItemsOn(0).size(), 0u);
}

}  // namespace
}  // namespace rl::test
