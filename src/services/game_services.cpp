// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "ads/advertising.h"
#include "analytics/analytics_events.h"
#include "analytics/analytics_initializer.h"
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
    // ---- analytics
    analytics_ = std::make_unique<AnalyticsEvents>();
    // ---- advertising
    advertising_ = std::make_unique<Advertising>(*analytics_);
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
    // ---- advertising
    advertising_.reset();
    // ---- analytics
    SceneManager::sceneLoaded().Unsubscribe(&firstSceneLoaded_);
    analytics_.reset();
    if (live_ == this) live_ = nullptr;
}

void GameServices::StartAnalyticsWithFirstScene() {
    // The first scene carries the initializer. Until the menu scene is built with one, it is
    // added to whichever scene loads first, so every start of the game starts the SDK.
    firstSceneLoaded_ = false;
    SceneManager::sceneLoaded().Unsubscribe(&firstSceneLoaded_);
    SceneManager::sceneLoaded().Subscribe(
        [this](Scene&) {
            if (firstSceneLoaded_) return;
            firstSceneLoaded_ = true;
            if (GameObject::FindFirstObjectByType<AnalyticsInitializer>(true)) return;
            GameObject::Create("Analytics Initializer")->AddComponent<AnalyticsInitializer>(*analytics_);
        },
        &firstSceneLoaded_);
}

void GameServices::BeforeFirstScene() {
    // ---- advertising
    advertising_->CreateOnStartup();
    // ---- the profile's family
    PlayerProfile::EnsureLoaded();
    dailyMissions_->Initialize();
}

namespace {
// The game's start-up: analytics waits for the first scene from the first wave on, as its
// initializer did; the rest in the place the profile's own loading had.
RL_STARTUP_HOOK(SubsystemRegistration, [] {
    if (GameServices::Live()) Services().StartAnalyticsWithFirstScene();
});
RL_STARTUP_HOOK(BeforeSceneLoad, [] {
    if (GameServices::Live()) Services().BeforeFirstScene();
});
}  // namespace

// ---- analytics hears the profile's family
// Analytics reads the profile; the profile, the car selection and the daily missions do not
// know analytics and raise events instead, heard here at the moment they happen.

void GameServices::WireAnalytics() {
    PlayerProfile::IntegrityIssueFound().Subscribe([this](const std::string& tag) { analytics_->IntegrityIssue(tag); },
                                                   this);
    PlayerProfile::RunRecorded().Subscribe(
        [this](const RunSummaryData& run, int totalRuns) { analytics_->KeepRaceEnd(run, totalRuns); }, this);
    CarSelectionService::CarPurchased().Subscribe(
        [this](const std::string& car, int price) { analytics_->CarPurchased(car, price); }, this);
    CarSelectionService::CarSelected().Subscribe([this](const std::string& car) { analytics_->CarSelected(car); }, this);
    CarSelectionService::CarRepaired().Subscribe(
        [this](const std::string& car, int price) { analytics_->CarRepaired(car, price); }, this);
    CarSelectionService::CarBroken().Subscribe([this](const std::string& car) { analytics_->CarBroken(car); }, this);
    dailyMissions_->MissionClaimed().Subscribe(
        [this](const std::string& mission, int coins) { analytics_->DailyMissionClaimed(mission, coins); }, this);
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
