/*
 * Checks which lines the analytics events turn game calls into, in which order, and which calls
 * send nothing. A recording SDK appends each event as text to a list, which the tests compare as a
 * whole. The SDK starts uninitialized, so a test chooses through Initialize whether events arrive
 * before or after it is ready. Counters such as nitro uses and air time gather during a run, go
 * out when the run ends and start again at the next RaceStarted.
 */
#include <gtest/gtest.h>

#include "analytics/analytics_events.h"
#include "analytics/recording_analytics.h"
#include "engine_fixture.h"
#include "services/game_services.h"
#include "settings/graphics_quality.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class AnalyticsEventsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto sdk = std::make_unique<RecordingAnalytics>(&sent);
        // Left uninitialized so that tests can send events before the SDK is ready.
        sdk->initialized = false;
        analytics = sdk.get();
        SetAnalyticsSdk(std::move(sdk));
    }
    void TearDown() override {
        // The SDK writes into the list owned by this fixture, so it is removed while the list
        // still exists.
        SetAnalyticsSdk(nullptr);
        EngineTest::TearDown();
    }
    // The SDK has to be ready before AfterInitialize, which sends the lines that were held back.
    void Initialize() {
        analytics->Initialize();
        Services().analytics().AfterInitialize();
    }
    std::vector<std::string> sent;
    RecordingAnalytics* analytics = nullptr;
};

TEST(AnalyticsEventsValues, ZonesAndAirTimeTenths) {
    // The zones are 200 wide and start at 1: a distance of 950 lies in the fifth, from 800 to
    // 1000. Negative distances fall into zone 1, and everything from 1400 on stays in zone 8.
    const std::pair<float, int> zones[] = {{-3.0f, 1}, {0.0f, 1}, {199.99f, 1}, {200.0f, 2}, {950.0f, 5},
                                           {1399.9f, 7}, {1400.0f, 8}, {5000.0f, 8}};
    for (auto [distance, zone] : zones) EXPECT_EQ(AnalyticsEvents::Zone(distance), zone) << distance;
    // A value halfway between two tenths goes to the even one: 2.25 becomes 2.2 and not 2.3, while
    // 2.35 becomes 2.4.
    const std::pair<float, double> tenths[] = {{2.25f, 2.2}, {2.35f, 2.4}, {0.0f, 0.0}, {1.04f, 1.0}, {7.15f, 7.2}};
    for (auto [seconds, sentValue] : tenths) EXPECT_DOUBLE_EQ(AnalyticsEvents::Tenths(seconds), sentValue) << seconds;
}

TEST_F(AnalyticsEventsTest, HeldBackTagsAreReleasedInOrderOnceAndOtherEarlyEventsAreDropped) {
    // Integrity tags are mixed with other events here to show that only the tags are kept until
    // the SDK is ready.
    Services().analytics().IntegrityIssue("HashMismatch");
    Services().analytics().RaceStarted("default");
    Services().analytics().IntegrityIssue("BackupRestored");
    Services().analytics().CarSelected("default");
    EXPECT_TRUE(sent.empty());
    Initialize();
    // The expected line follows the quality level in force, so the test does not depend on the
    // machine it runs on.
    const std::string dimension = std::string("dimension01 ") + (Services().quality().IsHigh() ? "High" : "Low");
    EXPECT_EQ(sent, (std::vector<std::string>{dimension, "design Integrity:HashMismatch", "design Integrity:BackupRestored"}));
    Services().analytics().AfterInitialize();
    Services().analytics().IntegrityIssue("Late");
    // Three lines were there before. The late tag is one of the two new ones, so the second
    // AfterInitialize added a single line and did not send the two held tags again.
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent.back(), "design Integrity:Late");
    EXPECT_TRUE(Services().analytics().pendingIntegrityIssues().empty());
}

// Two runs and a purchase, as the run controller, the abilities and the garage send them.
TEST_F(AnalyticsEventsTest, ScriptedRunsSendTheCatalogue) {
    Initialize();
    // Removes the dimension line that initializing has sent, so the comparison below starts with
    // the race.
    sent.clear();

    Services().analytics().RaceStarted("default");
    for (int i = 0; i < 3; ++i) Services().analytics().NitroUsed();
    Services().analytics().FlyTakeOff();
    Services().analytics().FlyTakeOff();
    Services().analytics().FlyDenied();
    Services().analytics().FlyAirTime(1.0f);
    Services().analytics().FlyAirTime(1.25f);
    // A negative time must be ignored. The sum stays 1 + 1.25 = 2.25, which is sent as 2.2.
    Services().analytics().FlyAirTime(-4.0f);
    Services().analytics().RaceCrashed(CrashKind::Traffic);
    EXPECT_EQ(Services().analytics().crashCause(), "Traffic");
    Services().analytics().RaceRevivedByAd();
    Services().analytics().ShieldSaved();
    // The later crash replaces the first as the cause, so only Obstacle is reported at the end
    // although Traffic came before the revive.
    Services().analytics().RaceCrashed(CrashKind::Obstacle);
    RunSummaryData run;
    run.score = 120;
    run.distance = 950.0f;
    run.durationSeconds = 61.5f;
    run.nearMisses = 4;
    run.gatesPassed = 7;
    run.coinsCollected = 12;
    run.newBestDistance = true;
    Services().analytics().RaceEnded(run, "default", true, true, 3);
    // Nitro and fly events send nothing when they happen. They appear once, as totals per race,
    // after the run's own figures.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "progression Start Race",
                        "design Race:Car:default",
                        "design Race:Revive:Ad",
                        "design Ability:Shield:Saved",
                        "progression Fail Race score=120",
                        "design Race:Distance=950",
                        "design Race:Duration=61.5",
                        "design Race:CarDistance:default=950",
                        "design Race:Zone:05",
                        "design Race:CrashBy:Obstacle",
                        "design Race:NearMisses=4",
                        "design Race:Gates=7",
                        "design Race:NewBestDistance=950",
                        "design Ability:Nitro:UsesPerRace=3",
                        "design Ability:Fly:TakeOffsPerRace=2",
                        "design Ability:Fly:AirTimePerRace=2.2",
                        "design Ability:Fly:DeniedPerRace=1",
                        "resource Source Coins 12 Gameplay Race",
                        "design Milestone:Races:003",
                    }));

    // The next run starts its counters afresh; a crash by traffic, a revive and a flip
    // is a flip; the fourth run is no milestone.
    sent.clear();
    Services().analytics().RaceStarted("sport");
    // The counters are cleared by the start of a run and not by its end, so they are read right
    // after RaceStarted.
    EXPECT_EQ(Services().analytics().nitroUses(), 0);
    EXPECT_EQ(Services().analytics().flyTakeOffs(), 0);
    Services().analytics().RaceCrashed(CrashKind::Traffic);
    Services().analytics().RaceRevivedByAd();
    Services().analytics().RaceCrashed(CrashKind::Flip);
    RunSummaryData second;
    second.distance = 5000.0f;
    second.nutsCollected = 3;
    Services().analytics().RaceEnded(second, "sport", false, false, 4);
    // Near misses and gates are sent even when they are 0, while the lines for nitro, flying and
    // coins are left out. The distance of 5000 lands in the last zone.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "progression Start Race",
                        "design Race:Car:sport",
                        "design Race:Revive:Ad",
                        "progression Fail Race score=0",
                        "design Race:Distance=5000",
                        "design Race:Duration=0",
                        "design Race:CarDistance:sport=5000",
                        "design Race:Zone:08",
                        "design Race:CrashBy:Flip",
                        "design Race:NearMisses=0",
                        "design Race:Gates=0",
                        "resource Source Nuts 3 Gameplay Race",
                    }));

    // The first car bought (the profile now owns two) also reports the runs it took.
    sent.clear();
    // This number comes back as the value of the FirstBuy line.
    Services().profile().Data().totalRuns = 4;
    // The car is unlocked before the purchase is reported, because the first-buy line depends on
    // how many cars the profile owns.
    Services().profile().UnlockCar("sport");
    Services().analytics().CarPurchased("sport", 500);
    // A repair that costs nothing sends only the design line. The next one, for 6 nuts, sends the
    // resource line as well.
    Services().analytics().CarRepaired("sport", 0);
    Services().analytics().CarRepaired("sport", 6);
    Services().analytics().DailyMissionClaimed("gates_10", 40);
    Services().analytics().AdOffered(RewardedAdType::Coins);
    // Neither of these two calls may leave a line: a revive is not a currency, and an amount of 0
    // is nothing to report.
    Services().analytics().AdRewardGranted(RewardedAdType::Revive, 5);
    Services().analytics().AdRewardGranted(RewardedAdType::Coins, 0);
    Services().analytics().RaceQuit(12.5f);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "resource Sink Coins 500 Car sport",
                        "design Garage:Buy:sport",
                        "design Garage:FirstBuy=4",
                        "design Garage:Repair:sport",
                        "resource Sink Nuts 6 Repair sport",
                        "design Garage:Repair:sport",
                        "resource Source Coins 40 DailyMission gates_10",
                        "design DailyMission:Claimed:gates_10",
                        "design Ad:Offer:Coins",
                        "design Race:Quit=12.5",
                    }));
}

// Initialize is not called here. The run's lines are dropped for good, but the counters must not
// depend on the SDK being ready.
TEST_F(AnalyticsEventsTest, RunEndedWithoutTheSdkSendsNothingButCountersStillCount) {
    Services().analytics().RaceStarted("default");
    Services().analytics().NitroUsed();
    Services().analytics().FlyAirTime(0.5f);
    Services().analytics().RaceEnded(RunSummaryData{}, "default", true, true, 1);
    EXPECT_TRUE(sent.empty());
    // Still 1 after RaceEnded, since ending a run does not clear the counters.
    EXPECT_EQ(Services().analytics().nitroUses(), 1);
    EXPECT_FLOAT_EQ(Services().analytics().flyAirTime(), 0.5f);
}

}  // namespace
}  // namespace rl::test
