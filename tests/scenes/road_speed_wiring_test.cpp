// The Game scene's road speed as the selected car drives it: the road, its base speed and the
// traffic's speed cap must all come from the same figure, the tuning times the car's multiplier.
#include <gtest/gtest.h>

#include <memory>

#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"
#include "tuning/game_tuning.h"
#include "world/ai_car.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class RoadSpeedWiringTest : public EngineTest {
protected:
    // A fresh install with the shipped cars (so every body builds), the pickup made slow
    // enough that the traffic's cap bites: at the shipped road speed its traffic would
    // otherwise outrun it.
    static void FreshInstallWithSlowPickup() {
        Engine::ResetForTests();
        test::FreshInstall();
        auto catalog = std::make_shared<CarCatalog>(*Services().carSelection().Catalog());
        for (CarDefinition& c : catalog->cars)
            if (c.id == "pickup") c.speedMultiplier = 0.5f;
        Services().carSelection().Configure(catalog);
    }
};

struct SpeedCase {
    const char* carId;
    float modernSetting;  // the player's speed setting of a modern car; 0: none stored
    float multiplier;     // what the road must be driven at, times the tuning's speed
};

TEST_F(RoadSpeedWiringTest, TheSelectedCarsMultiplierReachesTheRoadAndTheTrafficCap) {
    const float tuned = GameTuning::Load().road.speed;
    const SpeedCase cases[] = {
        {"default", 0.0f, 1.0f},
        {"pickup", 0.0f, 0.5f},      // the cap is 0.9 of the slowed road, below the traffic's own top
        {"sc02_jet", 0.0f, 1.6f},    // a modern car with no setting drives at its top
        {"sc02_jet", 1.25f, 1.25f},  // ... and at the player's setting once there is one
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(std::string(c.carId) + " at " + std::to_string(c.modernSetting));
        FreshInstallWithSlowPickup();
        const CarDefinition* def = Services().carSelection().Catalog()->Find(c.carId);
        ASSERT_NE(def, nullptr);
        Services().profile().UnlockCar(c.carId);  // the default car is owned already
        ASSERT_TRUE(Services().carSelection().IsOwned(def));
        ASSERT_TRUE(Services().profile().SelectCar(c.carId));
        if (c.modernSetting > 0.0f) Services().carSelection().SetSpeedMultiplier(def, c.modernSetting);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);  // the scene loads, then its components start

        auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        const float road = tuned * c.multiplier;
        EXPECT_FLOAT_EQ(gen->globalSpeed, road);
        EXPECT_FLOAT_EQ(gen->baseSpeed, road) << "nitro and the crash slow-down scale from the base";

        // Every traffic car is slower than the road, so each one is met; on the slow car
        // the cap itself is what holds them.
        ASSERT_FALSE(gen->AICars.empty());
        for (const Ref<GameObject>& tpl : gen->AICars) {
            ASSERT_TRUE(tpl.get());
            const AICar* ai = tpl->GetComponent<AICar>();
            ASSERT_NE(ai, nullptr);
            EXPECT_LE(ai->MaxForwardForce, 0.9f * road * 1.0001f) << tpl->name;
            EXPECT_LE(ai->MinForwardForce, ai->MaxForwardForce) << tpl->name;
            if (c.multiplier < 1.0f) {
                EXPECT_FLOAT_EQ(ai->MaxForwardForce, 0.9f * road) << tpl->name;
            }
        }
    }
}

}  // namespace
}  // namespace rl::test
