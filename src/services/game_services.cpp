// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "analytics/analytics_events.h"
#include "platform/core/assert.h"
#include "platform/core/engine.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/car_selection_service.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"

namespace rl {

GameServices::GameServices() {
    RL_ASSERT(live_ == nullptr, "one owner of the game's services at a time");
    live_ = this;
    // ---- the profile's family
    // The daily missions hear the pickups and the completed runs from the start; they count
    // them once initialized.
    dailyMissions_ = std::make_unique<DailyMissionService>();
    DailyMissionService* missions = dailyMissions_.get();
    CoinWallet::CoinCollected().Subscribe([missions](int amount, bool risky) { missions->OnCoinCollected(amount, risky); },
                                          missions);
    NutWallet::NutCollected().Subscribe([missions](int amount) { missions->OnNutCollected(amount); }, missions);
    PlayerProfile::RunCompleted().Subscribe([missions](const RunSummaryData& run) { missions->OnRunCompleted(run); },
                                            missions);
    WireAnalytics();
}

GameServices::~GameServices() {
    UnwireAnalytics();
    // ---- the profile's family
    CoinWallet::CoinCollected().Unsubscribe(dailyMissions_.get());
    NutWallet::NutCollected().Unsubscribe(dailyMissions_.get());
    PlayerProfile::RunCompleted().Unsubscribe(dailyMissions_.get());
    dailyMissions_.reset();
    if (live_ == this) live_ = nullptr;
}

void GameServices::BeforeFirstScene() {
    PlayerProfile::EnsureLoaded();
    dailyMissions_->Initialize();
}

namespace {
// The game's start-up, in the place the profile's own loading had among the start-up hooks.
RL_STARTUP_HOOK(BeforeSceneLoad, [] {
    if (GameServices::Live()) Services().BeforeFirstScene();
});
}  // namespace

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
    dailyMissions_->MissionClaimed().Subscribe(
        [](const std::string& mission, int coins) { AnalyticsEvents::DailyMissionClaimed(mission, coins); }, this);
}

void GameServices::UnwireAnalytics() {
    PlayerProfile::IntegrityIssueFound().Unsubscribe(this);
    PlayerProfile::RunRecorded().Unsubscribe(this);
    CarSelectionService::CarPurchased().Unsubscribe(this);
    CarSelectionService::CarSelected().Unsubscribe(this);
    CarSelectionService::CarRepaired().Unsubscribe(this);
    CarSelectionService::CarBroken().Unsubscribe(this);
    dailyMissions_->MissionClaimed().Unsubscribe(this);
}

GameServices& Services() {
    RL_ASSERT(GameServices::live_ != nullptr, "the game's services are reached before main or the test made them");
    return *GameServices::live_;
}

}  // namespace rl
