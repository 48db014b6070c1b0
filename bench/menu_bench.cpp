// The MainMenu scene: a frame of the menu with its car turning on the stand, a frame of the
// garage with the showroom turning from car to car (simulation alone and rendered at
// 540 x 960 offscreen), and heap allocations per frame. Frames that start a turn rewrite the
// panel's texts and are counted apart; the frames of the turn itself allocate nothing.
#include <benchmark/benchmark.h>

#include "garage/garage_car_carousel.h"
#include "garage/garage_controller.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/render/graphics.h"
#include "platform/storage/player_prefs.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "fresh_services.h"

using namespace rl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void LoadMenu() {
    Engine::ResetForTests();
    test::FreshInstall();
    PlayerPrefs::SetInt("UserConsent", 1);  // the question was answered on an earlier start
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    Screen::SetSize(540, 960);
    SceneManager::LoadScene("MainMenu");
    for (int i = 0; i < 60; ++i) Engine::Tick(kDt);
}

void Unload() {
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
}

void Measure(benchmark::State& state, bool garageOpen, bool waitForGpu) {
    GarageController* garage = GameObject::FindFirstObjectByType<GarageController>();
    GarageCarCarousel* showroom = GameObject::FindFirstObjectByType<GarageCarCarousel>();
    if (!garage || !showroom) {
        state.SkipWithError("no garage in the menu");
        return;
    }
    if (garageOpen) {
        garage->OpenGarage();
        // One full lap first, so every car's view has been made and pooled once.
        for (int i = 0; i < showroom->CarCount() * 40; ++i) {
            if (i % 40 == 0) garage->NextCar();
            Engine::Tick(kDt);
        }
    }
    uint64_t turnAllocs = 0, browseAllocs = 0;
    int64_t turnFrames = 0, browseFrames = 0;
    for (auto _ : state) {
        const bool browse = garageOpen && !showroom->IsMoving();
        const uint64_t a = AllocCounter::Count();
        if (browse) garage->NextCar();
        Engine::Tick(kDt);
        if (waitForGpu) Graphics::WaitForGpu();
        const uint64_t used = AllocCounter::Count() - a;
        (browse ? browseAllocs : turnAllocs) += used;
        ++(browse ? browseFrames : turnFrames);
    }
    state.counters["allocs_per_steady_frame"] = turnFrames ? double(turnAllocs) / double(turnFrames) : 0.0;
    state.counters["allocs_per_browse_frame"] = browseFrames ? double(browseAllocs) / double(browseFrames) : 0.0;
    state.counters["browse_frames"] = double(browseFrames);
}

void BM_MenuFrameSimulation(benchmark::State& state) {
    LoadMenu();
    Measure(state, false, false);
    Unload();
}
BENCHMARK(BM_MenuFrameSimulation)->Unit(benchmark::kMicrosecond);

void BM_GarageTurningFrameSimulation(benchmark::State& state) {
    LoadMenu();
    Measure(state, true, false);
    Unload();
}
BENCHMARK(BM_GarageTurningFrameSimulation)->Unit(benchmark::kMicrosecond);

void BM_GarageTurningFrameRendered(benchmark::State& state) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(540, 960);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    LoadMenu();
    Measure(state, true, true);
    state.counters["draw_calls"] = double(Graphics::lastFrameStats().drawCalls);
    Unload();
}
BENCHMARK(BM_GarageTurningFrameRendered)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
