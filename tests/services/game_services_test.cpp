// The owner's wiring of its services: each owner wires its own alike, once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/analytics_events.h"
#include "fresh_services.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

int Records(const std::string& name) {
    int n = 0;
    for (const AnalyticsRecord& r : Services().analytics().Recorded()) n += r.name == name;
    return n;
}

// The events the owner listens to, as subscriber counts: every owner wires the same.
std::vector<int> Listeners() {
    return {Services().profile().IntegrityIssueFound().Count(),
            Services().profile().RunRecorded().Count(),
            Services().profile().RunCompleted().Count(),
            Services().carSelection().CarPurchased().Count(),
            Services().carSelection().CarSelected().Count(),
            Services().carSelection().CarRepaired().Count(),
            Services().carSelection().CarBroken().Count(),
            Services().coins().CoinCollected().Count(),
            Services().nuts().NutCollected().Count()};
}

TEST(GameServicesTest, EachOwnerWiresAnalyticsToTheProfilesFamilyOnce) {
    const std::vector<int> first = Listeners();
    for (int n : first) EXPECT_GT(n, 0);
    RestartProcess();
    EXPECT_EQ(Listeners(), first);
    FreshInstall();
    EXPECT_EQ(Listeners(), first);

    // Each report reaches the live owner's analytics, once.
    const struct {
        const char* record;
        std::function<void()> raise;
    } cases[] = {
        {"IntegrityIssue", [] { Services().profile().IntegrityIssueFound().Invoke("SaveTampered"); }},
        {"CarPurchased", [] { Services().carSelection().CarPurchased().Invoke("taxi", 100); }},
        {"CarSelected", [] { Services().carSelection().CarSelected().Invoke("taxi"); }},
        {"CarRepaired", [] { Services().carSelection().CarRepaired().Invoke("taxi", 3); }},
        {"CarBroken", [] { Services().carSelection().CarBroken().Invoke("taxi"); }},
        {"DailyMissionClaimed", [] { Services().dailyMissions().MissionClaimed().Invoke("runs_3", 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        c.raise();
        EXPECT_EQ(Records(c.record), 1);
    }
}

TEST(GameServicesTest, DailyMissionsCountPickupsOnlyOnceInitialized) {
    Services().profile().Data().daily.missions.clear();
    Services().coins().Collect(5, false);
    Services().nuts().Collect(5);
    EXPECT_TRUE(Services().profile().Data().daily.missions.empty());  // nothing drew a set

    DailyMissionService& missions = Services().dailyMissions();
    missions.Initialize();
    ASSERT_EQ(Services().profile().Data().daily.missions.size(), 3u);
    // Today's set made one with a coin and a nut mission (a valid set is kept as it is).
    auto& set = Services().profile().Data().daily.missions;
    set.clear();
    for (const char* id : {"coins_25", "runs_3", "nuts_12"})
        set.push_back({id, 0, DailyMissionService::FindDefinition(id)->target, 0, false});
    Services().coins().Collect(5, false);
    Services().nuts().Collect(2);
    EXPECT_EQ(missions.FindProgress("coins_25")->progress, 5);
    EXPECT_EQ(missions.FindProgress("nuts_12")->progress, 2);
}

}  // namespace
}  // namespace rl::test
