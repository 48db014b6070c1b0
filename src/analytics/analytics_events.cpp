#include "analytics/analytics_events.h"

#include <cstdio>

namespace rl {

namespace {
std::vector<AnalyticsRecord>& Log() {
    static std::vector<AnalyticsRecord> l;
    return l;
}
}  // namespace

void AnalyticsEvents::RaceStarted(const std::string& carId) { Log().push_back({"RaceStarted", carId}); }

void AnalyticsEvents::RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly,
                                int totalRaces) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "car=%s score=%d distance=%.1f nitro=%d fly=%d races=%d", carId.c_str(), run.score,
                  run.distance, hasNitro ? 1 : 0, hasFly ? 1 : 0, totalRaces);
    Log().push_back({"RaceEnded", buf});
}

void AnalyticsEvents::RaceQuit(float distance) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", distance);
    Log().push_back({"RaceQuit", buf});
}

void AnalyticsEvents::IntegrityIssue(const std::string& tag) { Log().push_back({"IntegrityIssue", tag}); }
void AnalyticsEvents::CarPurchased(const std::string& carId, int priceCoins) {
    Log().push_back({"CarPurchased", carId + " " + std::to_string(priceCoins)});
}
void AnalyticsEvents::CarSelected(const std::string& carId) { Log().push_back({"CarSelected", carId}); }
void AnalyticsEvents::CarRepaired(const std::string& carId, int price) {
    Log().push_back({"CarRepaired", carId + " " + std::to_string(price)});
}
void AnalyticsEvents::CarBroken(const std::string& carId) { Log().push_back({"CarBroken", carId}); }

const std::vector<AnalyticsRecord>& AnalyticsEvents::Recorded() { return Log(); }
void AnalyticsEvents::ResetForTests() { Log().clear(); }

}  // namespace rl
