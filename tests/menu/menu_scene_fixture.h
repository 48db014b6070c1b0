#pragma once
// What a test of a real menu or run scene starts from: a new profile, wallet, analytics
// queue, car selection and missions, no advertising consent or sound choice saved, and the
// interface and tween modules running as in the game.
#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "platform/storage/player_prefs.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/ui_module.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"

namespace rl::test {

class MenuSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* key : {"UserConsent", "Audio"}) PlayerPrefs::DeleteKey(key);
        Engine::AddModule(&UiModule::Instance());
        Engine::AddModule(TweenModule::Instance());
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        EngineTest::TearDown();
        Engine::RemoveModule(&UiModule::Instance());
    }
};

}  // namespace rl::test
