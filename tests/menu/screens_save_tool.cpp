// Not a test: writes a save of a player some weeks in, so the menu's screens can be looked
// at with real-looking numbers (thousands, number pairs, a damaged and a broken car, missions
// part done). Run it alone:
//   ROADLOOM_SCREENS_DIR=/tmp/screens roadloom_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteSaveForScreens'   (one line)
//   roadloom --data-dir /tmp/screens ...
// With ROADLOOM_SCREENS_LESSONS=1 the garage and missions lessons are left to play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

TEST(ScreensSaveTool, DISABLED_WriteSaveForScreens) {
    const char* dir = std::getenv("ROADLOOM_SCREENS_DIR");
    ASSERT_TRUE(dir && *dir) << "set ROADLOOM_SCREENS_DIR";
    const char* lessons = std::getenv("ROADLOOM_SCREENS_LESSONS");
    const bool keepLessons = lessons && std::string(lessons) == "1";
    Files::SetPersistentDataPath(dir);
    test::FreshInstall();
    Services().profile().EnsureLoaded();
    PlayerProfileData& p = Services().profile().Data();
    p.totalCoins = 2500;
    p.lifetimeCoins = 12900;
    p.totalNuts = 45;
    p.lifetimeNuts = 310;
    p.bestScore = 1234;
    p.longestRunSeconds = 754.0f;
    p.bestDistance = 3456.0f;
    p.totalRuns = 87;
    p.totalScore = 23456;
    p.totalPlaySeconds = 3725.0f;
    p.totalDistance = 123456.0f;
    p.totalGatesPassed = 1500;
    p.totalNearMisses = 420;
    p.totalNearMissScore = 960;
    p.totalCoinsCollected = 12900;
    p.totalNutsCollected = 310;
    p.lastRun.score = 345;
    p.lastRun.durationSeconds = 95.0f;
    p.lastRun.distance = 1875.0f;
    p.lastRun.gatesPassed = 21;
    p.lastRun.nearMisses = 7;
    p.lastRun.nearMissScore = 15;
    p.lastRun.coinsCollected = 64;
    p.lastRun.nutsCollected = 3;
    // The hatch is broken, the family sedan damaged; the default car stays selected.
    for (const char* car : {"city_hatch", "family_sedan"}) ASSERT_TRUE(Services().profile().UnlockCar(car));
    Services().profile().SetCarHealth("city_hatch", 0);
    Services().profile().SetCarHealth("family_sedan", 2);
    p.daily.missionDateUtc = DailyMissionService::CurrentDateUtc();
    p.daily.missions = {{"distance_1200", 600, 1200, 45, false},
                        {"coins_25", 25, 25, 40, false},
                        {"near_misses_6", 3, 6, 60, false}};
    p.daily.loginStreak = 4;
    std::ifstream in(std::string(ROADLOOM_SOURCE_DIR) + "/assets/Tutorial Sequences.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json& list = j.is_object() ? j.value("sequences", nlohmann::json::array()) : j;
    for (const auto& seq : list) {
        if (!seq.is_object() || !seq.contains("id") || !seq["id"].is_string()) continue;
        const std::string id = seq["id"].get<std::string>();
        if (keepLessons && (id.rfind("garage_", 0) == 0 || id.rfind("missions_", 0) == 0)) continue;
        Services().profile().MarkTutorialCompleted(id);
    }
    PlayerPrefs::SetInt("UserConsent", 0);
    PlayerPrefs::Save();
    Services().profile().Save();
}

}  // namespace
}  // namespace rl::test
