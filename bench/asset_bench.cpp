// Start-up costs of hostile or ordinary data: reading an audio library whose lists hold a
// million entries each (the document already parsed), and finding and checking the
// Persian font. The log lines written per read are reported beside the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/audio_library.h"
#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"
#include "platform/text/text_layout.h"

using namespace rl;

namespace {

void BM_ReadAudioLibraryOfMillionEntryLists(benchmark::State& state) {
    using nlohmann::json;
    auto many = [](const json& v) { return json(std::vector<json>(1000000, v)); };
    json doc = {{"menuScenes", many(5)},
                {"gameplayScenes", many("Game")},
                {"menuMusic", {{"tracks", many(5)}}},
                {"cues", many({{"label", "x"}, {"cue", 1}, {"volume", "loud"}})},
                {"fallbackCar", {{"carIds", many("taxi")}, {"driverVoiceLines", many(5)}}}};
    size_t lines = 0;
    for (auto _ : state) {
        // A fresh reader each time, as the game makes at start-up; copying the document in
        // and freeing it are not counted.
        state.PauseTiming();
        auto asset = std::make_unique<AssetReader>("Audio/Audio Library", doc);
        auto log = std::make_unique<LogCapture>();
        state.ResumeTiming();
        auto lib = AudioLibrary::Read(*asset);
        benchmark::DoNotOptimize(lib.get());
        state.PauseTiming();
        lines = log->entries().size();
        log.reset();
        asset.reset();
        state.ResumeTiming();
    }
    state.counters["log_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadAudioLibraryOfMillionEntryLists)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindAndCheckPersianFont(benchmark::State& state) {
    for (auto _ : state) {
        FontLibrary::SetFontPath("");
        benchmark::DoNotOptimize(FontLibrary::Available());
    }
    if (!FontLibrary::Available()) state.SkipWithError("no Persian font (install fonts-noto-core)");
}
BENCHMARK(BM_FindAndCheckPersianFont)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
