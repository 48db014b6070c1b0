// The Game scene with a car that has all four abilities and every ability effect running at
// once: nitro flames and glows, the shield bubble, the fly smoke jets with their cores, and
// spark bursts and flashes every half second while the body blinks, on an empty road. One
// frame of simulation, one rendered at 540 x 960 offscreen, and heap allocations per
// steady-state frame (0).
#include <benchmark/benchmark.h>

#include <memory>

#include "abilities/ability_hud.h"
#include "abilities/car_abilities.h"
#include "abilities/car_ability_effects.h"
#include "abilities/nitro_button.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/graphics.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

CarAbilities* LoadGameWithEveryAbility() {
    Engine::ResetForTests();
    test::FreshInstall();
    // The default car with every ability: no car of the catalogue has all four.
    auto catalog = std::make_shared<CarCatalog>(*CarCatalog::Load());
    CarDefinition& car = catalog->cars.front();
    car.nitro = car.shield = car.revive = car.fly = true;
    Services().carSelection().Configure(catalog);
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    Screen::SetSize(540, 960);
    SceneManager::LoadScene("Game");
    Engine::Tick(kDt);  // the scene is built; its components start on the next frame
    // An empty road: traffic passing the car makes new physics pairs and uncollected coins grow
    // their pool, which are the world's costs and measured by its benchmarks; this one is about
    // the abilities.
    if (auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>()) {
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        gen->coinPlacement = nullptr;  // and no coins: the car flies over them and their pool grows
    }
    auto* abilities = GameObject::FindFirstObjectByType<CarAbilities>();
    if (!abilities) return nullptr;
    // Everything stays on for the whole measurement.
    abilities->shieldOnDuration = 1e6f;
    abilities->shieldWarningTime = 1.0f;  // and flickers
    abilities->flyGasDuration = 1e6f;
    for (int i = 0; i < 30; ++i) Engine::Tick(kDt);
    AbilityHud* hud = abilities->hud.get();
    if (!hud || !hud->Nitro() || !hud->Fly()) return nullptr;
    hud->Nitro()->ForceHeld = true;
    hud->Fly()->ForceHeld = true;
    for (int i = 0; i < 150; ++i) Engine::Tick(kDt);  // up in the air, flames and smoke at full rate
    // One of each burst and a blink before measuring: the first draw of each kind compiles the
    // GPU driver's pipeline for it (a software driver does that on the heap).
    if (CarAbilityEffects* fx = abilities->effects.get()) {
        const Vector3 p = abilities->transform()->position();
        fx->EmitBurst(p, 40, fx->sparkColor, 4.0f, 10.0f, 0.04f, 0.1f, 0.25f, 0.6f, 0.25f);
        fx->EmitFlash(p, fx->flashColor, 2.4f);
        for (int i = 0; i < 60; ++i) {
            fx->SetBlink(i % 10 < 6);
            Engine::Tick(kDt);
        }
    }
    return abilities;
}

void Unload() {
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    Services().carSelection().Configure(nullptr);
    test::FreshInstall();
}

void Measure(benchmark::State& state, CarAbilities* abilities, bool waitForGpu) {
    CarAbilityEffects* fx = abilities->effects.get();
    if (!fx) {
        state.SkipWithError("no effects");
        return;
    }
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    // Frames that recycle a road piece rebuild its mesh and are counted apart (see the game benchmark).
    uint64_t allocs = 0, recycleAllocs = 0;
    int64_t frames = 0, recycleFrames = 0;
    int frame = 0;
    for (auto _ : state) {
        const int pieces = gen ? gen->piecesGenerated() : 0;
        uint64_t a = AllocCounter::Count();
        if (++frame % 30 == 0) {
            const Vector3 p = abilities->transform()->position();
            fx->EmitBurst(p, 40, fx->sparkColor, 4.0f, 10.0f, 0.04f, 0.1f, 0.25f, 0.6f, 0.25f);
            fx->EmitFlash(p, fx->flashColor, 2.4f);
        }
        fx->SetBlink(frame % 10 < 6);
        Engine::Tick(kDt);
        if (waitForGpu) Graphics::WaitForGpu();
        const uint64_t used = AllocCounter::Count() - a;
        if (gen && gen->piecesGenerated() != pieces) {
            recycleAllocs += used;
            ++recycleFrames;
        } else {
            allocs += used;
            ++frames;
        }
    }
    int particles = 0;
    for (auto* list : {&fx->flames, &fx->glows, &fx->thrusters, &fx->jetCores})
        for (auto& ps : *list)
            if (ps) particles += ps->particleCount();
    if (fx->burst) particles += fx->burst->particleCount();
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["allocs_per_recycle_frame"] = recycleFrames ? double(recycleAllocs) / double(recycleFrames) : 0.0;
    state.counters["live_particles"] = double(particles);
    state.counters["flying"] = abilities->Flying() ? 1.0 : 0.0;
    state.counters["shield_up"] = abilities->ShieldUp() ? 1.0 : 0.0;
}

void BM_EveryAbilityEffectSimulation(benchmark::State& state) {
    CarAbilities* abilities = LoadGameWithEveryAbility();
    if (!abilities) state.SkipWithError("no ability car in the Game scene");
    else Measure(state, abilities, false);
    Unload();
}
BENCHMARK(BM_EveryAbilityEffectSimulation)->Unit(benchmark::kMicrosecond);

void BM_EveryAbilityEffectRendered(benchmark::State& state) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(540, 960);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    CarAbilities* abilities = LoadGameWithEveryAbility();
    if (!abilities) state.SkipWithError("no ability car in the Game scene");
    else Measure(state, abilities, true);
    state.counters["draw_calls"] = double(Graphics::lastFrameStats().drawCalls);
    Unload();
}
BENCHMARK(BM_EveryAbilityEffectRendered)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
