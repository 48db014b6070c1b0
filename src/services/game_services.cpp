// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "ads/advertising.h"
#include "analytics/analytics_events.h"
#include "analytics/analytics_initializer.h"
#include "platform/core/app.h"
#include "platform/core/assert.h"
#include "platform/core/engine.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/car_selection_service.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "profile/save_protector.h"

namespace rl {

GameServices::GameServices() {
    RL_ASSERT(live_ == nullptr, "one owner of the game's services at a time");
    live_ = this;
    // ---- the profile's family: the profile loads on first use (or before the first scene)
    saveProtector_ = std::make_unique<SaveProtector>();
    profile_ = std::make_unique<PlayerProfile>(*saveProtector_);
    nuts_ = std::make_unique<NutWallet>(*profile_);
    coins_ = std::make_unique<CoinWallet>(*profile_, *nuts_);
    carSelection_ = std::make_unique<CarSelectionService>(*profile_, *coins_, *nuts_);
    // ---- analytics
    analytics_ = std::make_unique<AnalyticsEvents>(*profile_, *carSelection_, quality_);
    // ---- advertising
    advertising_ = std::make_unique<Advertising>(*analytics_, *profile_);
    // ---- the profile's family: the daily missions
    // They hear the pickups and the completed runs from the start; they count them once
    // initialized.
    dailyMissions_ = std::make_unique<DailyMissionService>(*profile_, *coins_);
    DailyMissionService* missions = dailyMissions_.get();
    coins_->CoinCollected().Subscribe([missions](int amount, bool risky) { missions->OnCoinCollected(amount, risky); },
                                      missions);
    nuts_->NutCollected().Subscribe([missions](int amount) { missions->OnNutCollected(amount); }, missions);
    profile_->RunCompleted().Subscribe([missions](const RunSummaryData& run) { missions->OnRunCompleted(run); },
                                       missions);
    WireAnalytics();
}

GameServices::~GameServices() {
    UnwireAnalytics();
    // ---- the profile's family: the daily missions
    coins_->CoinCollected().Unsubscribe(dailyMissions_.get());
    nuts_->NutCollected().Unsubscribe(dailyMissions_.get());
    profile_->RunCompleted().Unsubscribe(dailyMissions_.get());
    dailyMissions_.reset();
    // ---- advertising
    advertising_.reset();
    // ---- analytics
    SceneManager::sceneLoaded().Unsubscribe(&firstSceneLoaded_);
    analytics_.reset();
    // ---- the profile's family (the save protector wipes its keys as it goes)
    carSelection_.reset();
    coins_.reset();
    nuts_.reset();
    profile_.reset();
    saveProtector_.reset();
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
    // ---- audio: the persistent object is there before the first scene, so the scene's
    // music and button sounds start with it
    audio_.Bootstrap();
    // ---- the graphics tier: the first scene's lights and road read it as they are made
    quality_.ApplyAtStartup();
    // ---- the profile's family
    profile_->EnsureLoaded();
    dailyMissions_->Initialize();
    // The --stats lines, once a process, from whichever owner is live when they are printed.
    static const bool reported = [] {
        Application::AddStatsReporter([] { return GameServices::Live() ? Services().quality().StatsLine() : std::string(); });
        Application::AddStatsReporter([] { return GameServices::Live() ? Services().audio().StatsLine() : std::string(); });
        return true;
    }();
    (void)reported;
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
    profile_->IntegrityIssueFound().Subscribe([this](const std::string& tag) { analytics_->IntegrityIssue(tag); },
                                                   this);
    profile_->RunRecorded().Subscribe(
        [this](const RunSummaryData& run, int totalRuns) { analytics_->KeepRaceEnd(run, totalRuns); }, this);
    carSelection_->CarPurchased().Subscribe(
        [this](const std::string& car, int price) { analytics_->CarPurchased(car, price); }, this);
    carSelection_->CarSelected().Subscribe([this](const std::string& car) { analytics_->CarSelected(car); }, this);
    carSelection_->CarRepaired().Subscribe(
        [this](const std::string& car, int price) { analytics_->CarRepaired(car, price); }, this);
    carSelection_->CarBroken().Subscribe([this](const std::string& car) { analytics_->CarBroken(car); }, this);
    dailyMissions_->MissionClaimed().Subscribe(
        [this](const std::string& mission, int coins) { analytics_->DailyMissionClaimed(mission, coins); }, this);
}

void GameServices::UnwireAnalytics() {
    profile_->IntegrityIssueFound().Unsubscribe(this);
    profile_->RunRecorded().Unsubscribe(this);
    carSelection_->CarPurchased().Unsubscribe(this);
    carSelection_->CarSelected().Unsubscribe(this);
    carSelection_->CarRepaired().Unsubscribe(this);
    carSelection_->CarBroken().Unsubscribe(this);
    dailyMissions_->MissionClaimed().Unsubscribe(this);
}

GameServices& Services() {
    RL_ASSERT(GameServices::live_ != nullptr, "the game's services are reached before main or the test made them");
    return *GameServices::live_;
}

}  // namespace rl
