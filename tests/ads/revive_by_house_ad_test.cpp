// The revive offer of the real Game scene with the house advertisements behind it: watched
// to the end the car drives on, skipped the offer stays with its text, with no fill the
// game-over panel follows.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/ad_settings.h"
#include "ads/rewarded_ad_manager.h"
#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "platform/physics/physics_world.h"
#include "platform/sdk/house_ad_sdk.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "fresh_services.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

class ReviveByHouseAdTest : public EngineTest {
protected:
    // The engine goes down first. The modules, the SDK and the paused flag that StartGame or an
    // advertisement may have left set are then undone, so the next test starts without them.
    void TearDown() override {
        EngineTest::TearDown();
        Engine::RemoveModule(&UiModule::Instance());
        Engine::RemoveModule(TweenModule::Instance());
        SetRewardedVideoSdk(nullptr);
        Engine::SetApplicationPaused(false);
    }
    GameManager* StartGame(HouseAdOptions o) {
        test::FreshInstall();
        Engine::AddModule(&PhysicsWorld::Get());
        Engine::AddModule(TweenModule::Instance());
        Engine::AddModule(&UiModule::Instance());
        auto sdk = std::make_unique<HouseAdSdk>(o);
        // The raw pointer is taken before the move hands over ownership, and it is good only until
        // the next StartGame installs another SDK.
        house = sdk.get();
        SetRewardedVideoSdk(std::move(sdk));
        Services().advertising().CreateOnStartup();
        SceneManager::LoadScene("Game");
        Wait(1.0f);
        return GameObject::FindFirstObjectByType<GameManager>();
    }
    // Adding half a frame rounds to the nearest whole frame instead of cutting off: 2 seconds are
    // 120 frames, 0.3 seconds are 18.
    void Wait(float seconds) { Step(int(seconds * 60.0f + 0.5f), 1.0f / 60.0f); }
    static bool Active(const Ref<Image>& img) { return img && img->gameObject()->activeInHierarchy(); }

    HouseAdSdk* house = nullptr;
};

TEST_F(ReviveByHouseAdTest, WatchedSkippedAndNoFill) {
    using A = HouseAdOptions::Auto;
    struct Case {
        const char* name;
        A action;
        float fill;
        bool offered, running;
    };
    // The fill rate is 1 or 0, so chance plays no part in whether an advertisement loads.
    const Case cases[] = {
        {"watched to the end", A::Watch, 1, true, true},
        {"skipped", A::Skip, 1, true, false},
        {"no fill", A::None, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAdOptions o;
        // Loading ends within the one second StartGame waits, so the fill is decided before the
        // crash.
        o.loadSeconds = 0.3f;
        o.fillRate = c.fill;
        o.adSeconds = 2.0f;
        o.skipAfter = 0.5f;
        o.autoAction = c.action;
        GameManager* gm = StartGame(o);
        ASSERT_NE(gm, nullptr);
        // False is expected in all three cases, so the return value does not tell whether an offer
        // will follow.
        EXPECT_FALSE(gm->TryHandleCrash(nullptr));
        Wait(2.0f);
        EXPECT_EQ(Active(gm->ReviveMainPanel), c.offered);
        if (c.offered) {
            gm->WatchAdToRevive(nullptr);
            // After 0.3 seconds neither the skip at 0.5 nor the end at 2.0 is due. The 3 seconds
            // that follow go past both.
            Wait(0.3f);
            EXPECT_TRUE(house->Showing());
            Wait(3.0f);
            EXPECT_FALSE(house->Showing());
            EXPECT_FALSE(Engine::applicationPaused());
        }
        EXPECT_EQ(!gm->IsGameOver(), c.running);
        EXPECT_EQ(gm->adReviveUsed, c.running);
        if (!c.running) {
            EXPECT_TRUE(gm->gameOverPanelShown);
        }
        // Each case loads the scene again and must not find objects of the one before.
        Engine::ResetForTests();
    }
}

}  // namespace
}  // namespace rl::test
