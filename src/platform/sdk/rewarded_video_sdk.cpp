#include "platform/sdk/rewarded_video_sdk.h"

#include "platform/core/app.h"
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
    if (!sdk) {
        static bool reporting = false;
        if (!reporting) {
            reporting = true;
            Application::AddStatsReporter([] {
                auto* house = dynamic_cast<HouseAdSdk*>(Current().get());
                if (!house) return std::string("ads: ") + (Current() ? Current()->NetworkName() : "not started");
                const HouseAdSdk::Counts& c = house->counts();
                return "ads: house, " + std::to_string(c.loads) + " loads, " + std::to_string(c.noFills) +
                       " without fill, " + std::to_string(c.shows) + " shown (" + std::to_string(c.watched) +
                       " watched, " + std::to_string(c.skipped) + " skipped), " + std::to_string(c.errors) +
                       " errors";
            });
        }
        sdk = std::make_unique<HouseAdSdk>();
    }
    return *sdk;
}

void SetRewardedVideoSdk(std::unique_ptr<RewardedVideoSdk> sdk) {
    Current().reset();  // the old one lets go of the screen and its frame hook first
    Current() = std::move(sdk);
}

}  // namespace rl
