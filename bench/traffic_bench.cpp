// The road's traffic at the highest difficulty in the Game scene: a simulated frame with
// the largest traffic count (and its heap allocations), a steady frame alone, the frames that
// regenerate and fill a new piece, each of the three population steps of a new piece, and one
// clearance query per traffic car.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "world/ai_car.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Pushes the front piece past the recycling line and lets its population finish.
void Recycle(WorldGenerator* gen) {
    GameObject* front = gen->pieces[1].get();
    Vector3 p = front->transform()->position();
    front->transform()->SetPosition(Vector3(p.x, p.y, -20.5f));
    for (int i = 0; i < 4; ++i) Engine::Tick(kDt);
}

// The Game scene with the difficulty held at its top and both pieces populated at it.
WorldGenerator* LoadAtMaxDifficulty() {
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    Engine::Tick(kDt);
    Engine::Tick(kDt);
    if (GroundColorProgress* ground = GameObject::FindFirstObjectByType<GroundColorProgress>()) {
        ground->stepDistance = 0.0f;  // stays where it is put
        ground->targetIndex = static_cast<int>(ground->activeTones.size()) - 1;
    }
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    if (!gen) return nullptr;
    Recycle(gen);
    Recycle(gen);
    for (int i = 0; i < 60; ++i) Engine::Tick(kDt);
    return gen;
}

void Unload() {
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}

int LiveCars(WorldGenerator* gen) {
    int n = 0;
    for (const auto& t : gen->trackedItems()) n += t->car && t->owner >= 0;
    return n;
}

// Frames that recycle or populate a piece are left out: they are measured below.
void BM_TrafficFrameMaxDifficulty(benchmark::State& state) {
    WorldGenerator* gen = LoadAtMaxDifficulty();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    uint64_t allocs = 0, quietAllocs = 0;
    int64_t frames = 0, quietFrames = 0, cars = 0;
    int lastScoreFrame = -1000, frame = 0;
    for (auto _ : state) {
        const int before = gen->piecesGenerated();
        const long steps = gen->spawnCosts().steps;
        const int score = Services().profile().CurrentRun().score;
        const uint64_t a = AllocCounter::Count();
        Engine::Tick(kDt);
        const uint64_t used = AllocCounter::Count() - a;
        state.PauseTiming();
        ++frame;
        if (Services().profile().CurrentRun().score != score) lastScoreFrame = frame;
        const bool steady = gen->piecesGenerated() == before && gen->spawnCosts().steps == steps;
        if (steady) {
            allocs += used;
            ++frames;
            cars += LiveCars(gen);
            // Points scored start the run HUD's pop-ups and punches, which run for about a second.
            if (frame - lastScoreFrame > 90) {
                quietAllocs += used;
                ++quietFrames;
            }
        }
        state.ResumeTiming();
    }
    state.counters["allocs_per_steady_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["allocs_per_frame_without_score"] = quietFrames ? double(quietAllocs) / double(quietFrames) : 0.0;
    state.counters["frames_without_score"] = double(quietFrames);
    state.counters["traffic_cars"] = frames ? double(cars) / double(frames) : 0.0;
    state.counters["items_live"] = double(gen->LiveItemCount());
    Unload();
}
BENCHMARK(BM_TrafficFrameMaxDifficulty)->Unit(benchmark::kMicrosecond)->Iterations(3000);

double TimedTick() {
    const auto t0 = std::chrono::steady_clock::now();
    Engine::Tick(kDt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The next frame recycles the front piece (it moves past the line in that frame's update).
bool RecycleDue(const WorldGenerator* gen) {
    const GameObject* front = gen->pieces[1].get();
    return front && front->transform()->position().z - 1.5f * gen->globalSpeed * kDt <= -20.0f;
}

// One frame with nothing but driving in it, at the top difficulty: frames that recycle a piece
// or run one of its population steps run untimed (they are measured below), as does a frame
// the guess let through that turned out to do either.
void BM_GameFrameMaxDifficulty(benchmark::State& state) {
    WorldGenerator* gen = LoadAtMaxDifficulty();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    const PhysicsWorld::Stats& physics = PhysicsWorld::Get().stats();
    uint64_t allocs = 0, steps = 0;
    int64_t frames = 0;
    double stepMs = 0.0;
    int populating = 0;  // population steps still to come, one a frame
    for (auto _ : state) {
        for (;;) {
            while (populating > 0 || RecycleDue(gen)) {
                const int pieces = gen->piecesGenerated();
                Engine::Tick(kDt);
                if (gen->piecesGenerated() != pieces) populating = std::clamp(gen->itemSpawnFrames, 1, 3);
                else if (populating > 0) --populating;
            }
            const int pieces = gen->piecesGenerated();
            const long spawnSteps = gen->spawnCosts().steps;
            const uint64_t physicsSteps = physics.steps;
            const double physicsMs = physics.totalStepMs;
            const uint64_t a = AllocCounter::Count();
            const double ms = TimedTick();
            if (gen->piecesGenerated() != pieces) {
                populating = std::clamp(gen->itemSpawnFrames, 1, 3);
                continue;
            }
            if (gen->spawnCosts().steps != spawnSteps) continue;
            allocs += AllocCounter::Count() - a;
            steps += physics.steps - physicsSteps;
            stepMs += physics.totalStepMs - physicsMs;
            ++frames;
            state.SetIterationTime(ms / 1000.0);
            break;
        }
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["physics_step_ms"] = steps ? stepMs / double(steps) : 0.0;
    state.counters["items_live"] = double(gen->LiveItemCount());
    Unload();
}
BENCHMARK(BM_GameFrameMaxDifficulty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The frames that make a new piece at the top difficulty, as the road recycles them on its
// own: the frame that regenerates the piece and the frames of its population steps, each
// timed whole. The time is the worst of them in each recycling; the counters give the mean
// of each frame and the worst frame of all.
void BM_PiecePopulationFrames(benchmark::State& state) {
    WorldGenerator* gen = LoadAtMaxDifficulty();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    constexpr int kFrames = 4;  // regeneration, obstacles, traffic, coins
    double sum[kFrames] = {}, worst = 0.0;
    int64_t cycles = 0;
    for (auto _ : state) {
        const int pieces = gen->piecesGenerated();
        double ms[kFrames] = {};
        for (int guard = 0; gen->piecesGenerated() == pieces && guard < 2000; ++guard) ms[0] = TimedTick();
        for (int k = 1; k < kFrames; ++k) ms[k] = TimedTick();
        double cycleWorst = 0.0;
        for (int k = 0; k < kFrames; ++k) {
            sum[k] += ms[k];
            cycleWorst = std::max(cycleWorst, ms[k]);
        }
        worst = std::max(worst, cycleWorst);
        ++cycles;
        state.SetIterationTime(cycleWorst / 1000.0);
    }
    const char* names[kFrames] = {"regeneration_ms", "obstacles_ms", "traffic_ms", "coins_ms"};
    for (int k = 0; k < kFrames; ++k) state.counters[names[k]] = cycles ? sum[k] / double(cycles) : 0.0;
    state.counters["worst_frame_ms"] = worst;
    state.counters["items_live"] = double(gen->LiveItemCount());
    Unload();
}
BENCHMARK(BM_PiecePopulationFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

enum class SpawnStep { Obstacles, Traffic, Coins };

// One population step of a new piece at the top difficulty, timed by the generator itself.
void SpawnStepBench(benchmark::State& state, SpawnStep step) {
    WorldGenerator* gen = LoadAtMaxDifficulty();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    for (auto _ : state) {
        const WorldGenerator::SpawnCosts before = gen->spawnCosts();
        Recycle(gen);
        const WorldGenerator::SpawnCosts& after = gen->spawnCosts();
        double ms = step == SpawnStep::Obstacles ? after.obstacleMs - before.obstacleMs
                    : step == SpawnStep::Traffic ? after.trafficMs - before.trafficMs
                                                 : after.coinMs - before.coinMs;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["items_live"] = double(gen->LiveItemCount());
    Unload();
}
void BM_SpawnObstaclesStep(benchmark::State& s) { SpawnStepBench(s, SpawnStep::Obstacles); }
void BM_SpawnTrafficStep(benchmark::State& s) { SpawnStepBench(s, SpawnStep::Traffic); }
void BM_SpawnCoinsStep(benchmark::State& s) { SpawnStepBench(s, SpawnStep::Coins); }
BENCHMARK(BM_SpawnObstaclesStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_SpawnTrafficStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_SpawnCoinsStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

// The look-ahead a car makes every frame, for every car on the road.
void BM_ClearanceQueryPerCar(benchmark::State& state) {
    WorldGenerator* gen = LoadAtMaxDifficulty();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    std::vector<AICar*> cars;
    for (const auto& t : gen->trackedItems())
        if (t->car && t->owner >= 0) cars.push_back(t->car.get());
    int64_t queries = 0;
    int blocked = 0;
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        for (AICar* car : cars) {
            const float v = car->cruiseSpeed;
            const float look = car->stoppingGap + std::max({v * kDt, v * v / (2.0f * car->brakingDeceleration), 0.5f}) + 0.05f;
            const AICar::Contact c = car->FindTrafficContact(look, car->targetLane, car->laneChangeProgress,
                                                             car->laneChangeDistance);
            blocked += c.blocker != nullptr;
            benchmark::DoNotOptimize(c);
        }
        allocs += AllocCounter::Count() - a;
        queries += static_cast<int64_t>(cars.size());
    }
    state.SetItemsProcessed(queries);
    state.counters["cars"] = double(cars.size());
    state.counters["allocs"] = double(allocs);
    state.counters["blocked_share"] = queries ? double(blocked) / double(queries) : 0.0;
    Unload();
}
BENCHMARK(BM_ClearanceQueryPerCar)->Unit(benchmark::kMicrosecond);

}  // namespace
