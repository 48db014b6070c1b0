// Frames of the render demo at 1280 x 720 on the offscreen GL renderer, with the
// draw calls, triangles and heap allocations of a warm frame; and the Game scene at
// each quality level, landscape and portrait, with frames per second and the CPU time
// of the whole process (the driver's rasteriser threads included) per frame. Run with
// LP_NUM_THREADS=2 for a two-core machine; tools/measure-render.sh runs the table.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/quality_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "services/game_services.h"
#include "settings/graphics_quality.h"
#include "profile/player_profile.h"
#include "fresh_services.h"

using namespace rl;

namespace {

void RunFrames(benchmark::State& state) {
    for (int i = 0; i < 30; ++i) Engine::Tick(1.0f / 60.0f);  // uploads, first shadows, pools
    Graphics::WaitForGpu();
    uint64_t allocs = 0;
    int64_t frames = 0;
    long long draws = 0, tris = 0;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        Engine::Tick(1.0f / 60.0f);
        Graphics::WaitForGpu();  // count the drawing, not just its submission
        allocs += AllocCounter::Count() - before;
        draws += Graphics::lastFrameStats().drawCalls;
        tris += Graphics::lastFrameStats().triangles;
        ++frames;
    }
    double n = frames ? double(frames) : 1.0;
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = double(draws) / n;
    state.counters["triangles"] = double(tris) / n;
    state.counters["allocs_per_frame"] = double(allocs) / n;
}

void BM_RenderDemo720p(benchmark::State& state) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(1280, 720);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    SceneManager::LoadScene("RenderDemo");
    Engine::Tick(1.0f / 60.0f);
    RunFrames(state);
    Engine::ResetForTests();
}
BENCHMARK(BM_RenderDemo720p)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many copies of one mesh and material, as pooled road items are: they stay a
// handful of instanced draws however many there are.
void BM_ManyCrates720p(benchmark::State& state) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(1280, 720);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition(Vector3(0, 12, -30));
    camGo->transform()->SetRotation(Euler(25, 0, 0));
    camGo->AddComponent<Camera>();
    auto mat = Material::Create(ShaderKind::Lit, "Crate");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* go = Primitives::Create(PrimitiveType::Cube);
        go->transform()->SetPosition(Vector3(float(i % 40) - 20.0f, 0.0f, float(i / 40) * 1.5f));
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
    }
    RunFrames(state);
    Engine::ResetForTests();
}
BENCHMARK(BM_ManyCrates720p)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Settings of a level changed, to show what each costs: a set of these bits.
enum Variant : int {
    AsIs = 0,
    NoMsaa = 1,
    SingleTapShadows = 2,
    NoShadows = 4,
    NoPixelLights = 8,
    NoHighlights = 16,
    Bilinear = 32,
    HalfScale = 64,
    NativeScale = 128,
    SmallShadowMap = 256,
    Msaa4 = 512,
    ScaleThreeQuarters = 1024,
    FarShadows = 2048,
};
const char* const kVariantNames[] = {"no MSAA",   "single-tap shadows", "no shadows", "no per-pixel lights", "no highlights",
                                     "bilinear",  "scale 0.5",          "scale 1.0",  "shadow map 1024",     "MSAA 4",
                                     "scale 0.75", "shadows to 60 m"};

QualityLevel Varied(QualityLevel l, int v) {
    if (v & NoMsaa) l.antiAliasing = 0;
    if (v & Msaa4) l.antiAliasing = 4;
    if (v & SingleTapShadows) l.shadows = ShadowTechnique::SingleTap;
    if (v & NoShadows) l.shadows = ShadowTechnique::None;
    if (v & NoPixelLights) l.pixelLightCount = 0;
    if (v & NoHighlights) l.specular = false;
    if (v & Bilinear) l.textureFilter = TextureFilter::Bilinear;
    if (v & HalfScale) l.renderScale = 0.5f;
    if (v & NativeScale) l.renderScale = 1.0f;
    if (v & SmallShadowMap) l.shadowResolution = 1024;
    if (v & ScaleThreeQuarters) l.renderScale = 0.75f;
    if (v & FarShadows) l.shadowDistance = 60.0f;
    return l;
}

std::string VariantLabel(int v) {
    std::string s;
    for (int bit = 0; bit < 12; ++bit)
        if (v & (1 << bit)) s += std::string(s.empty() ? "" : ", ") + kVariantNames[bit];
    return s.empty() ? "as is" : s;
}

// Args: level index, width, height, variant.
void BM_GameLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const int variant = static_cast<int>(state.range(3));
    Engine::ResetForTests();
    test::FreshInstall();  // an owner to hold the tier from the start
    QualitySettings::Reset();
    // The tier as the game picks it (pooled items choose their shadow style by it), then the variation.
    const GraphicsQuality::Setting tier = level == 0 ? GraphicsQuality::Setting::Low : GraphicsQuality::Setting::High;
    Services().quality().Apply(tier);
    QualitySettings::SetLevelSettings(level, Varied(QualitySettings::levels()[static_cast<size_t>(level)], variant));
    ScopedGraphicsDevice device(w, h);
    if (!device.ok()) {
        state.SkipWithError(("no offscreen renderer: " + device.error()).c_str());
        return;
    }
    test::FreshInstall();
    Services().quality().Apply(tier);  // the new owner's tier; the level is already the one chosen
    Engine::AddModule(&PhysicsWorld::Get());
    Engine::AddModule(TweenModule::Instance());
    Engine::AddModule(&UiModule::Instance());
    SceneManager::LoadScene("Game");
    for (int i = 0; i < 60; ++i) Engine::Tick(1.0f / 60.0f);  // start-up, uploads, first populations
    Graphics::WaitForGpu();
    int64_t frames = 0;
    long long draws = 0, tris = 0;
    const double cpu0 = CpuSeconds();
    for (auto _ : state) {
        Engine::Tick(1.0f / 60.0f);
        Graphics::WaitForGpu();  // the frame is done when the rasteriser is
        draws += Graphics::lastFrameStats().drawCalls;
        tris += Graphics::lastFrameStats().triangles;
        ++frames;
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = (CpuSeconds() - cpu0) * 1000.0 / n;
    state.counters["draw_calls"] = double(draws) / n;
    state.counters["triangles"] = double(tris) / n;
    state.SetLabel(QualitySettings::current().name + ": " + VariantLabel(variant));
    Engine::ResetForTests();
    Engine::RemoveModule(&UiModule::Instance());
    Engine::RemoveModule(TweenModule::Instance());
    test::FreshInstall();
    QualitySettings::Reset();
    Services().quality().Apply(GraphicsQuality::Setting::High);
}
BENCHMARK(BM_GameLevel)
    ->ArgNames({"level", "w", "h", "variant"})
    ->ArgsProduct({{0, 1}, {1280}, {720}, {AsIs}})
    ->ArgsProduct({{0, 1}, {720}, {1280}, {AsIs}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
// What each setting costs, one at a time, at 1280 x 720.
BENCHMARK(BM_GameLevel)
    ->Name("BM_GameLevelVariant")
    ->ArgNames({"level", "w", "h", "variant"})
    ->ArgsProduct({{1}, {1280}, {720}, {SingleTapShadows, NoShadows, SmallShadowMap, FarShadows, NoPixelLights, NoHighlights, Bilinear, HalfScale}})
    ->ArgsProduct({{0}, {1280}, {720}, {NoShadows, NativeScale, HalfScale}})
    ->ArgsProduct({{1}, {1280}, {720}, {SmallShadowMap | NoHighlights, SmallShadowMap | Bilinear, SmallShadowMap | ScaleThreeQuarters}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
