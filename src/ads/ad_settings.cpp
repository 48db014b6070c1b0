/*
 * Reads the advertisement ids, rewards and retry delay from an asset, and maps a reward type to
 * its placement id or amount. Load starts from a default object and overwrites it field by field,
 * so a failed read still returns a complete set of values.
 */
#include "ads/ad_settings.h"

#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"

namespace rl {

AdSettings AdSettings::Load() {
    AdSettings s;
    // A missing file gets the ads' own warning, a broken one the loader's (its path and
    // what is wrong): one line either way, and the defaults stay.
    AssetReader asset = AssetReader::Load(AdSettings::ResourcePath, LoadReport::NotMissing);
    if (asset.Status() == AssetStatus::Missing)
        Log::Warning("AdSettings asset not found in a Resources folder, using the default ids and rewards.");
    // Missing and broken assets both leave here with the defaults untouched; only the missing one
    // is logged above.
    if (!asset.Found()) return s;
    asset.String("appId", s.appId, false);
    asset.Bool("loggingEnabled", s.loggingEnabled);
    asset.String("revivePlacementId", s.revivePlacementId, false);
    asset.String("coinsPlacementId", s.coinsPlacementId, false);
    asset.String("nutsPlacementId", s.nutsPlacementId, false);
    asset.Int("coinReward", s.coinReward, 1, 1000000);
    asset.Int("nutReward", s.nutReward, 1, 1000000);
    asset.Float("retryDelay", s.retryDelay, 5.0f, 3600.0f);
    asset.Bool("simulateAdsInEditor", s.simulateAdsInEditor);
    return s;
}

const std::string& AdSettings::GetPlacementId(RewardedAdType type) const {
    switch (type) {
        case RewardedAdType::Coins: return coinsPlacementId;
        case RewardedAdType::Nuts: return nutsPlacementId;
        // Revive shares the final return, which also covers a value outside the enum. With no
        // default case, compilers can warn when a new type is left out.
        case RewardedAdType::Revive: break;
    }
    return revivePlacementId;
}

int AdSettings::GetReward(RewardedAdType type) const {
    switch (type) {
        case RewardedAdType::Coins: return coinReward;
        case RewardedAdType::Nuts: return nutReward;
        case RewardedAdType::Revive: break;
    }
    // A revive pays no currency, so its amount is 0.
    return 0;
}

}  // namespace rl
