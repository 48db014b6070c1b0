/*
 * Turns the two rewarded-ad enums into fixed strings; a value outside the enum falls past the
 * switch to a default.
 */
#include "analytics/rewarded_ad_type.h"

namespace rl {

const char* RewardedAdTypeName(RewardedAdType type) {
    switch (type) {
        case RewardedAdType::Revive: return "Revive";
        case RewardedAdType::Coins: return "Coins";
        case RewardedAdType::Nuts: return "Nuts";
    }
    return "Revive";
}

const char* RewardedAdResultName(RewardedAdResult result) {
    switch (result) {
        case RewardedAdResult::Rewarded: return "Rewarded";
        case RewardedAdResult::Skipped: return "Skipped";
        case RewardedAdResult::NotReady: return "NotReady";
        case RewardedAdResult::Failed: return "Failed";
    }
    // Reached by a number cast into the enum, such as 7.
    return "Failed";
}

}  // namespace rl
