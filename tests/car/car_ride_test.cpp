#include <gtest/gtest.h>

#include "car/car.h"
#include "car/car_ride_monitor.h"
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/world_generator.h"

namespace rl::test {
namespace {

using CarRideTest = EngineTest;

// Long drives of the whole Game scene, hands off and with a seeded random steering hand:
// the car must ride its spot at the bottom of the tube, never scrape the road with its
// body, and keep its rear wheels on the ground. Before the ride was fixed the car flipped
// and fell out of the tube after about 6,250 frames.
TEST_F(CarRideTest, LongDrivesKeepTheCarOnTheRoad) {
    struct Case { uint32_t seed; bool steer; int frames; };
    for (Case c : {Case{1, false, 15000}, {2, false, 9000}, {1, true, 15000}, {3, true, 9000}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << (c.steer ? ", steering" : ", hands off"));
        Engine::ResetForTests();
        Input::Reset();
        PlayerProfile::ResetForTests();
        Screen::SetSize(540, 960);
        Random::InitState(c.seed);
        ScriptedInput script;
        if (c.steer) {
            // A thumb on either half of the screen for a random while, then a random pause.
            Rng rng(c.seed * 7919u + 1u);
            for (int f = 60; f < c.frames;) {
                int hold = rng.Range(10, 150);
                float x = rng.value() < 0.5f ? 100.0f : 440.0f;
                script.Touch(f, f + hold, {x, 300.0f});
                f += hold + rng.Range(1, 90);
            }
        }
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        // An empty road: this is about the ride, and hitting traffic is a crash, not a ride.
        Step(1, 1.0f / 60.0f);
        auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        Step(c.frames - 1, 1.0f / 60.0f);
        EXPECT_EQ(gen->LiveItemCount(), 0);
        auto* monitor = GameObject::FindFirstObjectByType<CarRideMonitor>();
        ASSERT_NE(monitor, nullptr);
        const CarRideStats& s = monitor->Stats();
        SCOPED_TRACE(CarRideMonitor::ReportLine());
        EXPECT_GT(s.steps, c.frames * 5 / 6 - 5);
        // The car's crash trigger never meets the road on a ride the wheels carry.
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_FALSE(GameManager::Instance()->IsGameOver());
        EXPECT_FALSE(s.lost);
        EXPECT_EQ(s.roadMissing, 0);
        EXPECT_EQ(s.chassisContacts, 0);
        EXPECT_GT(s.minHeight, 0.1f);
        EXPECT_LT(s.maxHeight, 1.5f);
        // Steering spins the bumps under the car as well, so it rolls more then.
        EXPECT_LT(s.maxRoll, c.steer ? 25.0f : 10.0f);
        EXPECT_LT(s.maxPitch, 15.0f);
        EXPECT_LT(s.RearAirborneShare(0), c.steer ? 0.03f : 0.005f);
        EXPECT_LT(s.RearAirborneShare(1), c.steer ? 0.03f : 0.005f);
    }
    Input::Reset();
    PlayerProfile::ResetForTests();
}

}  // namespace
}  // namespace rl::test
