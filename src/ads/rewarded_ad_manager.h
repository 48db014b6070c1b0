#pragma once
// The one service between the game and the rewarded-video SDK: keeps a placement per
// reward type loaded, shows an advertisement on request and turns the SDK's callbacks
// into exactly one result per request, with timeouts for callbacks that never come.
//
// Callers (the revive offer, the coin and nut offers) use it like this:
//   RewardedAdManager* ads = Services().advertising().rewardedAds();   // may be null
//   if (ads && ads->IsReady(RewardedAdType::Revive))
//       ads->ShowAd(RewardedAdType::Revive, [](RewardedAdResult r) { ... });
// The callback runs exactly once, on the main thread, possibly inside ShowAd.
#include <functional>
#include <memory>
#include <string>

#include "analytics/rewarded_ad_type.h"
#include "platform/core/object.h"

namespace rl {

class Advertising;
struct AdSettings;
struct RewardedVideoListener;

class RewardedAdManager final : public Component {
public:
    using Callback = std::function<void(RewardedAdResult)>;

    static constexpr float ShowTimeoutWithoutPause = 8.0f;
    static constexpr float CloseTimeoutAfterResume = 3.0f;

    explicit RewardedAdManager(Advertising& advertising);
    ~RewardedAdManager() override;

    const AdSettings& Settings() const;
    bool IsShowing() const { return static_cast<bool>(pendingCallback); }

    // The SDK reports the type's placement as loaded.
    bool IsReady(RewardedAdType type) const;
    // coinReward for Coins, nutReward for Nuts, 0 for Revive.
    int GetReward(RewardedAdType type) const;
    // onFinished receives exactly one result, possibly before ShowAd returns.
    void ShowAd(RewardedAdType type, Callback onFinished);
    // Asks the SDK to load a placement; an empty id is ignored.
    void Prepare(const std::string& placementId);
    // Pays a coins or nuts reward into the wallets and returns the amount (0 for Revive).
    int GrantCurrencyReward(RewardedAdType type);

    RewardedAdType pendingType() const { return pendingType_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void Complete(RewardedAdResult result);
    void HandleError(const std::string& placementId, const std::string& reason);
    void HandleLoaded(const std::string& placementId);
    void HandleShown(const std::string& placementId);
    void HandleClicked(const std::string& placementId);
    void HandleClosed(const std::string& placementId, bool rewarded);
    Routine RetryLoad(std::string placementId);

    Advertising* advertising_;
    const AdSettings* settings = nullptr;
    Callback pendingCallback;
    std::string pendingPlacement;
    RewardedAdType pendingType_ = RewardedAdType::Revive;
    float pendingDeadline = 0.0f;
    std::unique_ptr<RewardedVideoListener> listener;
};

}  // namespace rl
