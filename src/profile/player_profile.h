#pragma once
// The player profile: the one live PlayerProfileData, loaded once per process (on first use)
// from "player-profile.json" (or its ".backup"), migrated, validated and saved through a
// temporary file; and the record of the current run. One lives in the services' owner.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "profile/player_profile_data.h"

namespace rl {

class SaveProtector;

class PlayerProfile {
public:
    static constexpr int32_t kCurrentVersion = 5;
    static constexpr const char* kFileName = "player-profile.json";

    // --- profile and save file ---
    PlayerProfileData& Data();  // loads on first use
    static std::string SavePath();
    void EnsureLoaded();
    // Validates and writes the profile; a failure is logged and the next save tries again.
    void Save();
    bool HasCompletedTutorial(const std::string& tutorialId);
    void MarkTutorialCompleted(const std::string& tutorialId);
    Event<>& ProfileChanged();
    Event<const RunSummaryData&>& RunCompleted();
    // Raised once per distinct integrity problem this process finds (the tag names it).
    Event<const std::string&>& IntegrityIssueFound();
    // Raised as a run is completed, before it is saved, with the run and the runs in all:
    // what must be written down ahead of the save is written then.
    Event<const RunSummaryData&, int>& RunRecorded();

    // Internal steps, public so their rules can be checked directly.
    std::optional<PlayerProfileData> TryLoad(const std::string& path);
    static void DeleteIfPresent(const std::string& path);
    PlayerProfileData CreateNewProfile();
    static void Migrate(PlayerProfileData& profile);
    void Validate(PlayerProfileData& profile);
    void RegisterLogin();
    void ReportIntegrityIssue(const std::string& issue);
    static void EnsureOwned(std::vector<std::string>& ownedIds, const std::string& defaultId);
    static std::string NewProfileId();

    // --- currency credits that were not picked up ---
    void AddCoins(int amount);
    void AddNuts(int amount);

    // --- cars ---
    bool OwnsCar(const std::string& carId);
    bool UnlockCar(const std::string& carId);
    bool TryPurchaseCar(const std::string& carId, int priceCoins);
    bool SelectCar(const std::string& carId);
    int GetCarHealth(const std::string& carId, int maxHealth);
    CarHealthData* FindCarHealth(const std::string& carId);
    void SetCarHealth(const std::string& carId, int currentHealth);
    bool ApplyCarCrashDamage(const std::string& carId, int maxHealth, const std::string& fallbackCarId,
                                    int& currentHealth);
    bool TryRepairCar(const std::string& carId, int maxHealth, int repairCostPerHealth, int& repairPrice);
    static int CalculateRepairPrice(int missingHealth, int repairCostPerHealth);

    // --- run record ---
    void BeginRun();
    bool IsRunActive() { return runActive_; }
    RunSummaryData& CurrentRun();
    void AdvanceRun(float deltaTime, float distancePerSecond);
    void RecordGate();
    void RecordScore(int points);
    void RecordNearMiss(int scoreAwarded);
    void CollectCoins(int amount);
    void CollectNuts(int amount);
    RunSummaryData CompleteRun(int finalScore);
    static RunSummaryData CopyRun(const RunSummaryData* source);

    // Saturating adds: integers stop at 2147483647, floats at the largest finite float.
    static int32_t AddWithoutOverflow(int32_t current, int32_t amount);
    static float AddWithoutOverflow(float current, float amount);

    // Successful saves in this process.
    int saveCount() const { return saveCount_; }

    explicit PlayerProfile(SaveProtector& saveProtector);
    ~PlayerProfile();
    PlayerProfile(const PlayerProfile&) = delete;
    PlayerProfile& operator=(const PlayerProfile&) = delete;

private:
    struct State;
    State& S() { return *state_; }
    bool WriteSave(PlayerProfileData& data);
    SaveProtector& saveProtector_;
    std::unique_ptr<State> state_;
    bool runActive_ = false;
    int saveCount_ = 0;
};

}  // namespace rl
