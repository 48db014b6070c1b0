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
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace fs = std::filesystem;

// Plays a script on a copy of the seeded data folder and returns the --stats report; the
// copy becomes the data folder the profile is read from afterwards.
std::string Play(const fs::path& seed, const fs::path& data, const std::string& script) {
    fs::remove_all(data);
    fs::copy(seed, data, fs::copy_options::recursive);
    const fs::path scriptFile = data.string() + ".txt";
    Files::WriteAllText(scriptFile.string(), script);
    const std::string cmd = "ROADLOOM_ADS_FILL=0 " + Quoted(ROADLOOM_EXE) + " --headless --data-dir " +
                            Quoted(data.string()) + " --fixed-dt 0.0166667 --seed 1 --stats --frames " +
                            "1800 --input-script " + Quoted(scriptFile.string()) + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << out;
    }
    return out;
}

std::string ReadScript() {
    std::string text;
    Files::ReadAllText(std::string(ROADLOOM_SOURCE_DIR) + "/tests/menu/scripts/menu_loop.txt", text);
    return text;
}

TEST(MenuLoop, BuyARunCrashBackToTheMenuAndClaim) {
    PlayerPrefs::DeleteKey("UserConsent");
    PlayerPrefs::DeleteKey("Audio");
    test::FreshInstall();
    // Two earlier runs: coins enough for the hatch, and two of the three runs of "runs_3".
    PlayerProfileData& p = Services().profile().Data();
    p.totalCoins = 320;
    p.lifetimeCoins = 320;
    p.daily.missionDateUtc = DailyMissionService::CurrentDateUtc();
    p.daily.missions = {{"runs_3", 2, 3, 30, false}, {"coins_25", 0, 25, 40, false}, {"gates_15", 0, 15, 50, false}};
    Services().profile().Save();
    PlayerPrefs::Save();
    const fs::path seed = fs::path(Files::PersistentDataPath()) / "menu-loop-seed";
    const fs::path data = fs::path(Files::PersistentDataPath()) / "menu-loop";
    fs::remove_all(seed);
    fs::create_directories(seed);
    for (const char* f : {"player-profile.json", "preferences.json"})
        fs::copy_file(fs::path(Files::PersistentDataPath()) / f, seed / f);
    test::RestartProcess();
    PlayerPrefs::Unload();
    test::FreshInstall();

    // The menu part of the script is fixed; the run ends where the road puts something in the
    // way, so a first play finds the crash and the second one steps back to the menu after it.
    const std::string script = ReadScript();
    const std::string menuPart = script.substr(0, script.find("# Steer"));
    const std::string first = Play(seed, data, menuPart + "touch 340 1700 440 300 1\n");
    int crash = -1;
    const size_t crashed = first.find("run: crashed into");
    ASSERT_NE(crashed, std::string::npos) << first;
    ASSERT_EQ(std::sscanf(first.c_str() + first.find("(frame ", crashed), "(frame %d)", &crash), 1) << first;
    std::string rest = script.substr(script.find("# Back on the menu"));
    // The later steps are written for a crash at frame 436; they move with the real one.
    std::string shifted;
    for (size_t pos = 0; pos < rest.size();) {
        const size_t eol = rest.find('\n', pos);
        std::string line = rest.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? rest.size() : eol + 1;
        int a = 0, b = 0;
        char kind[8] = {0};
        if (std::sscanf(line.c_str(), "%7s %d %d", kind, &a, &b) == 3 && line[0] != '#') {
            const std::string tail = line.substr(line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
            line = std::string(kind) + " " + std::to_string(a - 436 + crash) + " " + std::to_string(b - 436 + crash) + tail;
        }
        shifted += line + "\n";
    }
    const std::string second = Play(seed, data,
                                    menuPart + "touch 340 " + std::to_string(crash + 2) + " 440 300 1\nkey " +
                                        std::to_string(crash + 164) + " " + std::to_string(crash + 164) + " Escape\n" +
                                        shifted);
    const std::string& out = second;

    // Read what the game left in its data folder.
    const std::string home = Files::PersistentDataPath();
    Files::SetPersistentDataPath(data.string());
    test::RestartProcess();
    PlayerPrefs::Unload();
    test::FreshInstall();
    const PlayerProfileData& q = Services().profile().Data();
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", -1), 1) << out;
    EXPECT_EQ(q.selectedCarId, "city_hatch") << out;
    EXPECT_NE(std::find(q.ownedCarIds.begin(), q.ownedCarIds.end(), "city_hatch"), q.ownedCarIds.end());
    EXPECT_EQ(q.totalRuns, 1) << out;
    EXPECT_GT(q.lastRun.durationSeconds, 1.0f);
    // The crash cost the hatch one point of health.
    EXPECT_EQ(Services().profile().GetCarHealth("city_hatch", 3), 2);
    ASSERT_EQ(q.daily.missions.size(), 3u);
    EXPECT_EQ(q.daily.missions[0].missionId, "runs_3");
    EXPECT_EQ(q.daily.missions[0].progress, 3);
    EXPECT_TRUE(q.daily.missions[0].claimed) << out;
    // 320 - 300 for the hatch + 30 for the mission + whatever the run picked up.
    EXPECT_EQ(q.totalCoins, 50 + q.lastRun.coinsCollected) << out;
    EXPECT_NE(out.find("menu: scene MainMenu, menu started 2 times, games started 1"), std::string::npos) << out;
    test::RestartProcess();
    PlayerPrefs::Unload();
    Files::SetPersistentDataPath(home);
    test::FreshInstall();
    fs::remove_all(seed);
    fs::remove_all(data);
}

}  // namespace
}  // namespace rl::test
