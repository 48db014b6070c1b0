// The save file: one save (validate, serialise, protect, back up and write through synced
// temporary files) and one load (read, check the seal, decrypt, parse, migrate, validate),
// plus the protection alone, and the end of a run: its save and its analytics report, which
// is first kept on the storage so that a kill cannot lose it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "analytics/analytics_events.h"
#include "platform/sdk/queued_analytics.h"
#include "platform/storage/files.h"
#include "profile/player_profile.h"
#include "profile/profile_json.h"
#include "profile/save_protector.h"
#include "fresh_services.h"
#include "services/game_services.h"

using namespace rl;

namespace {

// A profile of a player some weeks in: cars, health, missions, tutorials.
// The data folder is the benchmarks' own (bench_environment.cpp).
void UseScratchProfile() {
    test::FreshInstall();
    PlayerProfileData& d = Services().profile().Data();
    d.totalCoins = d.lifetimeCoins = 48210;
    d.totalNuts = d.lifetimeNuts = 312;
    for (const char* id : {"taxi", "city_hatch", "family_sedan", "pickup", "sc01_coupe"}) {
        d.ownedCarIds.emplace_back(id);
        d.carHealth.push_back({id, 2});
    }
    for (int i = 0; i < 3; ++i) d.daily.missions.push_back({"mission_" + std::to_string(i), 4, 10, 50, false});
    d.completedTutorials = {"steering", "gates", "near_miss", "garage"};
    Services().profile().Save();
}

void BM_ProfileSave(benchmark::State& state) {
    UseScratchProfile();
    for (auto _ : state) Services().profile().Save();
    state.counters["bytes"] = double(std::filesystem::file_size(PlayerProfile::SavePath()));
    test::FreshInstall();
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProfileLoad(benchmark::State& state) {
    UseScratchProfile();
    const std::string path = PlayerProfile::SavePath();
    for (auto _ : state) {
        std::optional<PlayerProfileData> d = Services().profile().TryLoad(path);
        PlayerProfile::Migrate(*d);
        Services().profile().Validate(*d);
        benchmark::DoNotOptimize(d);
    }
    test::FreshInstall();
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

void BM_SaveProtectorProtect(benchmark::State& state) {
    UseScratchProfile();
    const std::string json = ProfileJson::Serialize(Services().profile().Data());
    for (auto _ : state) benchmark::DoNotOptimize(Services().saveProtector().Protect(json));
    state.counters["json_bytes"] = double(json.size());
    test::FreshInstall();
}
BENCHMARK(BM_SaveProtectorProtect)->Unit(benchmark::kMicrosecond);

void BM_SaveProtectorTryRead(benchmark::State& state) {
    UseScratchProfile();
    const std::string text = Services().saveProtector().Protect(ProfileJson::Serialize(Services().profile().Data()));
    std::optional<std::string> json;
    for (auto _ : state) benchmark::DoNotOptimize(Services().saveProtector().TryRead(text, json));
    test::FreshInstall();
}
BENCHMARK(BM_SaveProtectorTryRead)->Unit(benchmark::kMicrosecond);

// range(0): 0 without analytics (nothing is kept or sent), 1 with the queue of this build.
void BM_RunEndSaveAndReport(benchmark::State& state) {
    UseScratchProfile();
    const std::string queue = Files::InData("bench-run-end.jsonl");
    if (state.range(0)) {
        AnalyticsOptions o;
        o.queuePath = queue;
        auto sdk = std::make_unique<QueuedAnalytics>(o);
        sdk->Initialize();
        SetAnalyticsSdk(std::move(sdk));
    }
    for (auto _ : state) {
        Services().analytics().RaceStarted("default");
        Services().profile().BeginRun();
        Services().profile().AdvanceRun(30.0f, 20.0f);
        Services().profile().CollectCoins(12);
        const RunSummaryData run = Services().profile().CompleteRun(250);
        Services().analytics().RaceEnded(run, "default", false, false, Services().profile().Data().totalRuns);
    }
    SetAnalyticsSdk(nullptr);
    std::filesystem::remove(queue);
    test::FreshInstall();
}
BENCHMARK(BM_RunEndSaveAndReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
