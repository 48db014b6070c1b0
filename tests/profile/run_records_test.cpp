#include <gtest/gtest.h>

#include <limits>

#include "profile/coin_wallet.h"
#include "profile/player_profile.h"

namespace rl {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class RunRecordsTest : public ::testing::Test {
protected:
};

TEST_F(RunRecordsTest, AdvanceIgnoresSpeedSignAndNonPositiveTime) {
    PlayerProfile::BeginRun();
    PlayerProfile::AdvanceRun(0.02f, -30.0f);
    PlayerProfile::AdvanceRun(0.0f, 30.0f);
    PlayerProfile::AdvanceRun(-0.1f, 30.0f);
    EXPECT_FLOAT_EQ(PlayerProfile::CurrentRun().durationSeconds, 0.02f);
    EXPECT_FLOAT_EQ(PlayerProfile::CurrentRun().distance, 0.6f);
}

TEST_F(RunRecordsTest, ScoresNearMissesAndGatesSaturate) {
    PlayerProfile::BeginRun();
    PlayerProfile::RecordScore(0);
    PlayerProfile::RecordScore(-5);
    EXPECT_EQ(PlayerProfile::CurrentRun().score, 0);
    PlayerProfile::RecordNearMiss(-5);
    EXPECT_EQ(PlayerProfile::CurrentRun().nearMisses, 1);
    EXPECT_EQ(PlayerProfile::CurrentRun().nearMissScore, 0);
    PlayerProfile::CurrentRun().gatesPassed = kMax - 1;
    PlayerProfile::RecordGate();
    EXPECT_EQ(PlayerProfile::CurrentRun().gatesPassed, kMax);
    PlayerProfile::RecordGate();
    EXPECT_EQ(PlayerProfile::CurrentRun().gatesPassed, kMax);

    struct Case { int32_t a, b, sum; };
    for (Case c : {Case{1, 2, 3}, {kMax - 5, 10, kMax}, {kMax, kMax, kMax}, {-4, 1, -3}})
        EXPECT_EQ(PlayerProfile::AddWithoutOverflow(c.a, c.b), c.sum);
    float big = std::numeric_limits<float>::max();
    EXPECT_EQ(PlayerProfile::AddWithoutOverflow(big, big), big);
}

TEST_F(RunRecordsTest, CoinsCreditBalanceWithOrWithoutARun) {
    PlayerProfile::CollectCoins(7);  // idle: profile only
    EXPECT_EQ(PlayerProfile::Data().totalCoins, 7);
    EXPECT_EQ(PlayerProfile::Data().lifetimeCoins, 7);
    EXPECT_EQ(PlayerProfile::Data().totalCoinsCollected, 7);
    EXPECT_EQ(PlayerProfile::CurrentRun().coinsCollected, 0);
    PlayerProfile::BeginRun();
    PlayerProfile::Data().totalCoins = kMax - 7;
    PlayerProfile::CollectCoins(10);
    EXPECT_EQ(PlayerProfile::Data().totalCoins, kMax);
    EXPECT_EQ(PlayerProfile::CurrentRun().coinsCollected, 10);
}

TEST_F(RunRecordsTest, CompletionSetsStrictBestsOnceAndKeepsTheRecord) {
    PlayerProfile::Data().bestScore = 50;
    int completions = 0;
    RunSummaryData announced;
    PlayerProfile::RunCompleted().Subscribe([&](const RunSummaryData& r) {
        ++completions;
        announced = r;
    });
    PlayerProfile::BeginRun();
    PlayerProfile::RecordScore(999);  // replaced by the final score
    PlayerProfile::AdvanceRun(10.0f, 20.0f);
    PlayerProfile::CollectCoins(3);
    RunSummaryData tie = PlayerProfile::CompleteRun(50);
    EXPECT_EQ(tie.score, 50);
    EXPECT_FALSE(tie.newBestScore);
    EXPECT_TRUE(tie.newLongestRun);
    EXPECT_TRUE(tie.newBestDistance);
    EXPECT_FALSE(tie.completedUtc.empty());
    EXPECT_EQ(announced, tie);
    EXPECT_EQ(PlayerProfile::CurrentRun().coinsCollected, 3) << "readable until the next run begins";
    EXPECT_FLOAT_EQ(PlayerProfile::CurrentRun().distance, 200.0f);

    int saves = PlayerProfile::saveCount();
    RunSummaryData again = PlayerProfile::CompleteRun(70);
    EXPECT_EQ(again, tie) << "a second completion returns the last run";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(PlayerProfile::saveCount(), saves);

    PlayerProfile::BeginRun();
    RunSummaryData better = PlayerProfile::CompleteRun(51);
    EXPECT_TRUE(better.newBestScore);
    EXPECT_EQ(PlayerProfile::Data().bestScore, 51);
    PlayerProfile::BeginRun();
    EXPECT_EQ(PlayerProfile::CompleteRun(-10).score, 0);
    EXPECT_EQ(PlayerProfile::Data().totalRuns, 3);
    EXPECT_EQ(PlayerProfile::Data().totalScore, 101);
    EXPECT_FLOAT_EQ(PlayerProfile::Data().totalDistance, 200.0f);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// An hour at 60 frames a second: float sums would end seconds and hundreds of metres short.
TEST_F(RunRecordsTest, AnHourOfFramesKeepsTimeAndDistance) {
    PlayerProfile::BeginRun();
    const float dt = 1.0f / 60.0f, speed = 26.0f;
    const int frames = 60 * 60 * 60;
    for (int i = 0; i < frames; ++i) PlayerProfile::AdvanceRun(dt, speed);
    const RunSummaryData& run = PlayerProfile::CurrentRun();
    const double expectedSeconds = static_cast<double>(dt) * frames;
    EXPECT_NEAR(run.durationSeconds, expectedSeconds, 1e-3);
    EXPECT_NEAR(run.distance, expectedSeconds * speed, 0.01);
    EXPECT_NEAR(run.distance, speed * run.durationSeconds, 0.01) << "distance agrees with speed x time";

    // A value written into the record from outside is where the sums go on from.
    PlayerProfile::CurrentRun().distance = 10.0f;
    PlayerProfile::AdvanceRun(1.0f, 5.0f);
    EXPECT_FLOAT_EQ(PlayerProfile::CurrentRun().distance, 15.0f);
    PlayerProfile::BeginRun();
    PlayerProfile::AdvanceRun(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(PlayerProfile::CurrentRun().distance, 1.0f) << "a new run starts from zero";
}

}  // namespace
}  // namespace rl
