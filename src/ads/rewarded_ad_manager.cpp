#include "ads/rewarded_ad_manager.h"

#include <limits>

#include "ads/advertising.h"
#include "ads/ad_settings.h"
#include "analytics/analytics_events.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "profile/player_profile.h"

namespace rl {

RewardedAdManager::RewardedAdManager(Advertising& advertising) : advertising_(&advertising) {}

RewardedAdManager::~RewardedAdManager() {
    // Torn down without OnDestroy (the whole engine reset): the SDK must not call into us.
    if (listener) RewardedVideo().RemoveListener(listener.get());
    if (advertising_->rewardedAds_ == this) advertising_->rewardedAds_ = nullptr;
}

const AdSettings& RewardedAdManager::Settings() const { return settings ? *settings : advertising_->settings(); }

bool RewardedAdManager::IsReady(RewardedAdType type) const {
    return RewardedVideo().IsLoaded(Settings().GetPlacementId(type));
}

int RewardedAdManager::GetReward(RewardedAdType type) const { return Settings().GetReward(type); }

void RewardedAdManager::Prepare(const std::string& placementId) {
    if (placementId.empty()) return;
    RewardedVideo().Prepare(placementId);
}

void RewardedAdManager::ShowAd(RewardedAdType type, Callback onFinished) {
    // One advertisement in flight: the second caller is refused and the first is left alone.
    if (IsShowing()) {
        if (onFinished) onFinished(RewardedAdResult::Failed);
        return;
    }
    const std::string placement = Settings().GetPlacementId(type);
    if (IsReady(type)) {
        pendingCallback = onFinished ? std::move(onFinished) : Callback([](RewardedAdResult) {});
        pendingPlacement = placement;
        pendingType_ = type;
        pendingDeadline = Time::unscaledTime() + ShowTimeoutWithoutPause;
        RewardedVideo().Show(placement);
        return;
    }
    advertising_->analytics().AdNotAvailable(type);
    Prepare(placement);
    if (onFinished) onFinished(RewardedAdResult::NotReady);
}

int RewardedAdManager::GrantCurrencyReward(RewardedAdType type) {
    const int amount = GetReward(type);
    if (type == RewardedAdType::Nuts) advertising_->profile().AddNuts(amount);
    else if (type == RewardedAdType::Coins) advertising_->profile().AddCoins(amount);
    advertising_->analytics().AdRewardGranted(type, amount);
    return amount;
}

void RewardedAdManager::Complete(RewardedAdResult result) {
    // Idle before the callback runs, so it may ask for the next advertisement at once.
    Callback callback = std::move(pendingCallback);
    pendingCallback = nullptr;
    const std::string placement = std::move(pendingPlacement);
    pendingPlacement.clear();
    // A placement is good for one show: load the next one now, or an offer that checks
    // IsReady before it would ever ask (the revive, the coin and nut cards) stays closed
    // for the rest of the session.
    Prepare(placement);
    if (result == RewardedAdResult::Failed) advertising_->analytics().AdFailed(pendingType_);
    else if (result == RewardedAdResult::Rewarded) advertising_->analytics().AdRewarded(pendingType_);
    if (callback) callback(result);
}

void RewardedAdManager::Awake() {
    RewardedAdManager*& live = advertising_->rewardedAds_;
    if (live && live != this) {
        Object::Destroy(static_cast<Component*>(this));
        return;
    }
    live = this;
    Object::DontDestroyOnLoad(gameObject());
    settings = &advertising_->settings();
}

void RewardedAdManager::Start() {
    if (advertising_->rewardedAds_ != this) return;
    advertising_->EnsureConfigured();
    listener = std::make_unique<RewardedVideoListener>();
    listener->OnError = [this](const std::string& id, const std::string& reason) { HandleError(id, reason); };
    listener->OnLoaded = [this](const std::string& id) { HandleLoaded(id); };
    listener->OnShown = [this](const std::string& id) { HandleShown(id); };
    listener->OnClicked = [this](const std::string& id) { HandleClicked(id); };
    listener->OnClosed = [this](const std::string& id, bool rewarded) { HandleClosed(id, rewarded); };
    RewardedVideo().AddListener(listener.get());
    for (RewardedAdType t : {RewardedAdType::Revive, RewardedAdType::Coins, RewardedAdType::Nuts})
        Prepare(Settings().GetPlacementId(t));
}

void RewardedAdManager::Update() {
    if (IsShowing() && Time::unscaledTime() > pendingDeadline) Complete(RewardedAdResult::Failed);
}

void RewardedAdManager::OnApplicationPause(bool paused) {
    if (!IsShowing()) return;
    // Away in the advertisement's own screen no timeout runs; back in the game the
    // closed callback has a short while to arrive.
    pendingDeadline = paused ? std::numeric_limits<float>::max() : Time::unscaledTime() + CloseTimeoutAfterResume;
}

void RewardedAdManager::OnDestroy() {
    if (listener) {
        RewardedVideo().RemoveListener(listener.get());
        listener.reset();
    }
    if (advertising_->rewardedAds_ == this) advertising_->rewardedAds_ = nullptr;
}

void RewardedAdManager::HandleLoaded(const std::string& placementId) {
    Log::Info("Rewarded ad loaded: " + placementId);
}

void RewardedAdManager::HandleShown(const std::string& placementId) {
    Log::Info("Rewarded ad shown: " + placementId);
    if (IsShowing() && placementId == pendingPlacement) advertising_->analytics().AdShown(pendingType_);
}

void RewardedAdManager::HandleClicked(const std::string& placementId) {
    Log::Info("Rewarded ad clicked: " + placementId);
    if (IsShowing() && placementId == pendingPlacement) advertising_->analytics().AdClicked(pendingType_);
}

void RewardedAdManager::HandleClosed(const std::string& placementId, bool rewarded) {
    Log::Info("Rewarded ad closed: " + placementId + " rewarded: " + (rewarded ? "True" : "False"));
    if (IsShowing() && placementId == pendingPlacement)
        Complete(rewarded ? RewardedAdResult::Rewarded : RewardedAdResult::Skipped);
}

void RewardedAdManager::HandleError(const std::string& placementId, const std::string& reason) {
    Log::Warning("Placement: " + placementId + " Error: " + reason);
    if (IsShowing() && placementId == pendingPlacement) {
        Complete(RewardedAdResult::Failed);
        return;
    }
    // A load that failed (or found nothing) is asked for again after a while.
    StartCoroutine(RetryLoad(placementId));
}

Routine RewardedAdManager::RetryLoad(std::string placementId) {
    co_await WaitForSecondsRealtime{Settings().retryDelay};
    Prepare(placementId);
}

}  // namespace rl
