#include "profile/player_profile.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/utc_clock.h"

namespace rl {

namespace {
struct ProfileState {
    std::unique_ptr<PlayerProfileData> data;
    RunSummaryData currentRun;
    Event<> profileChanged;
    Event<const RunSummaryData&> runCompleted;
};
ProfileState& S() {
    static ProfileState s;
    return s;
}

constexpr double kMaxFloat = 3.4028234663852886e38;
}  // namespace

void PlayerProfile::EnsureLoaded() {
    if (!S().data) S().data = std::make_unique<PlayerProfileData>();
}

PlayerProfileData& PlayerProfile::Data() {
    EnsureLoaded();
    return *S().data;
}

void PlayerProfile::Save() {
    EnsureLoaded();
    ++saveCount_;
}

Event<>& PlayerProfile::ProfileChanged() { return S().profileChanged; }
Event<const RunSummaryData&>& PlayerProfile::RunCompleted() { return S().runCompleted; }

int32_t PlayerProfile::AddWithoutOverflow(int32_t current, int32_t amount) {
    int64_t sum = static_cast<int64_t>(current) + amount;
    return sum >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(sum);
}

float PlayerProfile::AddWithoutOverflow(float current, float amount) {
    double sum = static_cast<double>(current) + amount;
    return sum >= kMaxFloat ? static_cast<float>(kMaxFloat) : static_cast<float>(sum);
}

void PlayerProfile::BeginRun() {
    EnsureLoaded();
    S().currentRun = RunSummaryData{};
    runActive_ = true;
    S().data->lastPlayedUtc = UtcClock::NowRoundTrip();
    S().profileChanged.Invoke();
}

RunSummaryData& PlayerProfile::CurrentRun() {
    EnsureLoaded();
    return S().currentRun;
}

void PlayerProfile::AdvanceRun(float deltaTime, float distancePerSecond) {
    if (!(deltaTime > 0.0f) || !runActive_) return;
    RunSummaryData& run = S().currentRun;
    run.durationSeconds += deltaTime;
    run.distance += std::fabs(distancePerSecond) * deltaTime;
}

void PlayerProfile::RecordGate() {
    if (runActive_) S().currentRun.gatesPassed = AddWithoutOverflow(S().currentRun.gatesPassed, 1);
}

void PlayerProfile::RecordScore(int points) {
    if (points <= 0 || !runActive_) return;
    S().currentRun.score = AddWithoutOverflow(S().currentRun.score, points);
}

void PlayerProfile::RecordNearMiss(int scoreAwarded) {
    if (!runActive_) return;
    RunSummaryData& run = S().currentRun;
    run.nearMisses = AddWithoutOverflow(run.nearMisses, 1);
    run.nearMissScore = AddWithoutOverflow(run.nearMissScore, scoreAwarded < 0 ? 0 : scoreAwarded);
}

void PlayerProfile::CollectCoins(int amount) {
    if (amount <= 0) return;
    PlayerProfileData& d = Data();
    d.totalCoinsCollected = AddWithoutOverflow(d.totalCoinsCollected, amount);
    d.totalCoins = AddWithoutOverflow(d.totalCoins, amount);
    d.lifetimeCoins = AddWithoutOverflow(d.lifetimeCoins, amount);
    if (runActive_) S().currentRun.coinsCollected = AddWithoutOverflow(S().currentRun.coinsCollected, amount);
    S().profileChanged.Invoke();
}

void PlayerProfile::CollectNuts(int amount) {
    if (amount <= 0) return;
    PlayerProfileData& d = Data();
    d.totalNutsCollected = AddWithoutOverflow(d.totalNutsCollected, amount);
    d.totalNuts = AddWithoutOverflow(d.totalNuts, amount);
    d.lifetimeNuts = AddWithoutOverflow(d.lifetimeNuts, amount);
    if (runActive_) S().currentRun.nutsCollected = AddWithoutOverflow(S().currentRun.nutsCollected, amount);
    S().profileChanged.Invoke();
}

RunSummaryData PlayerProfile::CopyRun(const RunSummaryData* source) { return source ? *source : RunSummaryData{}; }

RunSummaryData PlayerProfile::CompleteRun(int finalScore) {
    PlayerProfileData& d = Data();
    if (!runActive_) return CopyRun(&d.lastRun);
    RunSummaryData& run = S().currentRun;
    run.score = finalScore < 0 ? 0 : finalScore;
    run.completedUtc = UtcClock::NowRoundTrip();

    run.newLongestRun = d.longestRunSeconds < run.durationSeconds;
    run.newBestDistance = d.bestDistance < run.distance;
    run.newBestScore = d.bestScore < run.score;
    if (run.newBestScore) d.bestScore = run.score;
    if (run.newLongestRun) d.longestRunSeconds = run.durationSeconds;
    if (run.newBestDistance) d.bestDistance = run.distance;

    d.totalRuns = AddWithoutOverflow(d.totalRuns, 1);
    d.totalScore = AddWithoutOverflow(d.totalScore, run.score);
    d.totalGatesPassed = AddWithoutOverflow(d.totalGatesPassed, run.gatesPassed);
    d.totalNearMisses = AddWithoutOverflow(d.totalNearMisses, run.nearMisses);
    d.totalNearMissScore = AddWithoutOverflow(d.totalNearMissScore, run.nearMissScore);
    d.totalPlaySeconds = AddWithoutOverflow(d.totalPlaySeconds, run.durationSeconds);
    d.totalDistance = AddWithoutOverflow(d.totalDistance, run.distance);

    d.lastPlayedUtc = run.completedUtc;
    d.lastRun = CopyRun(&run);
    runActive_ = false;
    Save();

    RunSummaryData announced = CopyRun(&run);
    S().runCompleted.Invoke(announced);
    S().profileChanged.Invoke();
    return announced;
}

void PlayerProfile::ResetForTests() {
    S().data.reset();
    S().currentRun = RunSummaryData{};
    S().profileChanged.Clear();
    S().runCompleted.Clear();
    runActive_ = false;
    saveCount_ = 0;
}

}  // namespace rl
