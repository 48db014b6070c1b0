#pragma once
// The kinds of rewarded advertisement and their results: what the ads offer and the analytics report.
#include <cstdint>

namespace rl {

enum class RewardedAdType : int32_t { Revive = 0, Coins = 1, Nuts = 2 };
// Rewarded: watched to the end; Skipped: closed early; NotReady: nothing loaded for the
// placement; Failed: busy, an SDK error or a callback that never came.
enum class RewardedAdResult : int32_t { Rewarded = 0, Skipped = 1, NotReady = 2, Failed = 3 };

// "Revive", "Coins", "Nuts".
const char* RewardedAdTypeName(RewardedAdType type);
const char* RewardedAdResultName(RewardedAdResult result);

}  // namespace rl
