#pragma once
// The one way the game sends analytics: one named operation per game event, turned into
// the SDK's design, progression, resource and ad events with fixed ids. Events due before
// the SDK is initialised are dropped, except integrity tags, which wait for
// AfterInitialize. A few per-run counters of the abilities are sent with the run's end.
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

class AnalyticsEvents {
public:
    static constexpr int RaceMilestones[] = {1, 3, 5, 10, 25, 50, 100, 250, 500};

    // Run.
    static void RaceStarted(const std::string& carId);
    static void RaceCrashed(CrashKind kind);
    // A car found off the road (through it, far above it, off its spot): "Race:CrashBy:LeftRoad".
    static void RaceLeftRoad();
    static void RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly, int totalRaces);
    // Called by the profile as it completes a run, before it saves it: writes down what
    // RaceEnded will need beyond the saved run (the car, the ability counters, the cause),
    // so that AfterInitialize of the next start can send a report a kill cut off.
    static void KeepRaceEnd(const RunSummaryData& run, int totalRaces);
    // Where that is kept until the report is sent, in the data folder.
    static std::string PendingRaceEndPath();
    // The key of a run's report: the profile's id and the run's completion time.
    static std::string RaceEndKey(const std::string& profileId, const std::string& completedUtc);
    static void RaceQuit(float distance);
    static void RaceRevivedByAd();

    // Abilities.
    static void NitroUsed();
    static void ShieldSaved();
    static void ReviveAbilityUsed();
    static void FlyTakeOff();
    static void FlyDenied();
    static void FlyAirTime(float seconds);
    static void FlyGasEmpty();

    // Garage and economy.
    static void CarPurchased(const std::string& carId, int priceCoins);
    static void CarSelected(const std::string& carId);
    static void CarRepaired(const std::string& carId, int price);
    static void CarBroken(const std::string& carId);
    static void DailyMissionClaimed(const std::string& missionId, int rewardCoins);

    // Tutorial.
    static void TutorialStarted(const std::string& tutorialId);
    static void TutorialCompleted(const std::string& tutorialId);

    // Advertisements.
    static void AdOffered(RewardedAdType type);
    static void AdShown(RewardedAdType type);
    static void AdClicked(RewardedAdType type);
    static void AdRewarded(RewardedAdType type);
    static void AdNotAvailable(RewardedAdType type);
    static void AdFailed(RewardedAdType type);
    static void AdRewardGranted(RewardedAdType type, int coinsOrNuts);

    // Integrity.
    static void IntegrityIssue(const std::string& tag);

    // Sent without a readiness check.
    static void Design(const std::string& eventId);
    static void Design(const std::string& eventId, double value);
    static void Source(const std::string& currency, int amount, const std::string& itemType, const std::string& itemId);
    static void Sink(const std::string& currency, int amount, const std::string& itemType, const std::string& itemId);

    static bool Ready();
    // Run by the initializer once the SDK is up: dimension 1, the held-back tags, then the
    // report of a saved run that the last session did not finish sending.
    static void AfterInitialize();
    static void ResetRuntimeState();

    // "01" .. "08": 200 m per zone.
    static int Zone(float distance);
    // To the nearest tenth, halves to even (2.25 -> 2.2, 2.35 -> 2.4).
    static double Tenths(float seconds);

    // Per-run counters, read by tests and --stats.
    static int nitroUses();
    static int flyTakeOffs();
    static int flyDenied();
    static float flyAirTime();
    static const std::string& crashCause();
    static const std::vector<std::string>& pendingIntegrityIssues();

    static const std::vector<AnalyticsRecord>& Recorded();
    // Forgets the state in memory, as a new process would; the file of a pending report stays.
    static void ResetForTests();
};

}  // namespace rl
