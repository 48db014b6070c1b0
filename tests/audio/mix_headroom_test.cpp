// The shipped sounds in the mix, measured through OpenAL Soft's loopback device: the loudest
// moments of a run and of the menu stay under full scale, and a whole three-minute run played
// by the autopilot stays a decibel under it, centred on zero, with every sound of a run in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/audio_library.h"
#include "audio/audio_manager.h"
#include "audio/gameplay_audio.h"
#include "audio/menu_car_honk.h"
#include "audio/traffic_car_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/mix_capture.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/storage/player_prefs.h"
#include "run/game_manager.h"
#include "run/game_process.h"
#include "services/game_services.h"
#include "world/world_generator.h"

namespace rl::test {

namespace {

float Db(float v) { return 20.0f * std::log10(std::max(v, 1e-9f)); }

// A stand-in for a traffic car beside the player: the sound marker naming its model, as the
// scene's traffic cars are built.
TrafficCarSound* StandIn(const std::string& carId) {
    GameObject* car = GameObject::Create("Traffic " + carId);
    car->transform()->SetPosition({0.0f, 0.0f, 5000.0f});  // out of hearing until it is placed
    auto* sound = car->AddComponent<TrafficCarSound>();
    sound->CarId = carId;
    sound->SetAudio(Services().audio());
    return sound;
}

}  // namespace

// The loudest a run and the menu get, made on purpose with the shipped library at the
// loudest settings (music and effects at full volume, near misses at full closeness):
// - in the run scene, with the engine under nitro, the wind, both traffic voices right beside
//   the listener and the nitro loop as the ability controller plays it, a busy moment every
//   0.6 s: a near miss with its points and its driver's reaction beside the listener (every
//   profile's angry horn, then voice lines), a quick coin streak ending on a nut, and one of
//   the other run cues; at the end a near miss, its horn and the crash together, and then
//   every interface cue over the ducked music;
// - in the menu, over its music, every car's tap horn at the showroom's volume, one after
//   the other with the interface cues.
// The mix never passes full scale. It is kept as test-output/loudest_mix.wav for listening.
TEST_F(AudioTest, EverySoundAtItsLoudestStaysUnderFullScale) {
    PlayerPrefs::DeleteKey(AudioManager::MusicVolumeKey);
    PlayerPrefs::DeleteKey(AudioManager::EffectsVolumeKey);
    AudioClip::ClearCache();
    LogCapture log;
    Services().audio().Bootstrap();
    AudioManager* manager = &Services().audio();
    AudioLibrary* lib = manager->Library();
    ASSERT_NE(lib, nullptr);
    ASSERT_FLOAT_EQ(manager->MusicVolume(), 1.0f);
    ASSERT_FLOAT_EQ(manager->EffectsVolume(), 1.0f);

    // Every cue and every profile is there and sounds.
    std::vector<SoundCue> interfaceCues, runCues;
    for (int v = 1; v < kSoundCueSlots; ++v)
        if (IsKnownSoundCue(v)) {
            const auto cue = static_cast<SoundCue>(v);
            ASSERT_NE(lib->GetCue(cue), nullptr) << SoundCueName(cue);
            if (v < static_cast<int>(SoundCue::Coin)) interfaceCues.push_back(cue);
            else if (cue != SoundCue::Coin && cue != SoundCue::Nut && cue != SoundCue::Points &&
                     cue != SoundCue::NearMiss && cue != SoundCue::Crash)
                runCues.push_back(cue);  // the ones a busy moment adds to its near miss and coins
        }
    std::vector<std::string> carIds{"unlisted"};
    for (const CarSoundProfile& p : lib->cars) carIds.insert(carIds.end(), p.carIds.begin(), p.carIds.end());
    for (const std::string& id : carIds) {
        const CarSoundProfile& p = lib->GetCar(id);
        EXPECT_NE(p.engineLoop, nullptr) << id;
        EXPECT_NE(p.PickHornTap(Services().audio().Random()), nullptr) << id;
        EXPECT_NE(p.PickHornAngry(Services().audio().Random()), nullptr) << id;
    }
    EXPECT_TRUE(lib->GetPlaylistForScene("Game")->HasTracks());
    EXPECT_TRUE(lib->GetPlaylistForScene("MainMenu")->HasTracks());
    EXPECT_EQ(lib->GetPlaylistForScene("Elsewhere"), nullptr);

    // Every near miss gets its driver's reaction.
    lib->reactionChance = 1.0f;
    lib->reactionCooldown = 0.0f;
    SceneManager::LoadScene("Game");
    Listen(2);  // the scene loads, then its components start
    // The moments below are staged on an empty road: the car itself meets nothing.
    if (auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>()) {
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        for (const Ref<GameObject>& piece : gen->pieces)
            if (GameObject* p = piece.get()) gen->ReleaseItemsForPiece(p->transform());
    }
    Listen(58);  // the engine revs up, the music fades in
    GameplayAudio* layer = Services().audio().Gameplay();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->EngineSource()->isPlaying());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);

    TrafficCarSound* beside[2] = {StandIn("traffic_bus"), StandIn("traffic_truck")};
    auto* nitro = GameObject::Create("Nitro Loop")->AddComponent<AudioSource>();
    nitro->clip = lib->nitroLoop;
    nitro->loop = true;
    nitro->volume = lib->nitroLoopVolume;
    nitro->pitch = 1.1f;
    nitro->Play();
    // The reactions: each profile's angry horn, then as many voice lines.
    std::vector<std::pair<TrafficCarSound*, bool>> reactions;
    for (const std::string& id : carIds) reactions.push_back({StandIn(id), false});
    for (const std::string& id : carIds) reactions.push_back({StandIn(id), true});
    const AudioManager::GameplayCounts before = Services().audio().GameplayPlayed();

    const char* outDir = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
    MixCapture capture;
    std::string error;
    if (outDir) {
        EXPECT_TRUE(capture.Open(std::string(outDir) + "/loudest_mix.wav", kRate, error)) << error;
    }
    float peak = 0.0f;
    auto frame = [&] {
        Engine::Tick(1.0f / 60.0f);
        Mix(kRate / 60);
        for (float v : buffer) peak = std::max(peak, std::fabs(v));
        capture.Add(buffer.data(), kRate / 60);
    };

    const int moment = 36;  // frames: 0.6 s
    const int runFrames = moment * static_cast<int>(reactions.size());
    for (int f = 0; f < runFrames; ++f) {
        Services().audio().NitroAmount = 1.0f;
        const Transform* ears = cam->transform();
        const Vector3 side = ears->right();
        beside[0]->transform()->SetPosition(ears->position() + side * 1.2f);
        beside[1]->transform()->SetPosition(ears->position() - side * 1.2f);
        const int m = f / moment, at = f % moment;
        if (at == 0) {
            auto [car, voice] = reactions[static_cast<size_t>(m)];
            car->transform()->SetPosition(ears->position() + side * 1.0f);
            lib->voiceLineChance = voice ? 1.0f : 0.0f;
            GameplayAudio::NotifyNearMiss(Services().audio(), car->gameObject(), 1.0f);
            Services().audio().Play(SoundCue::Points, 1.0f, 1.0f);
        }
        if (at < 20 && at % 4 == 0) GameplayAudio::PlayPickup(Services().audio(), at == 16);
        if (at == 6) Services().audio().Play(runCues[static_cast<size_t>(m) % runCues.size()], 1.0f, 1.0f);
        frame();
    }
    const GameManager* run = GameObject::FindFirstObjectByType<GameManager>();
    ASSERT_FALSE(run && run->IsGameOver()) << "the car crashed on its own: the moments are not the loudest";
    {
        const Transform* ears = cam->transform();
        TrafficCarSound* last = StandIn("traffic_bus");
        last->transform()->SetPosition(ears->position() + ears->right() * 1.0f);
        lib->voiceLineChance = 0.0f;
        GameplayAudio::NotifyNearMiss(Services().audio(), last->gameObject(), 1.0f);
        GameplayAudio::NotifyCrash(Services().audio());
    }
    for (int f = 0; f < 60 + 12 * static_cast<int>(interfaceCues.size()); ++f) {
        if (f >= 60 && f % 12 == 0) Services().audio().Play(interfaceCues[static_cast<size_t>(f / 12 - 5)], 1.0f, 1.0f);
        frame();
    }

    SceneManager::LoadScene("MainMenu");
    frame();
    for (int f = 0; f < 150; ++f) frame();  // the crossfade to the menu's music
    // A honk as often as the showroom's cooldown lets one, an interface cue between two.
    const size_t honks = carIds.size();
    const float honkVolume = MenuCarHonk().volume;
    for (size_t k = 0; k < std::max(honks, interfaceCues.size()); ++k) {
        if (k < honks) Services().audio().PlayClip(lib->GetCar(carIds[k]).PickHornTap(Services().audio().Random()), honkVolume, 1.02f, true);
        for (int f = 0; f < 12; ++f) frame();
        if (k < interfaceCues.size()) Services().audio().Play(interfaceCues[k], 1.0f, 1.0f);
        for (int f = 0; f < 12; ++f) frame();
    }
    capture.Close(error);

    for (int v = 1; v < kSoundCueSlots; ++v) {
        if (IsKnownSoundCue(v)) {
            EXPECT_GE(manager->CueStarts(static_cast<SoundCue>(v)), 1) << SoundCueName(static_cast<SoundCue>(v));
        }
    }
    const AudioManager::GameplayCounts& after = Services().audio().GameplayPlayed();
    // (The run's own near misses may add reactions of their own.)
    EXPECT_GE(after.hornReactions - before.hornReactions, static_cast<int>(carIds.size()) + 1);
    EXPECT_GE(after.voiceReactions - before.voiceReactions, static_cast<int>(carIds.size()));
    EXPECT_GE(after.trafficEngines - before.trafficEngines, 2);
    EXPECT_GE(manager->ClipStarts(), static_cast<int>(honks));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    RecordProperty("peak_dbfs", std::to_string(Db(peak)));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f) << Db(peak) << " dBFS";
    AudioClip::ClearCache();
}

// A three-minute run as a player gets it: the autopilot drives the real game (a car with the
// shield, seed 3, a fixed frame time) and the game's sound goes through the loopback device
// into a file (ROADLOOM_AUDIO_CAPTURE). The mix stays a decibel under full scale, is centred
// on zero, never falls silent (the music and the engine run all through), and holds every
// sound of such a run: pickups, gates, points, near misses, drivers' horns and voices, the
// traffic's engines, the shield, the crash and the game-over panel.
TEST(RunMix, ThreeMinutesOfARunStayADecibelUnderFullScaleWithEverySoundInIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("roadloom-run-mix-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "run.wav";
    const Result r = RunGameWith("ROADLOOM_ADS_FILL=0 ROADLOOM_TUTORIAL=0 ROADLOOM_AUDIO_CAPTURE=" + Quoted(wav.string()),
                                 "--headless --scene Game --fixed-dt 0.0166667 --seed 3 --frames 10800 "
                                 "--autopilot beginner --car sc01_coupe --stats --data-dir " +
                                     Quoted((dir / "data").string()));
    ASSERT_EQ(r.status, 0) << r.out;

    // The file: a float stereo WAV of three minutes at 48 kHz.
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 58u);
    ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
    uint16_t format = 0, channels = 0;
    uint32_t rate = 0, dataBytes = 0;
    std::memcpy(&format, bytes.data() + 20, 2);
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&rate, bytes.data() + 24, 4);
    std::memcpy(&dataBytes, bytes.data() + 54, 4);
    ASSERT_EQ(std::string(bytes.data() + 50, 4), "data");
    ASSERT_EQ(format, 3);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(dataBytes, bytes.size() - 58);
    const size_t frames = dataBytes / 8;
    EXPECT_NEAR(static_cast<double>(frames) / rate, 180.0, 0.1);
    std::vector<float> mix(frames * 2);
    std::memcpy(mix.data(), bytes.data() + 58, frames * 8);

    float peak = 0.0f;
    double sum[2] = {0, 0};
    double quietest = 1.0;  // the lowest loudness of a second of the run
    for (size_t second = 0; second + 1 <= frames / rate; ++second) {
        double energy = 0;
        for (size_t i = second * rate; i < (second + 1) * rate; ++i)
            for (int c = 0; c < 2; ++c) {
                const float v = mix[2 * i + c];
                peak = std::max(peak, std::fabs(v));
                sum[c] += v;
                energy += double(v) * v;
            }
        quietest = std::min(quietest, std::sqrt(energy / (2.0 * rate)));
    }
    RecordProperty("peak_dbfs", std::to_string(Db(peak)));
    EXPECT_LE(Db(peak), -1.0f);
    EXPECT_GT(Db(peak), -12.0f);  // and it is a real mix, not near silence
    for (int c = 0; c < 2; ++c) EXPECT_LE(std::fabs(sum[c] / frames), 0.005) << "channel " << c;
    EXPECT_GT(Db(static_cast<float>(quietest)), -40.0f);
    EXPECT_NE(r.out.find("audio capture: " + wav.string() + ", 180.0 s at 48000 Hz"), std::string::npos) << r.out;

    // What sounded, from the report.
    const size_t at = r.out.find("audio cues:");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    auto count = [&](const std::string& what) {
        const size_t p = line.find(" " + what + " ");
        return p == std::string::npos ? 0 : std::atoi(line.c_str() + p + what.size() + 2);
    };
    for (const char* cue : {"Coin", "Nut", "Gate", "Points", "NearMiss", "Crash", "GameOverPanel", "ShieldUp", "ShieldDown"})
        EXPECT_GE(count(cue), 1) << cue << " in: " << line;
    const size_t reactions = line.find("driver reactions ");
    ASSERT_NE(reactions, std::string::npos) << line;
    int horns = 0, voices = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + reactions, "driver reactions %*d (%d horns, %d voice lines)", &horns, &voices), 2);
    EXPECT_GE(horns, 1) << line;
    EXPECT_GE(voices, 1) << line;
    EXPECT_GE(count("traffic engines"), 1) << line;
    fs::remove_all(dir);
}

}  // namespace rl::test
