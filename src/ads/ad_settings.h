#pragma once
// The advertising settings: the network's ids, the reward sizes and the retry delay,
// read from the data asset "AdSettings" once a process.
#include <string>

#include "analytics/rewarded_ad_type.h"

namespace rl {

struct AdSettings {
    static constexpr const char* ResourcePath = "AdSettings";

    // Deployment ids issued by the advertising network; these are the game's own.
    std::string appId = "5b0c2a4e-8f1d-4c6a-9e37-2d41f0a6b8c1";
    bool loggingEnabled = true;
    std::string revivePlacementId = "a7e3f9d2-1b64-4c85-8f0e-6d29c4b1a753";
    std::string coinsPlacementId = "3c91d5e8-72fa-4b0d-a6c4-e18b2f7d4906";
    std::string nutsPlacementId = "e6f2b843-0d9c-4a71-b5e8-94c3a1f06d2b";
    int coinReward = 15;
    int nutReward = 10;
    float retryDelay = 20.0f;
    bool simulateAdsInEditor = true;

    // Reads the asset (the process's copy is Advertising::settings()).
    static AdSettings Load();

    const std::string& GetPlacementId(RewardedAdType type) const;
    int GetReward(RewardedAdType type) const;
};

}  // namespace rl
