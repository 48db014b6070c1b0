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
#include "run/game_process.h"
#include "world/world_generator.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include "fresh_services.h"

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
        test::FreshInstall();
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
        ASSERT_NE(GameObject::FindFirstObjectByType<GameManager>(), nullptr);
        EXPECT_FALSE(GameObject::FindFirstObjectByType<GameManager>()->IsGameOver());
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
}


// The same standard for the runs the autopilot drives at every level, through traffic,
// obstacles and gates, up to each run's crash: a brushed gate post or a car alongside never
// tips the car over or puts it through the road.
TEST(CarRideUnderAutopilot, EveryLevelKeepsTheCarOnTheRoadUpToTheCrash) {
    namespace fs = std::filesystem;
    for (const char* level : {"beginner", "intermediate", "advanced", "expert"}) {
        for (int seed : {3, 7}) {
            SCOPED_TRACE(testing::Message() << level << ", seed " << seed);
            const fs::path data = fs::temp_directory_path() / ("roadloom-ride-" + std::to_string(getpid()));
            fs::remove_all(data);
            const Result r = RunGameWith("ROADLOOM_ADS_FILL=0 ROADLOOM_TUTORIAL=0",
                                         std::string("--headless --scene Game --fixed-dt 0.0166667 --frames 36000 --runs 1 --stats") +
                                             " --seed " + std::to_string(seed) + " --autopilot " + level + " --data-dir " +
                                             Quoted(data.string()));
            fs::remove_all(data);
            ASSERT_EQ(r.status, 0) << r.out;
            const size_t at = r.out.find("\ncar: height over the road ");
            ASSERT_NE(at, std::string::npos) << r.out;
            const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
            SCOPED_TRACE(line);
            float low = 0, high = 0, roll = 0, pitch = 0, rearRight = 0, rearLeft = 0;
            long steps = 0, contacts = 0;
            ASSERT_EQ(std::sscanf(line.c_str(),
                                  "car: height over the road %f .. %f m, roll up to %f deg, pitch up to %f deg, rear wheels "
                                  "off the ground %f %% / %f %% of %ld steps (both %*f %%), chassis on the road %ld times",
                                  &low, &high, &roll, &pitch, &rearRight, &rearLeft, &steps, &contacts),
                      8);
            EXPECT_GT(steps, 200);
            EXPECT_EQ(line.find("LOST"), std::string::npos);
            EXPECT_EQ(contacts, 0);
            EXPECT_GT(low, 0.1f);
            EXPECT_LT(high, 1.5f);
            EXPECT_LT(roll, 25.0f);
            EXPECT_LT(pitch, 15.0f);
            EXPECT_LT(rearRight, 3.0f);
            EXPECT_LT(rearLeft, 3.0f);
        }
    }
}

}  // namespace
}  // namespace rl::test
