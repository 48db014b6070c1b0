#pragma once
// The process's advertising, owned by the game's services: the settings read on first use,
// whether the SDK has been configured, and the persistent "AD Manager" object's two
// components while they live. The components are handed this when they are made.
#include <optional>

#include "ads/ad_settings.h"

namespace rl {

class ADManager;
class AnalyticsEvents;
class PlayerProfile;
class RewardedAdManager;

class Advertising {
public:
    Advertising(AnalyticsEvents& analytics, PlayerProfile& profile) : analytics_(analytics), profile_(profile) {}
    Advertising(const Advertising&) = delete;
    Advertising& operator=(const Advertising&) = delete;

    AnalyticsEvents& analytics() { return analytics_; }
    // Where the rewards are paid.
    PlayerProfile& profile() { return profile_; }
    // The settings of the process, read from the asset on first use.
    const AdSettings& settings();

    // Creates "AD Manager" with an ADManager and a RewardedAdManager, unless one exists.
    void CreateOnStartup();
    // Only the first call in the process configures the SDK.
    void EnsureConfigured();
    bool Configured() const { return configured_; }

    // The live components, or null before start-up created them (or after they went).
    ADManager* adManager() const { return adManager_; }
    RewardedAdManager* rewardedAds() const { return rewardedAds_; }

private:
    friend class ADManager;
    friend class RewardedAdManager;
    AnalyticsEvents& analytics_;
    PlayerProfile& profile_;
    std::optional<AdSettings> settings_;
    bool configured_ = false;
    ADManager* adManager_ = nullptr;
    RewardedAdManager* rewardedAds_ = nullptr;
};

}  // namespace rl
