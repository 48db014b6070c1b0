// Restarting a run reloads the Game scene. Whatever the old scene made must go with it: an
// hour of restarts (tools/soak) would otherwise pile up objects, physics bodies, routines,
// tweens, sound sources or handlers on the process-wide events, and slow or bloat the game.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/ad_settings.h"
#include "audio/audio_manager.h"
#include "engine_fixture.h"
#include "platform/audio/audio_module.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_world.h"
#include "platform/sdk/house_ad_sdk.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "services/game_services.h"
#include "world/breathing_lane.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

// What one loaded Game scene holds, counted the same way at the same moment of each run.
struct Census {
    std::map<std::string, int> counts;
    int& operator[](const std::string& k) { return counts[k]; }
};

Census Take() {
    Census c;
    Engine::ForEachObject([&c](GameObject* go) {
        ++c["objects"];
        c["components"] += static_cast<int>(go->components().size());
        if (go->scene() != SceneManager::GetActiveScene()) ++c["objects kept across loads"];
    });
    c["routines"] = Engine::RunningRoutineCount();
    c["tweens"] = Tweens::ActiveCount();
    // As of the last physics step.
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        c["physics bodies"] = w->stats().bodies;
        c["physics colliders"] = w->stats().colliders;
    }
    c["handlers: scene loaded"] = SceneManager::sceneLoaded().Count();
    c["handlers: run completed"] = Services().profile().RunCompleted().Count();
    c["handlers: profile changed"] = Services().profile().ProfileChanged().Count();
    c["handlers: coin balance"] = Services().coins().BalanceChanged().Count();
    c["handlers: nut balance"] = Services().nuts().BalanceChanged().Count();
    c["handlers: app pause"] = Engine::applicationPauseChanged().Count();
    return c;
}

// Seeds the generator as each new scene is about to be built, so every load builds the same road.
class SameRoadEachLoad final : public EngineModule {
public:
    const char* ModuleName() const override { return "same road"; }
    void SceneUnloaded() override { Random::InitState(3); }
};

class SceneReloadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Screen::SetSize(540, 960);
        Random::InitState(3);
        Engine::AddModule(TweenModule::Instance());
        Engine::AddModule(&UiModule::Instance());
        Engine::AddModule(&AudioModule::Instance());
        AudioModule::Instance().UseNullDevice();
        // The sound and advertisement managers survive scene loads, as in the game; every
        // run asks for an advertisement, and none comes.
        Services().audio().Bootstrap();
        HouseAdOptions ads;
        ads.fillRate = 0.0f;
        SetRewardedVideoSdk(std::make_unique<HouseAdSdk>(ads));
        Services().advertising().CreateOnStartup();
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        Engine::RemoveModule(&UiModule::Instance());
        Engine::RemoveModule(&AudioModule::Instance());
        Engine::RemoveModule(&sameRoad);
        Input::Reset();
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
        SetRewardedVideoSdk(nullptr);
    }
    SameRoadEachLoad sameRoad;
};

// A census right after each load sees what the new scene made plus whatever the old ones left;
// the new scene is the same every time, so from the second load on the census may not change.
// (The first load also makes what lives for the process, such as the sound manager's sources.)
// Each run drives on for a while (pieces recycle, pools hand out and take back hazards and
// pickups, skid marks are laid, routines and tweens start and end), then crashes, and the tap
// on the game-over panel restarts it as a player's would: the run is saved to the profile and
// the scene reloads.
TEST_F(SceneReloadTest, RestartingRunsLeavesNothingBehind) {
    constexpr int kLoads = 6;
    constexpr int kFrames = 900;  // 15 s of a run
    Engine::AddModule(&sameRoad);
    ScriptedInput input;
    std::vector<Census> fresh, played;
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(1);
    for (int load = 0; load < kLoads; ++load) {
        GameManager* gm = GameObject::FindFirstObjectByType<GameManager>();
        ASSERT_NE(gm, nullptr) << "load " << load;
        Step(2);  // its first physics steps, so its bodies are counted
        RideTheBreathingLane(*GameObject::FindFirstObjectByType<WorldGenerator>(), *GameObject::FindFirstObjectByType<Car>());
        fresh.push_back(Take());
        Step(kFrames);
        played.push_back(Take());
        ASSERT_FALSE(gm->IsGameOver()) << "load " << load;
        gm->TryHandleCrash(nullptr);
        Step(300);  // the wreck, then the game-over panel (no advertisement to offer)
        ASSERT_TRUE(gm->gameOverPanelShown) << "load " << load;
        input.Key(KeyCode::Return, Time::frameCount() + 1, Time::frameCount() + 2);
        // The new run controller may sit where the old one was: told apart by its id.
        const uint64_t old = gm->InstanceId();
        auto restarted = [old] { return GameObject::FindFirstObjectByType<GameManager>() && GameObject::FindFirstObjectByType<GameManager>()->InstanceId() != old; };
        for (int i = 0; i < 300 && !restarted(); ++i) Step(1);
        ASSERT_TRUE(restarted()) << "load " << load << ": the tap did not restart the run";
    }
    EXPECT_EQ(Services().profile().Data().totalRuns, kLoads);
    for (int load = 2; load < kLoads; ++load) {
        for (const auto& [what, n] : fresh[1].counts) EXPECT_EQ(fresh[load].counts[what], n) << what << ", load " << load;
        // Later in a run only the hazards on the road vary; the scene's objects do not.
        EXPECT_EQ(played[load]["objects"], played[1]["objects"]) << "load " << load;
    }
    EXPECT_GT(fresh[1]["physics colliders"], 0);
    EXPECT_EQ(fresh[1]["objects kept across loads"], 2);  // the sound and advertisement managers
}

}  // namespace
}  // namespace rl::test
