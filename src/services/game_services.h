#pragma once
// The one owner of the game's process-wide services: the player's profile and wallets, the
// car selection, the daily missions, analytics, audio, advertising and the graphics tier.
// `main` creates one for the life of the process and each test creates a fresh one, so a
// test starts as a new process would, with nothing to reset by hand.
//
// The services below it (floor 1) never reach for the owner: it hands each one the peers it
// needs when it builds them. The floors above reach it through Services().
#include <memory>

#include "audio/audio_manager.h"
#include "settings/graphics_quality.h"

namespace rl {

class Advertising;
class AnalyticsEvents;
class CarSelectionService;
class CoinWallet;
class DailyMissionService;
class NutWallet;
class PlayerProfile;
class SaveProtector;

class GameServices {
public:
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // True while an owner lives.
    static bool Live() { return live_ != nullptr; }

    // ---- the profile's family
    SaveProtector& saveProtector() { return *saveProtector_; }
    PlayerProfile& profile() { return *profile_; }
    NutWallet& nuts() { return *nuts_; }
    CoinWallet& coins() { return *coins_; }
    CarSelectionService& carSelection() { return *carSelection_; }
    DailyMissionService& dailyMissions() { return *dailyMissions_; }

    // ---- analytics
    AnalyticsEvents& analytics() { return *analytics_; }
    // From the game's first start-up wave: the first scene loaded gets the initializer that
    // starts the SDK, unless it was built with one.
    void StartAnalyticsWithFirstScene();

    // ---- advertising
    Advertising& advertising() { return *advertising_; }

    // Before the first scene of the game is built: advertising, audio's persistent object,
    // the graphics tier, then the profile loaded (and the login registered) and the daily
    // missions drawn and counting.
    void BeforeFirstScene();

    // ---- the graphics tier, applied before the first scene loads
    GraphicsQuality& quality() { return quality_; }

    // ---- audio: all the game's sound; its voices live on a persistent object made before
    // the first scene
    AudioManager& audio() { return audio_; }

private:
    // Built first and gone last: the other services may be told of sounds to the end.
    GraphicsQuality quality_;
    AudioManager audio_;

    friend GameServices& Services();
    // The profile's family raises what analytics reports (see the .cpp).
    void WireAnalytics();
    void UnwireAnalytics();

    // ---- the profile's family (and its daily missions, below)
    std::unique_ptr<SaveProtector> saveProtector_;
    std::unique_ptr<PlayerProfile> profile_;
    std::unique_ptr<NutWallet> nuts_;
    std::unique_ptr<CoinWallet> coins_;
    std::unique_ptr<CarSelectionService> carSelection_;

    // ---- analytics
    std::unique_ptr<AnalyticsEvents> analytics_;
    bool firstSceneLoaded_ = false;

    // ---- advertising
    std::unique_ptr<Advertising> advertising_;

    // ---- the profile's family
    std::unique_ptr<DailyMissionService> dailyMissions_;

    static inline GameServices* live_ = nullptr;
};

// The live owner. There is always one while the game or a test runs; reaching for it with
// none is a wiring fault and asserts.
GameServices& Services();

}  // namespace rl
