#pragma once
// The one way the game sends analytics. Until the SDK is wired in, events are kept in
// memory in the order they were raised, so tests and --stats can read them.
#include <string>
#include <vector>

#include "profile/run_summary_data.h"

namespace rl {

struct AnalyticsRecord {
    std::string name;
    std::string detail;
};

class AnalyticsEvents {
public:
    static void RaceStarted(const std::string& carId);
    static void RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly, int totalRaces);
    static void RaceQuit(float distance);
    static void IntegrityIssue(const std::string& tag);
    static void CarPurchased(const std::string& carId, int priceCoins);
    static void CarSelected(const std::string& carId);
    static void CarRepaired(const std::string& carId, int price);
    static void CarBroken(const std::string& carId);

    static const std::vector<AnalyticsRecord>& Recorded();
    static void ResetForTests();
};

}  // namespace rl
