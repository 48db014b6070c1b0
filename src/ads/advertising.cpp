/*
 * Loads the settings on first use, creates the "AD Manager" object with its two components and
 * configures the SDK once; EnsureConfigured fetches the settings itself, so the two need no set
 * order.
 */
#include "ads/advertising.h"

#include "ads/ad_manager.h"
#include "ads/rewarded_ad_manager.h"
#include "platform/core/engine.h"
#include "platform/sdk/rewarded_video_sdk.h"

namespace rl {

const AdSettings& Advertising::settings() {
    if (!settings_) settings_ = AdSettings::Load();
    return *settings_;
}

void Advertising::CreateOnStartup() {
    if (adManager_ || GameObject::FindFirstObjectByType<ADManager>(true)) return;
    GameObject* go = GameObject::Create("AD Manager");
    go->AddComponent<ADManager>(*this);
    go->AddComponent<RewardedAdManager>(*this);
}

void Advertising::EnsureConfigured() {
    if (configured_) return;
    // Set before the SDK is touched, so a nested call returns at once.
    configured_ = true;
    const AdSettings& s = settings();
    RewardedVideoSdk& sdk = RewardedVideo();
    sdk.Configure(s.appId);
    sdk.SetLoggingEnabled(s.loggingEnabled);
}

}  // namespace rl
