// One frame of the engine loop with 1,000 updating components, and the heap
// allocations such a frame makes once it is warm (expected: none).
#include <benchmark/benchmark.h>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"

using namespace rl;

namespace {

class Spinner final : public Component {
public:
    void Update() override {
        angle += 90.0f * Time::deltaTime();
        transform()->SetLocalRotation(Euler(0.0f, angle, 0.0f));
    }
    void LateUpdate() override { sum += transform()->position().x; }
    float angle = 0.0f;
    float sum = 0.0f;
};

void BM_Frame1000Components(benchmark::State& state) {
    Engine::ResetForTests();
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("spinner");
        go->transform()->SetLocalPosition(Vector3(float(i), 0.0f, 0.0f));
        go->AddComponent<Spinner>();
    }
    for (int i = 0; i < 10; ++i) Engine::Tick(1.0f / 60.0f);  // warm up: starts, first merges
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        Engine::Tick(1.0f / 60.0f);
        allocs += AllocCounter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    Engine::ResetForTests();
}
BENCHMARK(BM_Frame1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
