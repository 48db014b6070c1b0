#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_library.h"
#include "audio/audio_manager.h"
#include "audio/gameplay_audio.h"
#include "audio/traffic_car_sound.h"
#include "platform/audio/audio_fixture.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "scenes/road_templates.h"
#include "services/game_services.h"
#include "world/breathing_lane.h"
#include "world/traffic_tuning.h"

namespace rl::test {

namespace {

class GameplayAudioTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Services().audio().Bootstrap();
        manager = &Services().audio();
        auto lib = std::make_unique<AudioLibrary>();
        lib->windLoop = Tone(1.0f, 150.0f, 0.3f);
        lib->fallbackCar.engineLoop = Tone(1.0f, 90.0f, 0.4f);
        lib->cues.push_back(Cue(SoundCue::Coin));
        lib->cues.push_back(Cue(SoundCue::Nut));
        library = lib.get();
        manager->UseLibrary(std::move(lib));
    }
    CueSound Cue(SoundCue cue) {
        CueSound c;
        c.cue = cue;
        c.clips = {Tone(0.1f)};
        c.pitchJitter = 0;
        c.cooldown = 0;
        return c;
    }
    GameplayAudio* MakeLayer() { return GameObject::Create("Gameplay Audio")->AddComponent<GameplayAudio>(); }
    AudioManager* manager = nullptr;
    AudioLibrary* library = nullptr;
};

}  // namespace

TEST(GameplayAudioCurves, TheEngineRevsUpFromTheStartAndSettles) {
    struct Case {
        // The curve climbs from 0.72 to 1.04 in 1.1 s, overshoots, and is back at 1 by 1.4 s. At
        // 0.55 s, half of the climb, it is midway: (0.72 + 1.04) / 2 = 0.88.
        float t, want;
    } cases[] = {{0.0f, 0.72f}, {1.1f, 1.04f}, {1.4f, 1.0f}, {5.0f, 1.0f}, {0.55f, 0.88f}};
    for (const Case& c : cases) EXPECT_NEAR(GameplayAudio::RevUp(c.t), c.want, 1e-3f) << c.t;
    // From 1.1 s the settle runs down to 1 exactly where the curve hands over.
    EXPECT_NEAR(GameplayAudio::RevUp(1.3999f), 1.0f, 2e-3f);
}

TEST_F(GameplayAudioTest, CoinsInQuickSuccessionClimbAMajorScaleAndShareTheStreakWithNuts) {
    MakeLayer();
    Listen(1);
    const int want[] = {0, 2, 4, 5, 7, 9, 11, 12, 12};
    for (int i = 0; i < 9; ++i) {
        GameplayAudio::PlayPickup(Services().audio(), i == 4);  // a nut in the middle keeps the streak
        Listen(18);                          // 0.3 s
    }
    const auto& plays = Services().audio().RecentPlays();
    ASSERT_EQ(plays.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(plays[static_cast<size_t>(i)].pitch, std::exp2(want[i] / 12.0f), 1e-4f) << i;
        EXPECT_EQ(plays[static_cast<size_t>(i)].cue, i == 4 ? SoundCue::Nut : SoundCue::Coin) << i;
    }
    Listen(30);  // 0.5 s later the streak starts again
    GameplayAudio::PlayPickup(Services().audio(), false);
    EXPECT_FLOAT_EQ(Services().audio().RecentPlays().back().pitch, 1.0f);
}

// The game scene as the player gets it: the manager adds the layer for the player car.
class GameSceneAudioTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Services().audio().Bootstrap();
        SceneManager::LoadScene("Game");
        Listen(2);  // the scene loads, then its components start
        if (auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>())
            if (auto* car = GameObject::FindFirstObjectByType<Car>()) RideTheBreathingLane(*gen, *car);
        layer = Services().audio().Gameplay();
        ASSERT_NE(layer, nullptr);
    }
    GameplayAudio* layer = nullptr;
};

TEST_F(GameSceneAudioTest, TheEngineAndWindAreHeardFadeOutAfterACrashAndComeBackOnRevive) {
    ASSERT_TRUE(layer->EngineSource()->isPlaying());
    ASSERT_TRUE(layer->WindSource()->isPlaying());
    Listen(1);
    float first = layer->EngineSource()->pitch;
    EXPECT_NEAR(first / layer->CruisePitch(), GameplayAudio::RevUp(layer->RunTime()), 0.03f);
    auto running = Listen(120);
    EXPECT_GT(Mean(running, 90), 0.01f);
    EXPECT_NEAR(layer->EngineSource()->pitch / layer->CruisePitch(), 1.0f, 0.08f);  // wobble and steering on top

    GameplayAudio::NotifyCrash(Services().audio());
    Listen(30);
    EXPECT_FALSE(layer->EngineSource()->isPlaying());
    EXPECT_FALSE(layer->WindSource()->isPlaying());
    EXPECT_NEAR(Services().audio().MusicDuck(), 0.6f, 0.02f);  // on its way to 0.35

    GameplayAudio::NotifyRevive(Services().audio());
    EXPECT_FLOAT_EQ(layer->RunTime(), 0.0f);
    EXPECT_TRUE(layer->EngineSource()->isPlaying());
    Listen(60);
    EXPECT_GT(layer->EngineSource()->volume, 0.1f);
}

TEST_F(GameSceneAudioTest, PausedGameTimeHoldsTheLoopsAndTheClock) {
    Listen(30);
    Time::SetTimeScale(0.0f);
    Listen(2);
    EXPECT_FALSE(layer->EngineSource()->isPlaying());
    // The clock is sampled once the pause has taken hold, so the ten frames that follow must not
    // move it at all.
    float t = layer->RunTime();
    Listen(10);
    EXPECT_FLOAT_EQ(layer->RunTime(), t);
    Time::SetTimeScale(1.0f);
    Listen(2);
    EXPECT_TRUE(layer->EngineSource()->isPlaying());
    EXPECT_TRUE(layer->WindSource()->isPlaying());
}

TEST_F(GameplayAudioTest, TheNearestTrafficCarsGetTheVoicesAndAFarOneFadesOut) {
    GameplayAudio* layer = MakeLayer();
    auto car = [](const char* name, float z) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, z});
        auto* sound = go->AddComponent<TrafficCarSound>();
        sound->SetAudio(Services().audio());
        return sound;
    };
    TrafficCarSound* a = car("A", 5);
    TrafficCarSound* b = car("B", 10);
    TrafficCarSound* c = car("C", 20);
    car("Far", 40);
    Listen(20);
    ASSERT_EQ(layer->TrafficVoices().size(), 2u);
    auto targets = [&] {
        std::vector<TrafficCarSound*> t;
        for (auto& v : layer->TrafficVoices()) t.push_back(v.target.get());
        return t;
    };
    auto t = targets();
    EXPECT_NE(std::find(t.begin(), t.end(), a), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), b), t.end());
    // B falls back to third: its voice fades out over 0.25 s and goes to C.
    b->transform()->SetPosition({0, 0, 24});
    Listen(10);
    t = targets();
    EXPECT_NE(std::find(t.begin(), t.end(), b), t.end());  // still fading
    Listen(20);
    t = targets();
    EXPECT_EQ(std::find(t.begin(), t.end(), b), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), c), t.end());
}

// The scene names each traffic model to the audio library as it builds the car, so
// every kind of car on the road is heard with its own engine (and would honk with its own
// horn), never the fallback sedan's; the nearest cars' voices play their own model's loop.
TEST_F(AudioTest, EveryTrafficModelSoundsLikeItself) {
    Services().audio().Bootstrap();
    AudioLibrary* lib = Services().audio().Library();
    ASSERT_NE(lib, nullptr);
    GameplayAudio* layer = GameObject::Create("Gameplay Audio")->AddComponent<GameplayAudio>();
    std::map<std::string, const AudioClip*> engineOf;  // kind of car ("Van") -> its engine loop
    std::vector<TrafficCarSound*> cars;
    for (GameObject* tpl : BuildTrafficTemplates(TrafficTuning{})) {
        SCOPED_TRACE(tpl->name);
        auto* sound = GameObject::Instantiate(tpl)->GetComponent<TrafficCarSound>();
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->CarId.empty());
        const CarSoundProfile& profile = lib->GetCar(sound->CarId);
        EXPECT_NE(&profile, &lib->fallbackCar) << sound->CarId;
        EXPECT_NE(profile.engineLoop, nullptr);
        EXPECT_NE(profile.PickHornAngry(Services().audio().Random()), nullptr);
        engineOf[tpl->name.substr(0, tpl->name.find(' '))] = profile.engineLoop.get();  // "Van white" -> "Van"
        cars.push_back(sound);
    }
    ASSERT_EQ(engineOf.size(), 4u);  // hatchbacks, vans, trucks and buses
    std::set<const AudioClip*> engines;
    for (const auto& [kind, engine] : engineOf) engines.insert(engine);
    EXPECT_EQ(engines.size(), engineOf.size()) << "two kinds of car share an engine sound";
    // Each car in turn nearest the player: its voice plays its model's engine.
    for (TrafficCarSound* car : cars) {
        SCOPED_TRACE(car->gameObject()->name);
        for (TrafficCarSound* other : cars) other->transform()->SetPosition({0, 0, other == car ? 4.0f : 200.0f});
        Listen(30);
        bool heard = false;
        for (const auto& v : layer->TrafficVoices())
            heard |= v.target.get() == car && v.source->clip == lib->GetCar(car->CarId).engineLoop;
        EXPECT_TRUE(heard);
    }
}

}  // namespace rl::test
