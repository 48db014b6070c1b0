// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "analytics/analytics_events.h"
#include "platform/core/assert.h"
#include "profile/car_selection_service.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"

namespace rl {

GameServices::GameServices() {
    RL_ASSERT(live_ == nullptr, "one owner of the game's services at a time");
    live_ = this;
    WireAnalytics();
}

GameServices::~GameServices() {
    UnwireAnalytics();
    if (live_ == this) live_ = nullptr;
}

// ---- analytics hears the profile's family
// Analytics reads the profile; the profile, the car selection and the daily missions do not
// know analytics and raise events instead, heard here at the moment they happen.

void GameServices::WireAnalytics() {
    PlayerProfile::IntegrityIssueFound().Subscribe([](const std::string& tag) { AnalyticsEvents::IntegrityIssue(tag); },
                                                   this);
    PlayerProfile::RunRecorded().Subscribe(
        [](const RunSummaryData& run, int totalRuns) { AnalyticsEvents::KeepRaceEnd(run, totalRuns); }, this);
    CarSelectionService::CarPurchased().Subscribe(
        [](const std::string& car, int price) { AnalyticsEvents::CarPurchased(car, price); }, this);
    CarSelectionService::CarSelected().Subscribe([](const std::string& car) { AnalyticsEvents::CarSelected(car); }, this);
    CarSelectionService::CarRepaired().Subscribe(
        [](const std::string& car, int price) { AnalyticsEvents::CarRepaired(car, price); }, this);
    CarSelectionService::CarBroken().Subscribe([](const std::string& car) { AnalyticsEvents::CarBroken(car); }, this);
    DailyMissionService::MissionClaimed().Subscribe(
        [](const std::string& mission, int coins) { AnalyticsEvents::DailyMissionClaimed(mission, coins); }, this);
}

void GameServices::UnwireAnalytics() {
    PlayerProfile::IntegrityIssueFound().Unsubscribe(this);
    PlayerProfile::RunRecorded().Unsubscribe(this);
    CarSelectionService::CarPurchased().Unsubscribe(this);
    CarSelectionService::CarSelected().Unsubscribe(this);
    CarSelectionService::CarRepaired().Unsubscribe(this);
    CarSelectionService::CarBroken().Unsubscribe(this);
    DailyMissionService::MissionClaimed().Unsubscribe(this);
}

GameServices& Services() {
    RL_ASSERT(GameServices::live_ != nullptr, "the game's services are reached before main or the test made them");
    return *GameServices::live_;
}

}  // namespace rl
