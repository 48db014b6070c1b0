// The owner of the game's services that tests and benchmarks start again at will.
#include "fresh_services.h"

#include <memory>

#include "ads/ad_manager.h"
#include "ads/ad_settings.h"
#include "analytics/analytics_events.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "profile/save_protector.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

std::unique_ptr<GameServices>& Owner() {
    static std::unique_ptr<GameServices> owner;
    return owner;
}

// What still lives outside the owner is forgotten here, as a new process would forget it.
void ForgetProcessState() {
    CoinWallet::ResetForTests();
    SaveProtector::ResetForTests();
    CarSelectionService::ResetRuntimeState();
    DailyMissionService::ResetRuntimeState();
    AnalyticsEvents::ResetForTests();
    ADManager::ResetForTests();
    AdSettings::ResetForTests();
}

}  // namespace

void FreshInstall() {
    Owner().reset();
    PlayerProfile::ResetForTests();
    ForgetProcessState();
    Owner() = std::make_unique<GameServices>();
}

void RestartProcess() {
    Owner().reset();
    PlayerProfile::RestartForTests();
    ForgetProcessState();
    Owner() = std::make_unique<GameServices>();
}

}  // namespace rl::test
