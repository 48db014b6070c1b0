// The Game scene in steady state: one frame of simulation alone, one frame with
// rendering at 1280 x 720 offscreen, one piece regeneration, and heap allocations per
// frame (none expected outside the frame that recycles a piece).
#include <benchmark/benchmark.h>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/graphics.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "world/world_generator.h"
#include "fresh_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void LoadGame() {
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    for (int i = 0; i < 120; ++i) Engine::Tick(kDt);  // start-up, first labels, first recycle
}

void Unload() {
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}

// Frames that recycle a piece are counted apart: they rebuild a mesh and its collision tree.
void Measure(benchmark::State& state, bool waitForGpu) {
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    uint64_t steadyAllocs = 0, recycleAllocs = 0;
    int64_t steadyFrames = 0, recycleFrames = 0;
    for (auto _ : state) {
        int before = gen ? gen->piecesGenerated() : 0;
        uint64_t a = AllocCounter::Count();
        Engine::Tick(kDt);
        if (waitForGpu) Graphics::WaitForGpu();
        uint64_t used = AllocCounter::Count() - a;
        if (gen && gen->piecesGenerated() != before) {
            recycleAllocs += used;
            ++recycleFrames;
        } else {
            steadyAllocs += used;
            ++steadyFrames;
        }
    }
    state.counters["allocs_per_steady_frame"] = steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0;
    state.counters["allocs_per_recycle_frame"] = recycleFrames ? double(recycleAllocs) / double(recycleFrames) : 0.0;
    state.counters["recycle_frames"] = double(recycleFrames);
}

void BM_GameFrameSimulation(benchmark::State& state) {
    LoadGame();
    Measure(state, false);
    Unload();
}
BENCHMARK(BM_GameFrameSimulation)->Unit(benchmark::kMicrosecond);

void BM_GameFrameRendered720p(benchmark::State& state) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(1280, 720);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    LoadGame();
    Measure(state, true);
    state.counters["draw_calls"] = double(Graphics::lastFrameStats().drawCalls);
    Unload();
}
BENCHMARK(BM_GameFrameRendered720p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One regeneration of a road piece: surface, mesh, normals and collider refit.
void BM_PieceRegeneration(benchmark::State& state) {
    LoadGame();
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    if (!gen) {
        state.SkipWithError("no generator");
        return;
    }
    uint64_t allocs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // Push the front piece past the line; the next late update recycles it.
        GameObject* front = gen->pieces[1].get();
        Vector3 p = front->transform()->position();
        front->transform()->SetPosition(Vector3(p.x, p.y, -20.5f));
        uint64_t a = AllocCounter::Count();
        Engine::Tick(0.0f);
        allocs += AllocCounter::Count() - a;
        ++n;
    }
    state.counters["allocs_per_regeneration"] = n ? double(allocs) / double(n) : 0.0;
    Unload();
}
BENCHMARK(BM_PieceRegeneration)->Unit(benchmark::kMicrosecond);

}  // namespace
