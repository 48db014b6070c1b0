// The cost of mixing one 60 fps frame with every voice busy (8 one-shots, the music
// crossfading, engine, wind and two 3-D traffic engines), and the heap allocations of
// such a frame once it is warm (expected: none; clips are decoded at load). And the
// game's own music tracks streamed through the playlist: the frame's refill and mix, the
// worst frame, and the heap allocations of a frame over several track changes (none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/audio_manager.h"
#include "fresh_services.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "services/game_services.h"

using namespace rl;

namespace {

constexpr int kRate = 48000;

std::shared_ptr<const AudioClip> Tone(float seconds, float hz, int channels = 1) {
    size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> s(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(8000.0f * std::sin(6.2831853f * hz * float(i / channels) / kRate));
    return std::make_shared<AudioClip>("tone", std::move(s), channels, kRate);
}

// The audio module on OpenAL's loopback device, which mixes only when asked (the benchmark
// mixes each frame itself), with the game's sound manager; none, and the benchmark skipped,
// without OpenAL.
AudioManager* StartLoopback(benchmark::State& state, AudioModule& audio) {
    Engine::ResetForTests();
    test::FreshInstall();
    Engine::AddModule(&audio);
    std::string error;
    if (!audio.OpenLoopback(kRate, error)) {
        state.SkipWithError(error.c_str());
        Engine::RemoveModule(&audio);
        return nullptr;
    }
    Services().audio().Bootstrap();
    return &Services().audio();
}

void StopLoopback(AudioModule& audio) {
    Engine::ResetForTests();
    audio.UseNullDevice();
    Engine::RemoveModule(&audio);
}

void BM_MixFrameAllVoicesBusy(benchmark::State& state) {
    AudioModule& audio = AudioModule::Instance();
    AudioManager* manager = StartLoopback(state, audio);
    if (!manager) return;
    auto lib = std::make_unique<AudioLibrary>();
    lib->gameplayScenes = {"Audio Bench"};
    lib->gameplayMusic.tracks = {Tone(3.0f, 220.0f, 2), Tone(3.0f, 330.0f, 2)};
    lib->gameplayMusic.crossfade = 2.5f;  // the two music voices overlap most of the time
    manager->UseLibrary(std::move(lib));
    SceneManager::Register("Audio Bench", [] {
        GameObject::Create("Ears")->AddComponent<AudioListener>();
        for (int i = 0; i < 4; ++i) {  // engine, wind and two traffic engines
            GameObject* go = GameObject::Create("Loop");
            go->transform()->SetPosition(Vector3(float(i * 3 - 4), 0.0f, 10.0f));
            auto* s = go->AddComponent<AudioSource>();
            s->clip = Tone(2.0f, 80.0f + 40.0f * i);
            s->loop = true;
            s->spatialBlend = i >= 2 ? 1.0f : 0.0f;
            s->rolloffMode = AudioRolloffMode::Linear;
            s->maxDistance = 26.0f;
            s->playOnAwake = true;
        }
    });
    SceneManager::LoadScene("Audio Bench");
    auto shot = Tone(10.0f, 880.0f);
    std::vector<float> mix(static_cast<size_t>(kRate / 60) * 2);
    auto frame = [&] {
        // Keep all eight one-shot voices busy: a new one every frame steals the oldest.
        Services().audio().PlayClip(shot, 0.3f, 1.0f, true);
        Engine::Tick(1.0f / 60.0f);
        audio.RenderMix(mix.data(), kRate / 60);
    };
    for (int i = 0; i < 30; ++i) frame();
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        frame();
        allocs += AllocCounter::Count() - before;
        ++frames;
    }
    state.counters["voices"] = audio.VoicesInUse();
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    StopLoopback(audio);
}
BENCHMARK(BM_MixFrameAllVoicesBusy)->Unit(benchmark::kMicrosecond);

void BM_StreamedMusicFrame(benchmark::State& state) {
    AudioModule& audio = AudioModule::Instance();
    AudioManager* manager = StartLoopback(state, audio);
    if (!manager) return;
    auto lib = std::make_unique<AudioLibrary>();
    lib->gameplayScenes = {"Music Bench"};
    lib->gameplayMusic.tracks = {AudioClip::Load("Audio/Clips/music_run_1"), AudioClip::Load("Audio/Clips/music_run_2")};
    if (!lib->gameplayMusic.HasTracks() || !lib->gameplayMusic.tracks[0]->Streamed()) {
        state.SkipWithError("the music tracks did not load as streamed clips");
        StopLoopback(audio);
        return;
    }
    lib->gameplayMusic.crossfade = 2.0f;
    manager->UseLibrary(std::move(lib));
    SceneManager::Register("Music Bench", [] { GameObject::Create("Ears")->AddComponent<AudioListener>(); });
    SceneManager::LoadScene("Music Bench");
    std::vector<float> mix(static_cast<size_t>(kRate / 60) * 2);
    auto frame = [&] {
        Engine::Tick(1.0f / 60.0f);
        audio.RenderMix(mix.data(), kRate / 60);
    };
    // The library's effects decode on the worker meanwhile and reach the device in these frames.
    AudioClip::FinishBackgroundDecoding();
    for (int i = 0; i < 30; ++i) frame();
    uint64_t allocs = 0;
    int64_t frames = 0;
    double worst = 0;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        auto t0 = std::chrono::steady_clock::now();
        frame();
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        allocs += AllocCounter::Count() - before;
        ++frames;
    }
    state.counters["worst_frame_us"] = worst;
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    StopLoopback(audio);
}
// 5000 frames: 83 s of music, several track changes and crossfades.
BENCHMARK(BM_StreamedMusicFrame)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
