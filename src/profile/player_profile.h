#pragma once
// The process-wide player profile: the one live PlayerProfileData and the run record.
#include <cstdint>

#include "platform/core/event.h"
#include "profile/player_profile_data.h"

namespace rl {

class PlayerProfile {
public:
    // --- profile ---
    static PlayerProfileData& Data();  // loads on first use
    static void EnsureLoaded();
    // Writes the profile. Until the protected save file exists this keeps it in memory only.
    static void Save();
    static Event<>& ProfileChanged();
    static Event<const RunSummaryData&>& RunCompleted();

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

    // Back to a fresh process (tests).
    static void ResetForTests();
    static int saveCount() { return saveCount_; }

private:
    static inline bool runActive_ = false;
    static inline int saveCount_ = 0;
};

}  // namespace rl
