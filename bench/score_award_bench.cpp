// Points scored in a running Game scene: the label, the praise and points pop-ups, their
// tweens and routines. Once every praise text has been shown, an award and the frames of its
// pop-ups should take nothing from the heap.
#include <benchmark/benchmark.h>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "fresh_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_ScoreAwardWithItsPopUps(benchmark::State& state) {
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    for (int i = 0; i < 120; ++i) Engine::Tick(kDt);
    GameManager* gm = GameObject::FindFirstObjectByType<GameManager>();
    if (!gm) {
        state.SkipWithError("no run controller");
        return;
    }
    // The world stands still so no piece is recycled while measuring; the pop-ups run as ever.
    gm->TryHandleCrash(nullptr);
    for (int i = 0; i < 400; ++i) Engine::Tick(kDt);
    // Warm-up: every praise text, every points value, the pools and buffers at their size.
    for (int i = 0; i < 400; ++i) {
        gm->AwardNearMissScore(1 + i % 3);
        for (int f = 0; f < 4; ++f) Engine::Tick(kDt);
    }
    uint64_t allocs = 0;
    int64_t awards = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        gm->AwardNearMissScore(1 + static_cast<int>(awards % 3));
        // The pop-ups' whole life: up, hold, fade out.
        for (int f = 0; f < 70; ++f) Engine::Tick(kDt);
        allocs += AllocCounter::Count() - a;
        ++awards;
    }
    state.counters["allocs_per_award"] = awards ? double(allocs) / double(awards) : 0.0;
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}
BENCHMARK(BM_ScoreAwardWithItsPopUps)->Unit(benchmark::kMillisecond);

}  // namespace
