// The Game scene after a crash: the world halted, the wreck at rest on the road and the
// game-over panel up. Such a frame should cost little and allocate nothing.
#include <benchmark/benchmark.h>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "car/car.h"
#include "run/game_manager.h"
#include "fresh_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_FrameWithTheWreckAtRest(benchmark::State& state) {
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    for (int i = 0; i < 120; ++i) Engine::Tick(kDt);
    GameManager* gm = GameObject::FindFirstObjectByType<GameManager>();
    if (!gm || !gm->car) {
        state.SkipWithError("no run controller or car");
        return;
    }
    gm->TryHandleCrash(nullptr);  // as if the car had rolled onto its roof
    // The panel shows after 1.2 s; the pieces come to rest within a few seconds more.
    for (int i = 0; i < 600; ++i) Engine::Tick(kDt);
    if (gm->ReviveBGPanel && gm->ReviveBGPanel->gameObject()->activeSelf()) gm->CloseRevivePanel();
    for (int i = 0; i < 120; ++i) Engine::Tick(kDt);
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        Engine::Tick(kDt);
        allocs += AllocCounter::Count() - a;
        ++frames;
    }
    int sleeping = 0, pieces = 0;
    Engine::ForEachObject([&](GameObject* go) {
        if (auto* rb = go->GetComponent<Rigidbody>(); rb && go->transform()->parent() &&
                                                     go->transform()->parent()->gameObject()->name == "Car wreck") {
            ++pieces;
            sleeping += rb->IsSleeping();
        }
    });
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["wreck_pieces"] = double(pieces);
    state.counters["wreck_pieces_asleep"] = double(sleeping);
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}
BENCHMARK(BM_FrameWithTheWreckAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace
