// A HUD of 30 Persian labels of which 3 change their text every frame: the time to bring
// every label's layout up to date, and the heap allocations of such a frame once warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/alloc_counter.h"
#include "platform/text/text_layout.h"

using namespace rl;

namespace {

void BM_HudLabels30Change3(benchmark::State& state) {
    if (!FontLibrary::Available()) {
        state.SkipWithError("no Persian font (install fonts-noto-core)");
        return;
    }
    constexpr int kLabels = 30, kChanging = 3, kVariants = 64;
    std::vector<TextLayoutCache> caches(kLabels);
    std::vector<std::string> fixed;
    for (int i = 0; i < kLabels; ++i) fixed.push_back("سکه‌ها: " + std::to_string(1000 + i * 37));
    // Pre-built texts, so the benchmark counts the text library's allocations, not formatting's.
    std::vector<std::string> changing;
    for (int i = 0; i < kVariants; ++i) changing.push_back("امتیاز: " + std::to_string(1250 + i * 10));
    TextStyle style;
    style.fontSize = 42.0f;
    int frame = 0;
    auto runFrame = [&] {
        for (int i = 0; i < kLabels; ++i) {
            const std::string& text = i < kChanging ? changing[(frame + i) % kVariants] : fixed[i];
            benchmark::DoNotOptimize(caches[i].Get(text, style, 420.0f, 90.0f).quads.data());
        }
        ++frame;
    };
    for (int i = 0; i < 2 * kVariants; ++i) runFrame();  // glyphs in the atlas, buffers grown
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::Count();
        runFrame();
        allocs += AllocCounter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
}
BENCHMARK(BM_HudLabels30Change3);

void BM_UnchangedLabel(benchmark::State& state) {
    TextLayoutCache cache;
    TextStyle style;
    const std::string text = "رکورد جدید ثبت شد!";
    cache.Get(text, style, 600.0f, 100.0f);
    for (auto _ : state) benchmark::DoNotOptimize(cache.Get(text, style, 600.0f, 100.0f).lineCount);
}
BENCHMARK(BM_UnchangedLabel);

}  // namespace
