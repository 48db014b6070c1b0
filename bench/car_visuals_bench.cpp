// A driving frame of the Game scene with skid marks being laid behind both rear wheels and
// the gate celebration playing (sparks, flash, speed lines): the wheels turning, the marks
// fading, the lines flying. Once the mark pool has grown to what fits on the road, a frame
// takes nothing from the heap.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "car/car.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "run/point_pickup_feedback.h"
#include "world/world_generator.h"
#include "fresh_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_DrivingFrameWithSkidMarksAndGateFeedback(benchmark::State& state) {
    setenv("ROADLOOM_TUTORIAL", "0", 1);
    Engine::ResetForTests();
    test::FreshInstall();
    Screen::SetSize(540, 960);
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    Engine::Tick(kDt);
    Engine::Tick(kDt);
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    Car* car = GameObject::FindFirstObjectByType<Car>();
    auto* pickup = GameObject::FindFirstObjectByType<PointPickupFeedback>();
    GameManager* gm = GameObject::FindFirstObjectByType<GameManager>();
    if (!gen || !car || !pickup) {
        state.SkipWithError("no game scene");
        return;
    }
    // Nothing to crash into; marks all the time the wheel is turned, not only while the
    // yaw is still moving.
    gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
    gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
    for (auto& piece : gen->pieces)
        if (piece) gen->ReleaseItemsForPiece(piece->transform());
    car->minRotationDifference = -1.0f;
    // Weaving: a second on each half of the screen; a gate every second.
    ScriptedInput script;
    const int start = Time::frameCount() + 1;
    for (int k = 0; k < 60; ++k)
        script.Touch(start + k * 60, start + k * 60 + 59, {k % 2 ? 440.0f : 100.0f, 300.0f}, k % 2);
    int frame = 0;
    auto tick = [&] {
        if (frame % 60 == 30) pickup->PlayGate();
        Engine::Tick(kDt);
        ++frame;
    };
    // Warm-up: many pieces recycled with marks on them, the pool at its size. (The road's own
    // work after some recycles still takes a few blocks, marks or not.)
    for (int i = 0; i < 1800; ++i) tick();
    const int poolBefore = static_cast<int>(car->availableSkidMarks.size()) + car->ActiveSkidMarkCount();
    uint64_t allocs = 0, worst = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        tick();
        const uint64_t used = AllocCounter::Count() - a;
        allocs += used;
        worst = std::max(worst, used);
        ++frames;
    }
    if (gm->IsGameOver()) state.SkipWithError("the car crashed: not a driving frame");
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["allocs_worst_frame"] = double(worst);
    state.counters["skid_marks_live"] = car->ActiveSkidMarkCount();
    state.counters["skid_marks_made_while_measured"] =
        static_cast<int>(car->availableSkidMarks.size()) + car->ActiveSkidMarkCount() - poolBefore;
    Input::Reset();
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}
BENCHMARK(BM_DrivingFrameWithSkidMarksAndGateFeedback)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
