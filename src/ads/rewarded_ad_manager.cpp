#include "ads/rewarded_ad_manager.h"

#include "ads/ad_settings.h"

namespace rl {

// Until the advertising SDK is wired in, nothing is ever loaded: every request answers
// NotReady at once, so callers take their no-advertisement path.
struct RewardedVideoListener {};

namespace {
RewardedAdManager* instance = nullptr;
}

RewardedAdManager::RewardedAdManager() = default;
RewardedAdManager::~RewardedAdManager() = default;

RewardedAdManager* RewardedAdManager::Instance() { return instance; }

const AdSettings& RewardedAdManager::Settings() const { return settings ? *settings : AdSettings::Load(); }

bool RewardedAdManager::IsReady(RewardedAdType) const { return false; }

int RewardedAdManager::GetReward(RewardedAdType type) const { return Settings().GetReward(type); }

void RewardedAdManager::ShowAd(RewardedAdType, Callback onFinished) {
    if (onFinished) onFinished(IsShowing() ? RewardedAdResult::Failed : RewardedAdResult::NotReady);
}

void RewardedAdManager::Prepare(const std::string&) {}

int RewardedAdManager::GrantCurrencyReward(RewardedAdType) { return 0; }

void RewardedAdManager::Awake() {
    if (instance && instance != this) {
        Object::Destroy(static_cast<Component*>(this));
        return;
    }
    instance = this;
    settings = &AdSettings::Load();
}

void RewardedAdManager::Start() {}
void RewardedAdManager::Update() {}
void RewardedAdManager::OnApplicationPause(bool) {}

void RewardedAdManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace rl
