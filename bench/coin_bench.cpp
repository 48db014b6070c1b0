// Pickups on the road: laying one piece's trails, and frames with 80 pickups spinning and
// hopping, a few collected and a piece's worth recycled and laid again every second.
// Heap allocations are counted once the pool is warm, apart for the frames that lay a piece:
// a pickup that wakes gets its trigger's physics proxy from the heap (the physics world
// makes one per enabled collider); the other frames are expected to allocate nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "scenes/pickup_templates.h"
#include "world/coin_pickup.h"
#include "world/coin_pool.h"
#include "world/coin_trails.h"
#include "fresh_services.h"
#include "services/game_services.h"

using namespace rl;

namespace {

struct Road {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector3> hazards;
    int xCount = 12, zCount = 48;
    Road() {
        for (int x = 0; x <= xCount; ++x)
            for (int z = 0; z <= zCount; ++z) {
                float a = 6.2831853f * static_cast<float>(x) / static_cast<float>(xCount);
                vertices.emplace_back(6.0f * std::sin(a), -6.0f * std::cos(a), static_cast<float>(z) * 3.14f);
                normals.emplace_back(-std::sin(a), std::cos(a), 0.0f);
            }
        for (int i = 0; i < 30; ++i) hazards.push_back(vertices[static_cast<size_t>((i * 37) % vertices.size())]);
    }
};

struct Scene {
    Road road;
    CoinPool* pool = nullptr;
    Transform* pieces[2] = {nullptr, nullptr};
    Collider* car = nullptr;
    CoinTrailSettings settings;
    Scene() {
        Engine::ResetForTests();
        test::FreshInstall();
        Random::InitState(11);
        GameObject* world = GameObject::Create("World");
        pool = CoinTrails::InitializeCoinPool(world, PickupTemplates::BuildCoin(), PickupTemplates::BuildNut(), settings);
        for (auto& p : pieces) p = GameObject::Create("World piece")->transform();
        GameObject* carGo = GameObject::Create("Car");
        carGo->tag = "Player";
        car = carGo->AddComponent<BoxCollider>();
        Services().profile().Data();
        Services().coins().BeginRun();
        for (Transform* p : pieces) Lay(p);
    }
    ~Scene() {
        Engine::ResetForTests();
        test::FreshInstall();
    }
    void Lay(Transform* piece) {
        CoinTrails::SpawnCoins(pool, piece, road.vertices, road.normals, road.xCount, road.zCount, road.hazards.data(),
                               road.hazards.size(), settings);
    }
    // A second of driving: five pickups collected, then the rear piece recycled and laid
    // again. True for the frame that lays.
    bool Frame(int frame) {
        Engine::Tick(1.0f / 60.0f);
        if (frame % 12 == 0) {
            auto& list = pool->activeByPiece.front().second;
            if (!list.empty()) list.back()->OnTriggerEnter(*car);
        }
        if (frame % 60 != 59) return false;
        pool->ReleaseForPiece(pieces[frame / 60 % 2]);
        Lay(pieces[frame / 60 % 2]);
        return true;
    }
};

void BM_CoinTrailsOnePiece(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.pool->ReleaseForPiece(s.pieces[0]);
        s.Lay(s.pieces[0]);
    }
    state.counters["pickups"] = s.pool->ActiveCount(s.pieces[0]);
}
BENCHMARK(BM_CoinTrailsOnePiece)->Unit(benchmark::kMicrosecond);

void BM_PickupFrames(benchmark::State& state) {
    Scene s;
    int frame = 0;
    for (int i = 0; i < 600; ++i) s.Frame(frame++);  // every pickup made and every list grown
    uint64_t allocs = 0, frames = 0, layAllocs = 0, lays = 0;
    for (auto _ : state) {
        uint64_t a = AllocCounter::Count();
        bool laid = s.Frame(frame++);
        uint64_t used = AllocCounter::Count() - a;
        (laid ? layAllocs : allocs) += used;
        ++(laid ? lays : frames);
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["allocs_per_laying_frame"] = lays ? double(layAllocs) / double(lays) : 0.0;
    state.counters["on_road"] = s.pool->ActiveCount();
    state.counters["made"] = s.pool->createdCount;
}
BENCHMARK(BM_PickupFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
