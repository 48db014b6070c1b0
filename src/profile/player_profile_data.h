/*
 * Plain value structs that ProfileJson fills and writes; the initial values here are what a
 * profile keeps for each key its file lacks, and the structs enforce no ranges of their own.
 */
#pragma once
// The player's persisted progress. Field order and names are the save file's keys.
#include <cstdint>
#include <string>
#include <vector>

#include "profile/run_summary_data.h"

namespace rl {

struct CarHealthData {
    std::string carId;
    int32_t currentHealth = 0;
};

struct DailyMissionProgressData {
    std::string missionId;
    int32_t progress = 0;
    int32_t target = 0;
    int32_t rewardCoins = 0;
    bool claimed = false;
};

struct DailyProgressData {
    std::string lastLoginDateUtc;
    std::string missionDateUtc;
    int32_t loginStreak = 0;
    int32_t rewardDay = 0;
    std::vector<DailyMissionProgressData> missions;
};

struct PlayerProfileData {
    // Starts at 1 rather than kCurrentVersion (5), so a save without a version key reads as
    // version 1.
    int32_t version = 1;
    std::string profileId;
    std::string createdUtc;
    std::string lastPlayedUtc;
    int32_t totalCoins = 0;
    int32_t lifetimeCoins = 0;
    int32_t totalNuts = 0;
    int32_t lifetimeNuts = 0;
    int32_t bestScore = 0;
    float longestRunSeconds = 0.0f;
    float bestDistance = 0.0f;
    int32_t totalRuns = 0;
    int32_t totalScore = 0;
    float totalPlaySeconds = 0.0f;
    float totalDistance = 0.0f;
    int32_t totalGatesPassed = 0;
    int32_t totalNearMisses = 0;
    int32_t totalNearMissScore = 0;
    int32_t totalCoinsCollected = 0;
    int32_t totalNutsCollected = 0;
    int32_t totalRiskyCoinsCollected = 0;
    std::string selectedCarId = "default";
    std::string selectedPaintId = "default";
    // Holds the same id that selectedCarId starts with, so a default profile owns the car it has
    // selected. A list in the file replaces this entry instead of adding to it.
    std::vector<std::string> ownedCarIds{"default"};
    std::vector<CarHealthData> carHealth;
    std::vector<std::string> ownedPaintIds{"default"};
    DailyProgressData daily;
    RunSummaryData lastRun;
    std::vector<std::string> completedTutorials;
};

}  // namespace rl
