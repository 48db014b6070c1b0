#pragma once
// The one way the game sends analytics: one named operation per game event, turned into
// the SDK's design, progression, resource and ad events with fixed ids. Events due before
// the SDK is initialised are dropped, except integrity tags, which wait for
// AfterInitialize. A few per-run counters of the abilities are sent with the run's end.
// One lives in the services' owner; the counters and records are its own.
#include <memory>
#include <string>
#include <vector>

#include "analytics/rewarded_ad_type.h"
#include "profile/run_summary_data.h"

namespace rl {

// What a run ended against, as the caller that saw the crash tells it.
enum class CrashKind { Flip = 0, Traffic = 1, Obstacle = 2 };

// The facade's calls in the order they were made (the last ones), for tests and --stats.
struct AnalyticsRecord {
    std::string name;
    std::string detail;
};

class CarSelectionService;
class GraphicsQuality;
class PlayerProfile;

class AnalyticsEvents {
public:
    static constexpr int RaceMilestones[] = {1, 3, 5, 10, 25, 50, 100, 250, 500};

    // Run.
    void RaceStarted(const std::string& carId);
    void RaceCrashed(CrashKind kind);
    // A car found off the road (through it, far above it, off its spot): "Race:CrashBy:LeftRoad".
    void RaceLeftRoad();
    void RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly, int totalRaces);
    // Heard as the profile completes a run, before it saves it: writes down what
    // RaceEnded will need beyond the saved run (the car, the ability counters, the cause),
    // so that AfterInitialize of the next start can send a report a kill cut off.
    void KeepRaceEnd(const RunSummaryData& run, int totalRaces);
    // Where that is kept until the report is sent, in the data folder.
    static std::string PendingRaceEndPath();
    // The key of a run's report: the profile's id and the run's completion time.
    static std::string RaceEndKey(const std::string& profileId, const std::string& completedUtc);
    void RaceQuit(float distance);
    void RaceRevivedByAd();

    // Abilities.
    void NitroUsed();
    void ShieldSaved();
    void ReviveAbilityUsed();
    void FlyTakeOff();
    void FlyDenied();
    void FlyAirTime(float seconds);
    void FlyGasEmpty();

    // Garage and economy.
    void CarPurchased(const std::string& carId, int priceCoins);
    void CarSelected(const std::string& carId);
    void CarRepaired(const std::string& carId, int price);
    void CarBroken(const std::string& carId);
    void DailyMissionClaimed(const std::string& missionId, int rewardCoins);

    // Tutorial.
    void TutorialStarted(const std::string& tutorialId);
    void TutorialCompleted(const std::string& tutorialId);

    // Advertisements.
    void AdOffered(RewardedAdType type);
    void AdShown(RewardedAdType type);
    void AdClicked(RewardedAdType type);
    void AdRewarded(RewardedAdType type);
    void AdNotAvailable(RewardedAdType type);
    void AdFailed(RewardedAdType type);
    void AdRewardGranted(RewardedAdType type, int coinsOrNuts);

    // Integrity.
    void IntegrityIssue(const std::string& tag);

    // Sent without a readiness check.
    static void Design(const std::string& eventId);
    static void Design(const std::string& eventId, double value);
    static void Source(const std::string& currency, int amount, const std::string& itemType, const std::string& itemId);
    static void Sink(const std::string& currency, int amount, const std::string& itemType, const std::string& itemId);

    static bool Ready();
    // Run by the initializer once the SDK is up: dimension 1, the held-back tags, then the
    // report of a saved run that the last session did not finish sending.
    void AfterInitialize();

    // "01" .. "08": 200 m per zone.
    static int Zone(float distance);
    // To the nearest tenth, halves to even (2.25 -> 2.2, 2.35 -> 2.4).
    static double Tenths(float seconds);

    // Per-run counters, read by tests and --stats.
    int nitroUses();
    int flyTakeOffs();
    int flyDenied();
    float flyAirTime();
    const std::string& crashCause();
    const std::vector<std::string>& pendingIntegrityIssues();

    const std::vector<AnalyticsRecord>& Recorded();

    AnalyticsEvents(PlayerProfile& profile, CarSelectionService& carSelection, const GraphicsQuality& quality);
    ~AnalyticsEvents();
    AnalyticsEvents(const AnalyticsEvents&) = delete;
    AnalyticsEvents& operator=(const AnalyticsEvents&) = delete;

private:
    struct State;
    State& S() { return *state_; }
    void Record(const char* name, std::string detail = {});
    void SendKeptRaceEnd();
    PlayerProfile& profile_;
    CarSelectionService& carSelection_;
    const GraphicsQuality& quality_;
    std::unique_ptr<State> state_;
};

}  // namespace rl
