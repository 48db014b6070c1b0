#pragma once
// The process-wide player profile: the one live PlayerProfileData, loaded once per process
// from "player-profile.json" (or its ".backup"), migrated, validated and saved through a
// temporary file; and the record of the current run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "profile/player_profile_data.h"

namespace rl {

class PlayerProfile {
public:
    static constexpr int32_t kCurrentVersion = 5;
    static constexpr const char* kFileName = "player-profile.json";

    // --- profile and save file ---
    static PlayerProfileData& Data();  // loads on first use
    static std::string SavePath();
    static void EnsureLoaded();
    // Validates and writes the profile; a failure is logged and the next save tries again.
    static void Save();
    static bool HasCompletedTutorial(const std::string& tutorialId);
    static void MarkTutorialCompleted(const std::string& tutorialId);
    static Event<>& ProfileChanged();
    static Event<const RunSummaryData&>& RunCompleted();
    // Raised once per distinct integrity problem this process finds (the tag names it).
    static Event<const std::string&>& IntegrityIssueFound();
    // Raised as a run is completed, before it is saved, with the run and the runs in all:
    // what must be written down ahead of the save is written then.
    static Event<const RunSummaryData&, int>& RunRecorded();

    // Internal steps, public so their rules can be checked directly.
    static std::optional<PlayerProfileData> TryLoad(const std::string& path);
    static void DeleteIfPresent(const std::string& path);
    static PlayerProfileData CreateNewProfile();
    static void Migrate(PlayerProfileData& profile);
    static void Validate(PlayerProfileData& profile);
    static void RegisterLogin();
    static void ReportIntegrityIssue(const std::string& issue);
    static void EnsureOwned(std::vector<std::string>& ownedIds, const std::string& defaultId);
    static std::string NewProfileId();

    // --- currency credits that were not picked up ---
    static void AddCoins(int amount);
    static void AddNuts(int amount);

    // --- cars ---
    static bool OwnsCar(const std::string& carId);
    static bool UnlockCar(const std::string& carId);
    static bool TryPurchaseCar(const std::string& carId, int priceCoins);
    static bool SelectCar(const std::string& carId);
    static int GetCarHealth(const std::string& carId, int maxHealth);
    static CarHealthData* FindCarHealth(const std::string& carId);
    static void SetCarHealth(const std::string& carId, int currentHealth);
    static bool ApplyCarCrashDamage(const std::string& carId, int maxHealth, const std::string& fallbackCarId,
                                    int& currentHealth);
    static bool TryRepairCar(const std::string& carId, int maxHealth, int repairCostPerHealth, int& repairPrice);
    static int CalculateRepairPrice(int missingHealth, int repairCostPerHealth);

    // --- run record ---
    static void BeginRun();
    static bool IsRunActive() { return runActive_; }
    static RunSummaryData& CurrentRun();
    static void AdvanceRun(float deltaTime, float distancePerSecond);
    static void RecordGate();
    static void RecordScore(int points);
    static void RecordNearMiss(int scoreAwarded);
    static void CollectCoins(int amount);
    static void CollectNuts(int amount);
    static RunSummaryData CompleteRun(int finalScore);
    static RunSummaryData CopyRun(const RunSummaryData* source);

    // Saturating adds: integers stop at 2147483647, floats at the largest finite float.
    static int32_t AddWithoutOverflow(int32_t current, int32_t amount);
    static float AddWithoutOverflow(float current, float amount);

    // A new process: everything in memory is forgotten; the files stay (tests).
    static void RestartForTests();
    // Successful saves in this process.
    static int saveCount() { return saveCount_; }

private:
    static bool WriteSave(PlayerProfileData& data);
    static inline bool runActive_ = false;
    static inline int saveCount_ = 0;
};

}  // namespace rl
