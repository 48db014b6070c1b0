#include "ads/ad_manager.h"

#include "ads/ad_settings.h"
#include "ads/rewarded_ad_manager.h"
#include "platform/core/engine.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "platform/storage/player_prefs.h"

namespace rl {

void ADManager::CreateOnStartup(AnalyticsEvents& analytics) {
    if (instance || GameObject::FindFirstObjectByType<ADManager>(true)) return;
    GameObject* go = GameObject::Create("AD Manager");
    go->AddComponent<ADManager>();
    go->AddComponent<RewardedAdManager>(analytics);
}

void ADManager::EnsureConfigured() {
    if (configured) return;
    configured = true;
    const AdSettings& s = AdSettings::Load();
    RewardedVideoSdk& sdk = RewardedVideo();
    sdk.Configure(s.appId);
    sdk.SetLoggingEnabled(s.loggingEnabled);
}

void ADManager::SetUserConsent(bool agreed) {
    _consent = agreed;
    PlayerPrefs::SetInt(ConsentKey, agreed ? 1 : 0);
    PlayerPrefs::Save();
}

void ADManager::Awake() {
    if (instance && instance != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance = this;
    Object::DontDestroyOnLoad(gameObject());
    _consent = PlayerPrefs::GetInt(ConsentKey, 0) == 1;
}

void ADManager::Start() {
    if (instance == this) EnsureConfigured();
}

void ADManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ADManager::ResetForTests() {
    instance = nullptr;
    configured = false;
}

}  // namespace rl
