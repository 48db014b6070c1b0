#include "platform/sdk/rewarded_video_sdk.h"

#include "platform/sdk/house_ad_sdk.h"

namespace rl {
namespace {
std::unique_ptr<RewardedVideoSdk>& Current() {
    // Kept to the end of the process: it must not be torn down after the engine it hooks into.
    static auto* sdk = new std::unique_ptr<RewardedVideoSdk>();
    return *sdk;
}
}  // namespace

RewardedVideoSdk& RewardedVideo() {
    auto& sdk = Current();
    if (!sdk) sdk = std::make_unique<HouseAdSdk>();
    return *sdk;
}

void SetRewardedVideoSdk(std::unique_ptr<RewardedVideoSdk> sdk) {
    Current().reset();  // the old one lets go of the screen and its frame hook first
    Current() = std::move(sdk);
}

}  // namespace rl
