// Coins and nuts in the whole Game scene, headless, with a seeded steering hand: the road
// carries pickups, the car collects some through its trigger contacts, the coin label
// follows, and the next run starts with the coins of the one before.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/coin_pool.h"
#include "world/coin_spawner.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

using CoinGameTest = EngineTest;

TEST_F(CoinGameTest, PickupsOnTheRoadPayIntoTheWalletAcrossRuns) {
    Input::Reset();
    test::FreshInstall();
    Random::InitState(4);
    ScriptedInput script;
    Rng rng(17);
    for (int f = 60; f < 4000;) {
        int hold = rng.Range(10, 40);
        script.Touch(f, f + hold, {rng.value() < 0.5f ? 100.0f : 440.0f, 300.0f});
        f += hold + rng.Range(20, 80);
    }
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(1);
    // No traffic or obstacles: a crash would end the run before the trails are met.
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    ASSERT_NE(gen, nullptr);
    gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
    gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
    Step(2);
    auto* spawner = GameObject::FindFirstObjectByType<CoinSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->coinPool && spawner->coinPool->IsReady());
    EXPECT_GT(spawner->coinPool->ActiveCount(), 20) << "the first pieces carry trails";
    int coins = 0;
    for (int i = 0; i < 1500; ++i) Step(1);
    ASSERT_FALSE(GameObject::FindFirstObjectByType<GameManager>()->IsGameOver());
    coins = Services().coins().RunCoins();
    EXPECT_EQ(Services().nuts().RunNuts(), 0) << "no hazards, no nuts";
    ASSERT_GT(coins, 5) << "a steering car drives through some trails";
    EXPECT_EQ(Services().profile().Data().totalCoins, coins);
    EXPECT_EQ(Services().profile().Data().totalCoinsCollected, coins);
    const RtlLabel* label = GameObject::FindFirstObjectByType<GameManager>()->coinLabel.get();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text().find(std::to_string(coins)), std::string::npos) << label->text();
    const int nuts = Services().nuts().RunNuts();

    // The scene ends (saving), and the next run opens with the balance of this one.
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(3);
    EXPECT_EQ(Services().coins().TotalCoins(), coins);
    EXPECT_EQ(Services().coins().RunCoins(), 0);
    EXPECT_EQ(Services().nuts().TotalNuts(), nuts);
    test::RestartProcess();
    EXPECT_EQ(Services().profile().Data().totalCoins, coins) << "and it was saved";
    Input::Reset();
}

}  // namespace
}  // namespace rl::test
