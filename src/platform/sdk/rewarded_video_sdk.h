#pragma once
// The rewarded-video advertising SDK, by role: configure with the application id,
// switch its logging, register listeners, prepare (load) a placement, ask whether it is
// loaded and show it. Every listener callback arrives on the main thread, at the start of
// a frame, never inside the call that caused it.
//
// The desktop build serves its own house advertisements (house_ad_sdk.h); a phone build
// puts its network's SDK behind the same interface with SetRewardedVideoSdk.
#include <functional>
#include <memory>
#include <string>

namespace rl {

struct RewardedVideoListener {
    std::function<void(const std::string& placementId, const std::string& reason)> OnError;
    std::function<void(const std::string& placementId)> OnLoaded;
    std::function<void(const std::string& placementId)> OnShown;
    std::function<void(const std::string& placementId)> OnClicked;
    std::function<void(const std::string& placementId, bool rewarded)> OnClosed;
};

class RewardedVideoSdk {
public:
    virtual ~RewardedVideoSdk() = default;
    // The network's name, as analytics reports it.
    virtual const char* NetworkName() const = 0;
    virtual void Configure(const std::string& appId) = 0;
    virtual void SetLoggingEnabled(bool enabled) = 0;
    // The listener must stay alive until it is removed.
    virtual void AddListener(RewardedVideoListener* listener) = 0;
    virtual void RemoveListener(RewardedVideoListener* listener) = 0;
    virtual void Prepare(const std::string& placementId) = 0;
    virtual bool IsLoaded(const std::string& placementId) const = 0;
    virtual void Show(const std::string& placementId) = 0;
};

// The SDK of this build: the house advertisements unless one was installed.
RewardedVideoSdk& RewardedVideo();
// Installs another SDK (a phone network, or a test's); null goes back to the house ads.
void SetRewardedVideoSdk(std::unique_ptr<RewardedVideoSdk> sdk);

}  // namespace rl
