#pragma once
// Three missions a UTC day, drawn from a fixed table by the profile id and the date alone,
// counted from pickups and completed runs, paid in coins when claimed. The day's set and its
// progress live in the profile, so a restart keeps them. One lives in the services' owner,
// which hands it the pickups and completed runs; it counts them once initialized.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "profile/player_profile_data.h"

namespace rl {

class CoinWallet;
class PlayerProfile;

enum class DailyMissionMetric { Coins = 0, Nuts = 1, Gates = 2, NearMisses = 3, Score = 4, Distance = 5, Runs = 6 };

enum class DailyMissionClaimResult { Success = 0, NotComplete = 1, AlreadyClaimed = 2, NotFound = 3 };

struct DailyMissionDefinition {
    std::string id;
    std::string displayName;
    std::string description;
    DailyMissionMetric metric = DailyMissionMetric::Coins;
    int32_t target = 1;
    int32_t rewardCoins = 0;
    bool skillFocused = false;
};

struct DailyMissionSnapshot {
    std::string Id, DisplayName, Description;
    int32_t Progress = 0, Target = 0, RewardCoins = 0;
    bool Claimed = false;
    bool Complete = false;
};

class DailyMissionService {
public:
    // The seven missions; their order decides the draw.
    static const std::vector<DailyMissionDefinition>& Definitions();

    DailyMissionService(PlayerProfile& profile, CoinWallet& coins) : profile_(profile), coins_(coins) {}
    DailyMissionService(const DailyMissionService&) = delete;
    DailyMissionService& operator=(const DailyMissionService&) = delete;

    // Draws today's set if needed and starts counting.
    void Initialize();
    const std::vector<DailyMissionSnapshot>& GetMissions();
    DailyMissionClaimResult Claim(const std::string& missionId);
    void EnsureToday();
    static std::string CurrentDateUtc();
    static std::chrono::system_clock::duration TimeUntilReset();
    Event<>& MissionsChanged() { return missionsChanged_; }
    // Raised as a mission's reward is paid (mission, coins).
    Event<const std::string&, int>& MissionClaimed() { return missionClaimed_; }
    bool initialized() const { return initialized_; }

    // Internal steps, public so their rules can be checked directly.
    bool AddProgress(DailyMissionMetric metric, int amount);
    static bool HasValidMissionSet(const std::vector<DailyMissionProgressData>& missions);
    static const DailyMissionDefinition* FindDefinition(const std::string& missionId);
    DailyMissionProgressData* FindProgress(const std::string& missionId);
    // FNV-1a over the UTF-16 code units of profileId + "|" + date.
    static int32_t StableSeed(const std::string& profileId, const std::string& date);
    // FNV-1a (32 bits) over the UTF-16 code units of UTF-8 text, read as a signed integer.
    static int32_t HashUtf16(const std::string& text);
    // What the owner hands on; nothing counts before Initialize.
    void OnCoinCollected(int amount, bool risky);
    void OnNutCollected(int amount);
    void OnRunCompleted(const RunSummaryData& run);

private:
    static void AddMission(DailyProgressData& daily, const DailyMissionDefinition& def);
    PlayerProfile& profile_;
    CoinWallet& coins_;
    bool initialized_ = false;
    std::vector<DailyMissionSnapshot> snapshots_;
    Event<> missionsChanged_;
    Event<const std::string&, int> missionClaimed_;
};

}  // namespace rl
