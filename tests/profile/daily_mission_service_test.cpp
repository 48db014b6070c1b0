/*
 * Pins the clock to chosen UTC instants and checks how the daily mission service draws, advances,
 * pays out and replaces its set of three missions. Progress comes in through coin and nut pickups,
 * the profile's run-completed event or a direct call, and is read back from the service or from
 * the daily record in the profile. Tests that need known missions let the service draw today's set
 * first and then overwrite it in that record. The others change the date, the profile id or the
 * stored set and read the missions, which is enough to trigger a new draw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "platform/core/utc_clock.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

using namespace std::chrono;

// The hour defaults to noon, so a test that gives a plain date stays well away from the midnight
// boundary.
UtcClock::TimePoint At(int y, unsigned m, unsigned d, int hh = 12, int mm = 0, int ss = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

class DailyMissionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UtcClock::SetOverride(At(2026, 3, 14));
        Services().dailyMissions().MissionsChanged().Subscribe([this] { ++changes; });
    }
    // The clock override is static and outlives the fixture, so it must be cleared or the next
    // test would run at this one's time.
    void TearDown() override {
        UtcClock::SetOverride(std::nullopt);
        EngineTest::TearDown();
    }
    // Today's set, replaced by the given missions (a valid set is kept as it is).
    static void Use(std::initializer_list<const char*> ids) {
        // Initialize has to come first: it dates the record today, so the missions written below
        // are not thrown away as another day's set.
        Services().dailyMissions().Initialize();
        auto& daily = Services().profile().Data().daily;
        daily.missions.clear();
        for (const char* id : ids) {
            // An id without a definition still gets an entry, with target 1 and no reward.
            const DailyMissionDefinition* def = DailyMissionService::FindDefinition(id);
            daily.missions.push_back({id, 0, def ? def->target : 1, def ? def->rewardCoins : 0, false});
        }
    }
    // The id must be in the current set, because the lookup result is dereferenced unchecked.
    static const DailyMissionProgressData& Progress(const char* id) { return *Services().dailyMissions().FindProgress(id); }
    static std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        for (const auto& m : Services().dailyMissions().GetMissions()) ids.push_back(m.Id);
        return ids;
    }
    int changes = 0;
};

TEST(DailyMissionHash, MixesWholeUtf16CodeUnits) {
    EXPECT_EQ(DailyMissionService::HashUtf16("abc"), 440920331);
    // "é" is one code unit (0xE9), not its two UTF-8 bytes.
    const uint32_t expected = (2166136261u ^ 0xE9u) * 16777619u;
    // The unsigned product is cast because the hash is returned as a signed 32-bit value. Hashing
    // the two UTF-8 bytes would take two xor-and-multiply rounds instead of one.
    EXPECT_EQ(DailyMissionService::HashUtf16("\xC3\xA9"), static_cast<int32_t>(expected));
    EXPECT_EQ(DailyMissionService::StableSeed("id", "2026-03-14"), DailyMissionService::HashUtf16("id|2026-03-14"));
}

TEST_F(DailyMissionTest, DrawIsTwoGeneralAndOneSkillMissionStableAcrossRestarts) {
    const std::set<std::string> general{"coins_25", "score_30", "distance_1200", "runs_3"};
    const std::set<std::string> skill{"gates_15", "near_misses_6", "nuts_12"};
    std::set<std::vector<std::string>> distinct;
    for (int i = 0; i < 12; ++i) {
        Services().profile().Data().profileId = "profile-" + std::to_string(i);
        // Clearing the date makes the stored set count as out of date, so the Ids call below draws
        // anew for this profile id.
        Services().profile().Data().daily.missionDateUtc.clear();
        const std::vector<std::string> ids = Ids();
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_TRUE(general.count(ids[0]) && general.count(ids[1]) && ids[0] != ids[1]) << ids[0] << " " << ids[1];
        EXPECT_TRUE(skill.count(ids[2])) << ids[2];
        distinct.insert(ids);
    }
    EXPECT_GT(distinct.size(), 3u);  // the draw depends on the id

    // A restart on the same day reads the same set back; a fresh draw for that id and date agrees.
    const std::vector<std::string> before = Ids();
    Services().profile().Save();
    test::RestartProcess();
    EXPECT_EQ(Ids(), before);
    // The date stays and just the list is emptied, so the next read has to rebuild the same set
    // from the profile id and date alone.
    Services().profile().Data().daily.missions.clear();
    EXPECT_EQ(Ids(), before);
}

TEST_F(DailyMissionTest, NewDayAtUtcMidnightDrawsAgainAndDropsYesterday) {
    UtcClock::SetOverride(At(2026, 3, 14, 23, 59, 59));
    Use({"coins_25", "runs_3", "nuts_12"});
    Services().coins().Collect(5, false);
    EXPECT_EQ(Progress("coins_25").progress, 5);
    std::set<std::vector<std::string>> sets{Ids()};
    UtcClock::SetOverride(At(2026, 3, 15, 0, 0, 0));
    const std::vector<std::string> next = Ids();
    EXPECT_EQ(Services().profile().Data().daily.missionDateUtc, "2026-03-15");
    for (const auto& m : Services().dailyMissions().GetMissions()) EXPECT_EQ(m.Progress, 0) << m.Id;
    // Yesterday's mission is gone even if today's set happens to hold the same id.
    if (std::find(next.begin(), next.end(), "coins_25") == next.end()) {
        EXPECT_EQ(Services().dailyMissions().Claim("coins_25"), DailyMissionClaimResult::NotFound);
    }
    // Over a few days the set changes with the date.
    for (unsigned d = 16; d < 24; ++d) {
        UtcClock::SetOverride(At(2026, 3, d));
        sets.insert(Ids());
    }
    EXPECT_GT(sets.size(), 2u);
}

TEST_F(DailyMissionTest, InvalidStoredSetsAreRedrawnAtOnce) {
    // One set is too short, one has an unknown id and one repeats an id.
    const std::vector<std::vector<const char*>> bad = {
        {"coins_25", "runs_3"}, {"coins_25", "runs_3", "no_such_mission"}, {"coins_25", "coins_25", "nuts_12"}};
    for (const auto& ids : bad) {
        // The record is already dated today, so a redraw can be caused by the bad set alone and
        // not by a change of day.
        Services().dailyMissions().Initialize();
        auto& daily = Services().profile().Data().daily;
        daily.missions.clear();
        for (const char* id : ids) daily.missions.push_back({id, 0, 1, 1, false});
        EXPECT_FALSE(DailyMissionService::HasValidMissionSet(daily.missions));
        const std::vector<std::string> now = Ids();
        ASSERT_EQ(now.size(), 3u);
        EXPECT_TRUE(DailyMissionService::HasValidMissionSet(Services().profile().Data().daily.missions));
    }
}

TEST_F(DailyMissionTest, PickupsStopAtTheTargetAndRaiseNothingAfter) {
    Use({"coins_25", "runs_3", "nuts_12"});
    // Use may itself have raised the event, so counting restarts here.
    changes = 0;
    // 30 coins against a target of 25 leave progress at 25 and raise one event. The 3 coins after
    // that change nothing and so raise none.
    Services().coins().Collect(30, false);
    EXPECT_EQ(Progress("coins_25").progress, 25);
    EXPECT_EQ(changes, 1);
    Services().coins().Collect(3, false);
    EXPECT_EQ(Progress("coins_25").progress, 25);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Services().dailyMissions().AddProgress(DailyMissionMetric::Nuts, 0));
    EXPECT_FALSE(Services().dailyMissions().AddProgress(DailyMissionMetric::Nuts, -4));
    Services().nuts().Collect(2);
    EXPECT_EQ(Progress("nuts_12").progress, 2);
}

TEST_F(DailyMissionTest, RunsCountEveryMetricAndRoundDistanceHalvesToEven) {
    Use({"distance_1200", "score_30", "gates_15"});
    struct Case {
        float distance;
        int expected;
    };
    int total = 0;
    // Rounding halves to even gives 2, 4 and 0, so the running total is 2, 6 and 6. Rounding
    // halves up would give 3 after the first run.
    for (Case c : {Case{2.5f, 2}, {3.5f, 4}, {0.4f, 0}}) {
        RunSummaryData run;
        run.distance = c.distance;
        run.score = 4;
        run.gatesPassed = 1;
        Services().profile().RunCompleted().Invoke(run);
        total += c.expected;
        EXPECT_EQ(Progress("distance_1200").progress, total) << c.distance;
    }
    // Scores add up over runs: 3 runs of 4 points make 12, and one gate in each makes 3.
    EXPECT_EQ(Progress("score_30").progress, 12);
    EXPECT_EQ(Progress("gates_15").progress, 3);
}

TEST_F(DailyMissionTest, ClaimPaysOnceAndOnlyWhenDone) {
    Use({"runs_3", "coins_25", "nuts_12"});
    EXPECT_EQ(Services().dailyMissions().Claim("runs_3"), DailyMissionClaimResult::NotComplete);
    // score_30 is a real mission but not in today's set, so it is NotFound and not NotComplete.
    EXPECT_EQ(Services().dailyMissions().Claim("score_30"), DailyMissionClaimResult::NotFound);
    // The third run ends a few seconds before midnight: it still counts for this day.
    UtcClock::SetOverride(At(2026, 3, 14, 23, 59, 50));
    for (int i = 0; i < 3; ++i) Services().profile().RunCompleted().Invoke(RunSummaryData{});
    EXPECT_EQ(Progress("runs_3").progress, 3);
    const int coins = Services().coins().TotalCoins();
    EXPECT_EQ(Services().dailyMissions().Claim("runs_3"), DailyMissionClaimResult::Success);
    EXPECT_EQ(Services().dailyMissions().Claim("runs_3"), DailyMissionClaimResult::AlreadyClaimed);
    // The balance rises by 30 once, although Claim was called twice on the finished mission.
    EXPECT_EQ(Services().coins().TotalCoins(), coins + 30);
    EXPECT_TRUE(Progress("runs_3").claimed);
    int claimedEvents = 0;
    // The comparison adds 0 or 1. Four claims were made by now, and the three refused ones must
    // not record an event.
    for (const auto& e : Services().analytics().Recorded()) claimedEvents += e.name == "DailyMissionClaimed";
    EXPECT_EQ(claimedEvents, 1);
    // After midnight yesterday's finished mission is gone.
    UtcClock::SetOverride(At(2026, 3, 15, 0, 0, 1));
    Services().dailyMissions().EnsureToday();
    EXPECT_EQ(Services().profile().Data().daily.missionDateUtc, "2026-03-15");
}

TEST_F(DailyMissionTest, TimeUntilResetCountsToTheNextUtcMidnight) {
    struct Case {
        UtcClock::TimePoint now;
        seconds expected;
    };
    // At exactly midnight the wait is a full 24 hours and not zero, since the new day has already
    // begun.
    for (Case c : {Case{At(2026, 3, 14, 23, 59, 30), seconds{30}}, {At(2026, 3, 15, 0, 0, 0), hours{24}},
                   {At(2026, 3, 15, 0, 0, 1), hours{24} - seconds{1}}, {At(2026, 3, 14, 12), hours{12}}}) {
        UtcClock::SetOverride(c.now);
        EXPECT_EQ(duration_cast<seconds>(DailyMissionService::TimeUntilReset()), c.expected);
    }
}

}  // namespace
}  // namespace rl::test
