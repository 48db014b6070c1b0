#pragma once
// One run's tally. Field order is also the order inside the save file.
#include <cstdint>
#include <string>

namespace rl {

struct RunSummaryData {
    std::string completedUtc;
    int32_t score = 0;
    float durationSeconds = 0.0f;
    float distance = 0.0f;
    int32_t gatesPassed = 0;
    int32_t nearMisses = 0;
    int32_t nearMissScore = 0;
    int32_t coinsCollected = 0;
    int32_t nutsCollected = 0;
    int32_t riskyCoinsCollected = 0;
    bool newBestScore = false;
    bool newLongestRun = false;
    bool newBestDistance = false;

    bool operator==(const RunSummaryData&) const = default;
};

}  // namespace rl
