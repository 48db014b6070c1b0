// The SDKs' cost on the main thread: sending one analytics event (written to the queue
// file; the upload runs on the worker thread, here against a collector that refuses every
// connection), and a steady frame of the Game scene with the advertising and analytics
// services live, which allocates nothing while no event is sent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ads/ad_manager.h"
#include "analytics/analytics_events.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/sdk/queued_analytics.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"
#include "ads/advertising.h"

using namespace rl;

namespace {

std::string QueueFile(const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    for (const char* s : {"", ".sending", ".sent"}) std::remove((path + s).c_str());
    return path;
}

// range(0): 1 with an (unreachable) collector, so the worker is busy meanwhile.
void BM_AnalyticsEventOnMainThread(benchmark::State& state) {
    AnalyticsOptions o;
    o.queuePath = QueueFile("roadloom-bench-queue.jsonl");
    if (state.range(0)) o.collectorUrl = "http://127.0.0.1:9/collect";
    o.minBackoffSeconds = 0.05f;
    o.maxBackoffSeconds = 0.2f;
    o.maxQueueBytes = int64_t(1) << 32;  // the cost of one event, not of trimming the full queue now and then
    QueuedAnalytics analytics(o);
    analytics.Initialize();
    analytics.SetCustomDimension01("High");
    const std::string id = "Race:Gates";
    for (int i = 0; i < 100; ++i) analytics.DesignEvent(id, 7.0);  // warm the line buffer
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        analytics.DesignEvent(id, 7.0);
        allocs += AllocCounter::Count() - a;
    }
    analytics.Stop();
    state.counters["allocs_per_event"] = double(allocs) / double(state.iterations());
    for (const char* s : {"", ".sending", ".sent"}) std::remove((o.queuePath + s).c_str());
}
BENCHMARK(BM_AnalyticsEventOnMainThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GameFrameWithAdsAndAnalytics(benchmark::State& state) {
    AnalyticsOptions::Defaults().queuePath = QueueFile("roadloom-bench-frames.jsonl");
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    Services().advertising().CreateOnStartup();
    Analytics().Initialize();
    SceneManager::LoadScene("Game");
    for (int i = 0; i < 240; ++i) Engine::Tick(1.0f / 60.0f);  // start-up, placements loaded, race started
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const int before = gen ? gen->piecesGenerated() : 0;
        const uint64_t a = AllocCounter::Count();
        Engine::Tick(1.0f / 60.0f);
        const uint64_t used = AllocCounter::Count() - a;
        if (gen && gen->piecesGenerated() != before) continue;  // a recycled piece is the road's, not ours
        allocs += used;
        ++frames;
    }
    state.counters["allocs_per_steady_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
    ShutdownSdks();
}
BENCHMARK(BM_GameFrameWithAdsAndAnalytics)->Unit(benchmark::kMicrosecond);

// The services alone in an empty scene: the house advertisements loaded and waiting, the
// analytics queue open; what a frame costs them.
void BM_EmptyFrameWithAdsAndAnalytics(benchmark::State& state) {
    AnalyticsOptions::Defaults().queuePath = QueueFile("roadloom-bench-empty.jsonl");
    Engine::ResetForTests();
    test::FreshInstall();
    Services().advertising().CreateOnStartup();
    Analytics().Initialize();
    for (int i = 0; i < 240; ++i) Engine::Tick(1.0f / 60.0f);
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t a = AllocCounter::Count();
        Engine::Tick(1.0f / 60.0f);
        allocs += AllocCounter::Count() - a;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
    Engine::ResetForTests();
    ShutdownSdks();
}
BENCHMARK(BM_EmptyFrameWithAdsAndAnalytics)->Unit(benchmark::kMicrosecond);

}  // namespace
