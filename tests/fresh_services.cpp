// The owner of the game's services that tests and benchmarks start again at will.
#include "fresh_services.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "analytics/analytics_events.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

std::unique_ptr<GameServices>& Owner() {
    static std::unique_ptr<GameServices> owner;
    return owner;
}

// A fresh install's disk: the save files, the pending race-end report and the profile's
// preference keys. Only in a folder named by ROADLOOM_DATA_DIR, as tests and benchmarks set
// it: never a player's own saves.
void RemoveSaveFiles() {
    const char* scratch = std::getenv("ROADLOOM_DATA_DIR");
    std::error_code ec;
    if (!scratch || !*scratch || !std::filesystem::equivalent(scratch, Files::PersistentDataPath(), ec)) {
        Log::Warning("FreshInstall left the save files alone: the data folder is not ROADLOOM_DATA_DIR.");
        return;
    }
    const std::string path = PlayerProfile::SavePath();
    for (const std::string& p : {path, path + ".tmp", path + ".backup", path + ".backup.tmp",
                                 AnalyticsEvents::PendingRaceEndPath(), AnalyticsEvents::PendingRaceEndPath() + ".tmp"})
        std::filesystem::remove_all(p, ec);
    for (const std::string& p : {path, path + ".backup"})
        for (const std::string& kept : Files::CorruptCopies(p)) std::filesystem::remove_all(kept, ec);
    for (const char* key : {"Profile.Protected", "best", "Coins.Total", "Coins.Lifetime"}) PlayerPrefs::DeleteKey(key);
}

}  // namespace

void FreshInstall() {
    Owner().reset();
    RemoveSaveFiles();
    Owner() = std::make_unique<GameServices>();
}

void RestartProcess() {
    Owner().reset();
    Owner() = std::make_unique<GameServices>();
}

}  // namespace rl::test
