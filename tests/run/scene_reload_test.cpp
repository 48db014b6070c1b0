// Restarting a run reloads the Game scene. Whatever the old scene made must go with it: an
// hour of restarts (tools/soak) would otherwise pile up objects, physics bodies, routines,
// tweens, sound sources or handlers on the process-wide events, and slow or bloat the game.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "engine_fixture.h"
#include "platform/audio/audio_module.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"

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
    c["sound voices"] = AudioModule::Instance().VoicesInUse();
    c["handlers: scene loaded"] = SceneManager::sceneLoaded().Count();
    c["handlers: run completed"] = PlayerProfile::RunCompleted().Count();
    c["handlers: profile changed"] = PlayerProfile::ProfileChanged().Count();
    c["handlers: coin balance"] = CoinWallet::BalanceChanged().Count();
    c["handlers: nut balance"] = NutWallet::BalanceChanged().Count();
    c["handlers: app pause"] = Engine::applicationPauseChanged().Count();
    return c;
}

class SceneReloadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerProfile::ResetForTests();
        Input::Reset();
        Screen::SetSize(540, 960);
        Random::InitState(3);
        Engine::AddModule(TweenModule::Instance());
        Engine::AddModule(&UiModule::Instance());
        Engine::AddModule(&AudioModule::Instance());
        AudioModule::Instance().UseNullDevice();
        // The sound manager survives scene loads, as in the game.
        AudioManager::Bootstrap();
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        Engine::RemoveModule(&UiModule::Instance());
        Engine::RemoveModule(&AudioModule::Instance());
        Input::Reset();
        Time::SetTimeScale(1.0f);
        PlayerProfile::ResetForTests();
        EngineTest::TearDown();
    }
};

// A census right after each load sees what the new scene made plus whatever the old ones left;
// the new scene is the same every time, so from the second load on the census may not change.
// (The first load also makes what lives for the process, such as the sound manager's sources.)
// Between the loads a run plays for a while: pieces recycle, pools hand out and take back
// hazards and pickups, skid marks are laid, routines and tweens start and end.
TEST_F(SceneReloadTest, ReloadingTheGameSceneLeavesNothingBehind) {
    constexpr int kLoads = 6;
    constexpr int kFrames = 900;  // 15 s of a run
    std::vector<Census> fresh, played;
    for (int load = 0; load < kLoads; ++load) {
        Random::InitState(3);  // the same road each time
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);  // the load, then one physics step so its bodies are counted
        ASSERT_NE(GameManager::Instance(), nullptr);
        fresh.push_back(Take());
        Step(kFrames);
        played.push_back(Take());
    }
    for (int load = 2; load < kLoads; ++load) {
        for (const auto& [what, n] : fresh[1].counts) EXPECT_EQ(fresh[load].counts[what], n) << what << ", load " << load;
        // Later in a run only the hazards on the road vary; the scene's objects do not.
        EXPECT_EQ(played[load]["objects"], played[1]["objects"]) << "load " << load;
        EXPECT_EQ(played[load]["handlers: scene loaded"], played[1]["handlers: scene loaded"]) << "load " << load;
    }
    EXPECT_GT(fresh[1]["physics colliders"], 0);
    EXPECT_EQ(fresh[1]["objects kept across loads"], 1);  // the sound manager
}

}  // namespace
}  // namespace rl::test
