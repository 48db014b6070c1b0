#include "analytics/analytics_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "menu/graphics_quality.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "profile/player_profile.h"
#include "world/ai_car.h"

namespace rl {

namespace {

constexpr size_t kRecordCap = 1000;

struct State {
    std::vector<std::string> pendingIntegrityIssues;
    int nitroUses = 0;
    int flyTakeOffs = 0;
    int flyDenied = 0;
    float flyAirTime = 0.0f;
    std::string crashCause = "Other";
    std::vector<AnalyticsRecord> recorded;
};

State& S() {
    static State s;
    return s;
}

void Record(const char* name, std::string detail = {}) {
    auto& r = S().recorded;
    // A long session must not grow this without end: the older half goes.
    if (r.size() >= kRecordCap) r.erase(r.begin(), r.begin() + long(kRecordCap / 2));
    r.push_back({name, std::move(detail)});
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string ThreeDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

void AdEvent(AdAction action, RewardedAdType type, AdError error = AdError::None) {
    if (!AnalyticsEvents::Ready()) return;
    Analytics().AdEvent(action, AdKind::RewardedVideo, Lower(RewardedVideo().NetworkName()),
                        Lower(RewardedAdTypeName(type)), error);
}

}  // namespace

constexpr int AnalyticsEvents::RaceMilestones[];

bool AnalyticsEvents::Ready() { return Analytics().IsInitialized(); }

void AnalyticsEvents::AfterInitialize() {
    Record("AfterInitialize");
    Analytics().SetCustomDimension01(GraphicsQuality::IsHigh() ? "High" : "Low");
    std::vector<std::string> tags;
    tags.swap(S().pendingIntegrityIssues);
    for (const std::string& tag : tags) Design("Integrity:" + tag);
}

void AnalyticsEvents::ResetRuntimeState() {
    S().nitroUses = 0;
    S().crashCause = "Other";
}

int AnalyticsEvents::Zone(float distance) {
    if (!(distance > 0.0f)) return 1;
    return int(std::clamp(std::floor(double(distance) / 200.0) + 1.0, 1.0, 8.0));
}

double AnalyticsEvents::Tenths(float seconds) {
    // In float, as the counter is kept: 2.35f * 10 is 23.5f, which rounds to 24.
    const float tens = seconds * 10.0f;
    return double(std::nearbyint(tens)) / 10.0;
}

// --- run ---

void AnalyticsEvents::RaceStarted(const std::string& carId) {
    Record("RaceStarted", carId);
    State& s = S();
    s.nitroUses = s.flyTakeOffs = s.flyDenied = 0;
    s.flyAirTime = 0.0f;
    s.crashCause = "Other";
    if (!Ready()) return;
    Analytics().ProgressionEvent(ProgressionStatus::Start, "Race");
    Design("Race:Car:" + carId);
}

void AnalyticsEvents::RaceCrashed(const GameObject* hazard) {
    std::string& cause = S().crashCause;
    if (!hazard) cause = "Flip";
    else if (hazard->GetComponentInParent<AICar>(true)) cause = "Traffic";
    else cause = "Obstacle";
    Record("RaceCrashed", cause);
}

void AnalyticsEvents::RaceLeftRoad() {
    S().crashCause = "LeftRoad";
    Record("RaceCrashed", S().crashCause);
}

void AnalyticsEvents::RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly,
                                int totalRaces) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "car=%s score=%d distance=%.1f nitro=%d fly=%d races=%d", carId.c_str(), run.score,
                  run.distance, hasNitro ? 1 : 0, hasFly ? 1 : 0, totalRaces);
    Record("RaceEnded", buf);
    if (!Ready()) return;
    const State& s = S();
    Analytics().ProgressionEvent(ProgressionStatus::Fail, "Race", run.score);
    Design("Race:Distance", run.distance);
    Design("Race:Duration", run.durationSeconds);
    Design("Race:CarDistance:" + carId, run.distance);
    Design("Race:Zone:" + TwoDigits(Zone(run.distance)));
    Design("Race:CrashBy:" + s.crashCause);
    Design("Race:NearMisses", run.nearMisses);
    Design("Race:Gates", run.gatesPassed);
    if (run.newBestDistance) Design("Race:NewBestDistance", run.distance);
    if (hasNitro) Design("Ability:Nitro:UsesPerRace", s.nitroUses);
    if (hasFly) {
        Design("Ability:Fly:TakeOffsPerRace", s.flyTakeOffs);
        Design("Ability:Fly:AirTimePerRace", Tenths(s.flyAirTime));
        Design("Ability:Fly:DeniedPerRace", s.flyDenied);
    }
    if (run.coinsCollected > 0) Source("Coins", run.coinsCollected, "Gameplay", "Race");
    if (run.nutsCollected > 0) Source("Nuts", run.nutsCollected, "Gameplay", "Race");
    if (std::find(std::begin(RaceMilestones), std::end(RaceMilestones), totalRaces) != std::end(RaceMilestones))
        Design("Milestone:Races:" + ThreeDigits(totalRaces));
}

void AnalyticsEvents::RaceQuit(float distance) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", distance);
    Record("RaceQuit", buf);
    if (Ready()) Design("Race:Quit", distance);
}

void AnalyticsEvents::RaceRevivedByAd() {
    Record("RaceRevivedByAd");
    if (Ready()) Design("Race:Revive:Ad");
}

// --- abilities ---

void AnalyticsEvents::NitroUsed() { ++S().nitroUses; }
void AnalyticsEvents::FlyTakeOff() { ++S().flyTakeOffs; }
void AnalyticsEvents::FlyDenied() { ++S().flyDenied; }

void AnalyticsEvents::FlyAirTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.0f) S().flyAirTime += seconds;
}

void AnalyticsEvents::ShieldSaved() {
    Record("ShieldSaved");
    if (Ready()) Design("Ability:Shield:Saved");
}

void AnalyticsEvents::ReviveAbilityUsed() {
    Record("ReviveAbilityUsed");
    if (Ready()) Design("Ability:Revive:Used");
}

void AnalyticsEvents::FlyGasEmpty() {
    Record("FlyGasEmpty");
    if (Ready()) Design("Ability:Fly:GasEmpty");
}

// --- garage and economy ---

void AnalyticsEvents::CarPurchased(const std::string& carId, int priceCoins) {
    Record("CarPurchased", carId + " " + std::to_string(priceCoins));
    if (!Ready()) return;
    Sink("Coins", priceCoins, "Car", carId);
    Design("Garage:Buy:" + carId);
    const PlayerProfileData& p = PlayerProfile::Data();
    if (p.ownedCarIds.size() == 2) Design("Garage:FirstBuy", p.totalRuns);
}

void AnalyticsEvents::CarSelected(const std::string& carId) {
    Record("CarSelected", carId);
    if (Ready()) Design("Garage:Select:" + carId);
}

void AnalyticsEvents::CarRepaired(const std::string& carId, int price) {
    Record("CarRepaired", carId + " " + std::to_string(price));
    if (!Ready()) return;
    if (price > 0) Sink("Nuts", price, "Repair", carId);
    Design("Garage:Repair:" + carId);
}

void AnalyticsEvents::CarBroken(const std::string& carId) {
    Record("CarBroken", carId);
    if (Ready()) Design("Garage:Broken:" + carId);
}

void AnalyticsEvents::DailyMissionClaimed(const std::string& missionId, int rewardCoins) {
    Record("DailyMissionClaimed", missionId + " " + std::to_string(rewardCoins));
    if (!Ready()) return;
    Source("Coins", rewardCoins, "DailyMission", missionId);
    Design("DailyMission:Claimed:" + missionId);
}

// --- tutorial ---

void AnalyticsEvents::TutorialStarted(const std::string& tutorialId) {
    Record("TutorialStarted", tutorialId);
    if (Ready()) Design("Tutorial:" + tutorialId + ":Started");
}

void AnalyticsEvents::TutorialCompleted(const std::string& tutorialId) {
    Record("TutorialCompleted", tutorialId);
    if (Ready()) Design("Tutorial:" + tutorialId + ":Completed");
}

// --- advertisements ---

void AnalyticsEvents::AdOffered(RewardedAdType type) {
    Record("AdOffered", RewardedAdTypeName(type));
    if (Ready()) Design(std::string("Ad:Offer:") + RewardedAdTypeName(type));
}

void AnalyticsEvents::AdShown(RewardedAdType type) {
    Record("AdShown", RewardedAdTypeName(type));
    AdEvent(AdAction::Show, type);
}

void AnalyticsEvents::AdClicked(RewardedAdType type) {
    Record("AdClicked", RewardedAdTypeName(type));
    AdEvent(AdAction::Clicked, type);
}

void AnalyticsEvents::AdRewarded(RewardedAdType type) {
    Record("AdRewarded", RewardedAdTypeName(type));
    AdEvent(AdAction::RewardReceived, type);
}

void AnalyticsEvents::AdNotAvailable(RewardedAdType type) {
    Record("AdNotAvailable", RewardedAdTypeName(type));
    AdEvent(AdAction::FailedShow, type, AdError::NoFill);
}

void AnalyticsEvents::AdFailed(RewardedAdType type) {
    Record("AdFailed", RewardedAdTypeName(type));
    AdEvent(AdAction::FailedShow, type, AdError::Unknown);
}

void AnalyticsEvents::AdRewardGranted(RewardedAdType type, int coinsOrNuts) {
    Record("AdRewardGranted", std::string(RewardedAdTypeName(type)) + " " + std::to_string(coinsOrNuts));
    if (coinsOrNuts <= 0 || !Ready()) return;
    if (type == RewardedAdType::Nuts) Source("Nuts", coinsOrNuts, "Ad", "RewardedNuts");
    else if (type == RewardedAdType::Coins) Source("Coins", coinsOrNuts, "Ad", "RewardedCoins");
}

// --- integrity ---

void AnalyticsEvents::IntegrityIssue(const std::string& tag) {
    Record("IntegrityIssue", tag);
    if (Ready()) Design("Integrity:" + tag);
    else S().pendingIntegrityIssues.push_back(tag);
}

// --- generic ---

void AnalyticsEvents::Design(const std::string& eventId) { Analytics().DesignEvent(eventId); }
void AnalyticsEvents::Design(const std::string& eventId, double value) { Analytics().DesignEvent(eventId, value); }

void AnalyticsEvents::Source(const std::string& currency, int amount, const std::string& itemType,
                             const std::string& itemId) {
    Analytics().ResourceEvent(ResourceFlow::Source, currency, float(amount), itemType, itemId);
}

void AnalyticsEvents::Sink(const std::string& currency, int amount, const std::string& itemType,
                           const std::string& itemId) {
    Analytics().ResourceEvent(ResourceFlow::Sink, currency, float(amount), itemType, itemId);
}

// --- state ---

int AnalyticsEvents::nitroUses() { return S().nitroUses; }
int AnalyticsEvents::flyTakeOffs() { return S().flyTakeOffs; }
int AnalyticsEvents::flyDenied() { return S().flyDenied; }
float AnalyticsEvents::flyAirTime() { return S().flyAirTime; }
const std::string& AnalyticsEvents::crashCause() { return S().crashCause; }
const std::vector<std::string>& AnalyticsEvents::pendingIntegrityIssues() { return S().pendingIntegrityIssues; }
const std::vector<AnalyticsRecord>& AnalyticsEvents::Recorded() { return S().recorded; }

void AnalyticsEvents::ResetForTests() { S() = State(); }

namespace {
// Process start: the counters and the crash cause start fresh.
const StartupHookRegistrar reset(StartupWave::SubsystemRegistration, [] { AnalyticsEvents::ResetRuntimeState(); });
}  // namespace

}  // namespace rl
