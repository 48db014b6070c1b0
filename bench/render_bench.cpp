// Frames of the render demo at 1280 x 720 on the offscreen GL renderer, with the
// draw calls, triangles and heap allocations of a warm frame.
#include <benchmark/benchmark.h>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"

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

}  // namespace
