/*
 * Drives a run through the shared profile service and checks both the run's own record and the
 * lasting totals. BeginRun opens a run with a fresh record, the advance, score, gate and coin
 * calls change it, and CompleteRun folds it into the profile's totals and announces a summary. The
 * expected totals count from zero, so each test needs a profile without earlier runs or coins; the
 * fixture does no setup of its own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class RunRecordsTest : public ::testing::Test {
protected:
};

TEST_F(RunRecordsTest, AdvanceIgnoresSpeedSignAndNonPositiveTime) {
    Services().profile().BeginRun();
    // The sign of the speed is dropped: 0.02 s at -30 still adds 0.02 * 30 = 0.6 of distance. The
    // two calls after it have zero and negative time and must change neither sum.
    Services().profile().AdvanceRun(0.02f, -30.0f);
    Services().profile().AdvanceRun(0.0f, 30.0f);
    Services().profile().AdvanceRun(-0.1f, 30.0f);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().durationSeconds, 0.02f);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, 0.6f);
}

TEST_F(RunRecordsTest, ScoresNearMissesAndGatesSaturate) {
    Services().profile().BeginRun();
    Services().profile().RecordScore(0);
    Services().profile().RecordScore(-5);
    EXPECT_EQ(Services().profile().CurrentRun().score, 0);
    // A near miss with negative points still counts as one, but adds nothing to its score.
    Services().profile().RecordNearMiss(-5);
    EXPECT_EQ(Services().profile().CurrentRun().nearMisses, 1);
    EXPECT_EQ(Services().profile().CurrentRun().nearMissScore, 0);
    // Starts one below the limit, so the first gate reaches kMax and the second must stay there; a
    // plain increment would overflow a signed integer.
    Services().profile().CurrentRun().gatesPassed = kMax - 1;
    Services().profile().RecordGate();
    EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, kMax);
    Services().profile().RecordGate();
    EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, kMax);

    struct Case { int32_t a, b, sum; };
    // kMax - 5 + 10 would be 5 too large and is held at kMax, while -4 + 1 = -3 shows that sums in
    // range pass unchanged.
    for (Case c : {Case{1, 2, 3}, {kMax - 5, 10, kMax}, {kMax, kMax, kMax}, {-4, 1, -3}})
        EXPECT_EQ(PlayerProfile::AddWithoutOverflow(c.a, c.b), c.sum);
    // Plain float addition would give infinity here; the sum has to stay at the largest finite
    // value.
    float big = std::numeric_limits<float>::max();
    EXPECT_EQ(PlayerProfile::AddWithoutOverflow(big, big), big);
}

TEST_F(RunRecordsTest, CoinsCreditBalanceWithOrWithoutARun) {
    Services().profile().CollectCoins(7);  // idle: profile only
    EXPECT_EQ(Services().profile().Data().totalCoins, 7);
    EXPECT_EQ(Services().profile().Data().lifetimeCoins, 7);
    EXPECT_EQ(Services().profile().Data().totalCoinsCollected, 7);
    EXPECT_EQ(Services().profile().CurrentRun().coinsCollected, 0);
    Services().profile().BeginRun();
    // Leaves room for 7 more coins. Collecting 10 fills the balance to kMax, yet the run's own
    // count takes all 10.
    Services().profile().Data().totalCoins = kMax - 7;
    Services().profile().CollectCoins(10);
    EXPECT_EQ(Services().profile().Data().totalCoins, kMax);
    EXPECT_EQ(Services().profile().CurrentRun().coinsCollected, 10);
}

TEST_F(RunRecordsTest, CompletionSetsStrictBestsOnceAndKeepsTheRecord) {
    Services().profile().Data().bestScore = 50;
    int completions = 0;
    RunSummaryData announced;
    Services().profile().RunCompleted().Subscribe([&](const RunSummaryData& r) {
        ++completions;
        announced = r;
    });
    Services().profile().BeginRun();
    Services().profile().RecordScore(999);  // replaced by the final score
    Services().profile().AdvanceRun(10.0f, 20.0f);
    Services().profile().CollectCoins(3);
    // The final 50 only ties the stored best of 50, so it is no new best. The 10 s and 10 * 20 =
    // 200 of distance do beat records that are still zero.
    RunSummaryData tie = Services().profile().CompleteRun(50);
    EXPECT_EQ(tie.score, 50);
    EXPECT_FALSE(tie.newBestScore);
    EXPECT_TRUE(tie.newLongestRun);
    EXPECT_TRUE(tie.newBestDistance);
    EXPECT_FALSE(tie.completedUtc.empty());
    EXPECT_EQ(announced, tie);
    EXPECT_EQ(Services().profile().CurrentRun().coinsCollected, 3) << "readable until the next run begins";
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, 200.0f);

    int saves = Services().profile().saveCount();
    // No run is open any more, so the 70 is dropped: the subscriber is not called again and
    // nothing is saved.
    RunSummaryData again = Services().profile().CompleteRun(70);
    EXPECT_EQ(again, tie) << "a second completion returns the last run";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Services().profile().saveCount(), saves);

    Services().profile().BeginRun();
    RunSummaryData better = Services().profile().CompleteRun(51);
    EXPECT_TRUE(better.newBestScore);
    EXPECT_EQ(Services().profile().Data().bestScore, 51);
    Services().profile().BeginRun();
    // A negative final score becomes 0 but the run still counts, which gives three runs with 50 +
    // 51 + 0 = 101 points.
    EXPECT_EQ(Services().profile().CompleteRun(-10).score, 0);
    EXPECT_EQ(Services().profile().Data().totalRuns, 3);
    EXPECT_EQ(Services().profile().Data().totalScore, 101);
    EXPECT_FLOAT_EQ(Services().profile().Data().totalDistance, 200.0f);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// An hour at 60 frames a second: float sums would end seconds and hundreds of metres short.
TEST_F(RunRecordsTest, AnHourOfFramesKeepsTimeAndDistance) {
    Services().profile().BeginRun();
    const float dt = 1.0f / 60.0f, speed = 26.0f;
    const int frames = 60 * 60 * 60;
    for (int i = 0; i < frames; ++i) Services().profile().AdvanceRun(dt, speed);
    const RunSummaryData& run = Services().profile().CurrentRun();
    // Built from the float dt widened to double, so the rounding in 1/60 itself is not taken for
    // drift. 216000 frames come to about 3600 s and, at 26, about 93600 of distance.
    const double expectedSeconds = static_cast<double>(dt) * frames;
    EXPECT_NEAR(run.durationSeconds, expectedSeconds, 1e-3);
    EXPECT_NEAR(run.distance, expectedSeconds * speed, 0.01);
    EXPECT_NEAR(run.distance, speed * run.durationSeconds, 0.01) << "distance agrees with speed x time";

    // A value written into the record from outside is where the sums go on from.
    Services().profile().CurrentRun().distance = 10.0f;
    // 10 + 1 * 5 = 15. A more exact sum kept beside the record would lose the written 10 if it did
    // not notice the change.
    Services().profile().AdvanceRun(1.0f, 5.0f);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, 15.0f);
    Services().profile().BeginRun();
    Services().profile().AdvanceRun(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, 1.0f) << "a new run starts from zero";
}

}  // namespace
}  // namespace rl
