// A player's loop through the real game, headless, driven by scripts/menu_loop.txt: the game
// opens on the menu; the consent question is answered; the garage opens, the showroom turns
// to the city hatch, which is bought with the coins of earlier runs; a run with it ends in a
// crash; Back returns to the menu; the statistics and the missions show the run; the mission
// the run finished is claimed. The profile is checked afterwards. Before the game starts the
// profile is given the coins and today's missions a player would have after two earlier runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"

namespace rl::test {
namespace {

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(MenuLoop, BuyARunCrashBackToTheMenuAndClaim) {
    PlayerProfile::ResetForTests();
    PlayerPrefs::DeleteKey("UserConsent");
    PlayerPrefs::DeleteKey("Audio");
    DailyMissionService::ResetRuntimeState();
    // Two earlier runs: coins enough for the hatch, and two of the three runs of "runs_3".
    PlayerProfileData& p = PlayerProfile::Data();
    p.totalCoins = 320;
    p.lifetimeCoins = 320;
    p.daily.missionDateUtc = DailyMissionService::CurrentDateUtc();
    p.daily.missions = {{"runs_3", 2, 3, 30, false}, {"coins_25", 0, 25, 40, false}, {"gates_15", 0, 15, 50, false}};
    PlayerProfile::Save();
    PlayerPrefs::Save();
    const std::string data = Files::PersistentDataPath();
    PlayerProfile::RestartForTests();
    PlayerPrefs::Unload();
    DailyMissionService::ResetRuntimeState();

    const std::string cmd = "ROADLOOM_ADS_FILL=0 " + Quoted(ROADLOOM_EXE) + " --headless --data-dir " + Quoted(data) +
                            " --fixed-dt 0.0166667 --seed 1 --stats --frames 1500 --input-script " +
                            Quoted(std::string(ROADLOOM_SOURCE_DIR) + "/tests/menu/scripts/menu_loop.txt") +
                            " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << out;
    }

    PlayerProfile::RestartForTests();
    PlayerPrefs::Unload();
    DailyMissionService::ResetRuntimeState();
    const PlayerProfileData& q = PlayerProfile::Data();
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", -1), 1) << out;
    EXPECT_EQ(q.selectedCarId, "city_hatch") << out;
    EXPECT_NE(std::find(q.ownedCarIds.begin(), q.ownedCarIds.end(), "city_hatch"), q.ownedCarIds.end());
    EXPECT_EQ(q.totalRuns, 1) << out;
    EXPECT_GT(q.lastRun.durationSeconds, 1.0f);
    // The crash cost the hatch one point of health.
    EXPECT_EQ(PlayerProfile::GetCarHealth("city_hatch", 3), 2);
    ASSERT_EQ(q.daily.missions.size(), 3u);
    EXPECT_EQ(q.daily.missions[0].missionId, "runs_3");
    EXPECT_EQ(q.daily.missions[0].progress, 3);
    EXPECT_TRUE(q.daily.missions[0].claimed) << out;
    // 320 - 300 for the hatch + 30 for the mission + whatever the run picked up.
    EXPECT_EQ(q.totalCoins, 50 + q.lastRun.coinsCollected) << out;
    EXPECT_NE(out.find("menu: scene MainMenu, menu started 2 times, games started 1"), std::string::npos) << out;
    PlayerProfile::ResetForTests();
}

}  // namespace
}  // namespace rl::test
