/*
 * Keeps one live instance, recorded in Advertising, and stores the consent choice in PlayerPrefs;
 * the first to wake stays and loads it.
 */
#include "ads/ad_manager.h"

#include "ads/advertising.h"
#include "platform/storage/player_prefs.h"

namespace rl {

void ADManager::SetUserConsent(bool agreed) {
    _consent = agreed;
    PlayerPrefs::SetInt(ConsentKey, agreed ? 1 : 0);
    PlayerPrefs::Save();
}

void ADManager::Awake() {
    ADManager*& live = advertising_->adManager_;
    if (live && live != this) {
        Object::Destroy(gameObject());
        return;
    }
    live = this;
    Object::DontDestroyOnLoad(gameObject());
    _consent = PlayerPrefs::GetInt(ConsentKey, 0) == 1;
}

void ADManager::Start() {
    if (advertising_->adManager_ == this) advertising_->EnsureConfigured();
}

void ADManager::OnDestroy() {
    // A duplicate destroyed from Awake also gets here and must not clear the survivor's entry.
    if (advertising_->adManager_ == this) advertising_->adManager_ = nullptr;
}

}  // namespace rl
