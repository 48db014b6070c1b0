// A run HUD of 30 Persian labels on a scaled canvas, 3 of them changing text every
// frame (score, distance, coins): the time of a whole frame with the UI laying out,
// shaping what changed and filling the overlay, and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/render/overlay.h"
#include "platform/text/text_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_module.h"

using namespace rl;

namespace {

void BM_HudLabels(benchmark::State& state) {
    Engine::ResetForTests();
    Engine::AddModule(&UiModule::Instance());
    Screen::SetSize(1080, 1920);
    GameObject* root = CreateUiObject("HUD");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    RtlLabel* labels[30];
    for (int i = 0; i < 30; ++i) {
        Image* back = CreateUiObject("Chip", root->transform())->AddComponent<Image>();
        back->SetColor(Color(0, 0, 0, 0.4f));
        RectTransform* rt = back->rectTransform();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetAnchoredPosition({20.0f + float(i % 3) * 350.0f, -20.0f - float(i / 3) * 120.0f});
        rt->SetSizeDelta({330, 100});
        RtlLabel* l = CreateUiObject("Label", back->transform())->AddComponent<RtlLabel>();
        l->rectTransform()->StretchToParent();
        l->fontSize = 44;
        l->SetText(i % 2 ? "رکورد جدید ثبت شد!" : "سکه‌ها: 120");
        labels[i] = l;
    }
    // Text buffers with room to spare, so changing the numbers reuses their storage.
    std::string text[3];
    for (auto& t : text) t.reserve(128);
    char digits[32];
    auto update = [&](int frame) {
        for (int k = 0; k < 3; ++k) {
            std::snprintf(digits, sizeof digits, "%d", frame * (k + 1));
            text[k].assign(k == 0 ? "امتیاز: " : k == 1 ? "مسافت: " : "سکه: ");
            text[k].append(digits);
            labels[k * 10]->SetText(text[k]);
        }
    };
    int frame = 0;
    // Warm up: every glyph of every digit at this size goes into the atlas once.
    for (; frame < 200; ++frame) {
        update(frame);
        Engine::Tick(1.0f / 60.0f);
    }
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::Count();
        update(frame++);
        Engine::Tick(1.0f / 60.0f);
        allocs += AllocCounter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["overlay_vertices"] = double(OverlayDrawList::Current().vertices().size());
    state.counters["font"] = FontLibrary::Available() ? 1.0 : 0.0;
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Screen::SetSize(540, 960);
}
BENCHMARK(BM_HudLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
