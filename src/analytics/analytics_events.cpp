/*
 * Turns game events into calls of the analytics SDK. Apart from the ability counters, an event
 * method first notes itself in a capped list and then sends if the SDK is ready. The counters and
 * the crash cause gather in State from RaceStarted on and go out with the race-end report. A small
 * file guards that report: KeepRaceEnd writes it while the run is open, RaceEnded deletes it after
 * sending, and AfterInitialize sends a leftover at the next start under the same key. Both routes
 * go through SendRaceEnd, so a resent report is built the same way as the first.
 */
#include "analytics/analytics_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "settings/graphics_quality.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "platform/storage/files.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"

namespace rl {

namespace {

// Reaching this drops the older 500 entries at once, so from then on the list swings between 501
// and 1000 instead of shifting on each new entry.
constexpr size_t kRecordCap = 1000;

}  // namespace

// The counters, the crash cause and the car id belong to one run and are set anew by RaceStarted;
// the held-back tags and the recorded calls outlive runs.
struct AnalyticsEvents::State {
    // Tags reported before the SDK was ready, in order of arrival; AfterInitialize empties the
    // list.
    std::vector<std::string> pendingIntegrityIssues;
    int nitroUses = 0;
    int flyTakeOffs = 0;
    int flyDenied = 0;
    float flyAirTime = 0.0f;
    // Stays "Other" when a run ends with neither RaceCrashed nor RaceLeftRoad called; otherwise
    // the last of those calls wins.
    std::string crashCause = "Other";
    std::vector<AnalyticsRecord> recorded;
    // The run RaceStarted opened, until RaceEnded.
    bool raceOpen = false;
    // The id as RaceStarted got it; KeepRaceEnd looks it up in the catalogue and may store another
    // car's id in its place.
    std::string raceCarId;
    // The completion time of the run whose report is kept on disk (KeepRaceEnd).
    std::string keptCompletedUtc;
};

namespace {

// What a race-end report needs besides the run record itself.
struct RaceEndExtras {
    // RaceEnded fills this struct by position, so a field added or moved here must be matched in
    // its initialiser. SendKeptRaceEnd fills it by name.
    std::string carId;
    bool hasNitro = false;
    bool hasFly = false;
    int totalRaces = 0;
    std::string crashCause = "Other";
    int nitroUses = 0;
    int flyTakeOffs = 0;
    int flyDenied = 0;
    float flyAirTime = 0.0f;
};


// Pads with zeros to at least two digits, 3 giving "03", so that the zone ids sort in numeric
// order.
std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Same padding to three digits for the milestones: 5 gives "005" and 250 stays "250".
std::string ThreeDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}

// Touches ASCII letters only and does not depend on the locale, so an id comes out the same on any
// device; other bytes pass through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Holds the readiness check for the advertisement events, which is why AdShown, AdFailed and their
// like call it without checking first.
void AdEvent(AdAction action, RewardedAdType type, AdError error = AdError::None) {
    if (!AnalyticsEvents::Ready()) return;
    Analytics().AdEvent(action, AdKind::RewardedVideo, Lower(RewardedVideo().NetworkName()),
                        Lower(RewardedAdTypeName(type)), error);
}

// Declared ahead because RaceEnded calls it before its definition. An empty key sends the events
// ungrouped; resume is false for a first report and true for one sent again after a restart.
void SendRaceEnd(const RunSummaryData& run, const RaceEndExtras& x, const std::string& key, bool resume);

}  // namespace

AnalyticsEvents::AnalyticsEvents(PlayerProfile& profile, CarSelectionService& carSelection,
                                 const GraphicsQuality& quality)
    : profile_(profile), carSelection_(carSelection), quality_(quality), state_(std::make_unique<State>()) {}
AnalyticsEvents::~AnalyticsEvents() = default;

void AnalyticsEvents::Record(const char* name, std::string detail) {
    auto& r = S().recorded;
    // A long session must not grow this without end: the older half goes.
    if (r.size() >= kRecordCap) r.erase(r.begin(), r.begin() + long(kRecordCap / 2));
    r.push_back({name, std::move(detail)});
}

constexpr int AnalyticsEvents::RaceMilestones[];

bool AnalyticsEvents::Ready() { return Analytics().IsInitialized(); }

// Must run once the SDK is initialised, as the Design calls below go out without a readiness
// check.
void AnalyticsEvents::AfterInitialize() {
    Record("AfterInitialize");
    Analytics().SetCustomDimension01(quality_.IsHigh() ? "High" : "Low");
    std::vector<std::string> tags;
    // Swapping empties the shared list before anything is sent, so a second call would not repeat
    // these tags.
    tags.swap(S().pendingIntegrityIssues);
    for (const std::string& tag : tags) Design("Integrity:" + tag);
    SendKeptRaceEnd();
}

int AnalyticsEvents::Zone(float distance) {
    // Written as a negated comparison so that NaN lands in zone 1 together with zero and negative
    // distances.
    if (!(distance > 0.0f)) return 1;
    // Clamped while still a double, so a huge or infinite distance becomes 8 before the conversion
    // to int, which could not hold it. 199 m gives zone 1, 200 m gives 2, and everything from 1400
    // m on is 8.
    return int(std::clamp(std::floor(double(distance) / 200.0) + 1.0, 1.0, 8.0));
}

double AnalyticsEvents::Tenths(float seconds) {
    // In float, as the counter is kept: 2.35f * 10 is 23.5f, which rounds to 24.
    const float tens = seconds * 10.0f;
    // nearbyint follows the current rounding mode; halves go to even only while that is left at
    // its default.
    return double(std::nearbyint(tens)) / 10.0;
}

// --- run ---

void AnalyticsEvents::RaceStarted(const std::string& carId) {
    Record("RaceStarted", carId);
    State& s = S();
    // Reset before the readiness check, so the counters are right even when the SDK comes up in
    // the middle of the run.
    s.nitroUses = s.flyTakeOffs = s.flyDenied = 0;
    s.flyAirTime = 0.0f;
    s.crashCause = "Other";
    // Lets KeepRaceEnd write its file; RaceEnded closes it again.
    s.raceOpen = true;
    s.raceCarId = carId;
    if (!Ready()) return;
    Analytics().ProgressionEvent(ProgressionStatus::Start, "Race");
    Design("Race:Car:" + carId);
}

void AnalyticsEvents::RaceCrashed(CrashKind kind) {
    std::string& cause = S().crashCause;
    // The reference writes straight into the state, where RaceEnded and KeepRaceEnd pick the cause
    // up. Any kind besides Flip and Traffic counts as "Obstacle".
    cause = kind == CrashKind::Flip ? "Flip" : kind == CrashKind::Traffic ? "Traffic" : "Obstacle";
    Record("RaceCrashed", cause);
}

void AnalyticsEvents::RaceLeftRoad() {
    S().crashCause = "LeftRoad";
    // Recorded under the same name as a crash; the detail "LeftRoad" tells the two apart.
    Record("RaceCrashed", S().crashCause);
}

void AnalyticsEvents::RaceEnded(const RunSummaryData& run, const std::string& carId, bool hasNitro, bool hasFly,
                                int totalRaces) {
    char buf[160];
    // This text is only for the record; snprintf cuts it at the buffer's size if a car id is very
    // long.
    std::snprintf(buf, sizeof buf, "car=%s score=%d distance=%.1f nitro=%d fly=%d races=%d", carId.c_str(), run.score,
                  run.distance, hasNitro ? 1 : 0, hasFly ? 1 : 0, totalRaces);
    Record("RaceEnded", buf);
    State& s = S();
    // From here on KeepRaceEnd ignores calls until the next RaceStarted, so a finished run cannot
    // write a new file.
    s.raceOpen = false;
    if (Ready()) {
        // Copies the counters and the cause out of the state, in the order of the struct's fields.
        const RaceEndExtras x{carId,       hasNitro,      hasFly,      totalRaces, s.crashCause,
                              s.nitroUses, s.flyTakeOffs, s.flyDenied, s.flyAirTime};
        // A completed run's report has ids of its own, so that sending it again after a
        // kill cannot count it twice.
        const std::string key =
            run.completedUtc.empty() ? std::string() : RaceEndKey(profile_.Data().profileId, run.completedUtc);
        SendRaceEnd(run, x, key, false);
    }
    // Deletes the file only if it belongs to this very run, and only after the report was handed
    // over: a kill between the two steps leaves the file for the next start.
    if (!s.keptCompletedUtc.empty() && s.keptCompletedUtc == run.completedUtc) {
        s.keptCompletedUtc.clear();
        Files::Delete(PendingRaceEndPath());
    }
}

std::string AnalyticsEvents::PendingRaceEndPath() { return Files::InData("analytics-race-end.json"); }

// Built from saved values alone, so RaceEnded and SendKeptRaceEnd get the same key for the same
// run. Only the digits of the time are kept: "10:20:30" adds "102030".
std::string AnalyticsEvents::RaceEndKey(const std::string& profileId, const std::string& completedUtc) {
    std::string key = "race-" + profileId + "-";
    for (char c : completedUtc)
        if (c >= '0' && c <= '9') key += c;
    return key;
}

void AnalyticsEvents::KeepRaceEnd(const RunSummaryData& run, int totalRaces) {
    State& s = S();
    // Only a run the run controller opened here, while its report can be sent at all.
    if (!s.raceOpen || !Ready() || run.completedUtc.empty()) return;
    // The car as the run controller names it: the selection's catalogue entry, or the
    // default car when the catalogue lacks it.
    const CarCatalog* catalog = carSelection_.Catalog();
    // Without a catalogue the car stays null: the report then keeps the raw id and says the car
    // has neither nitro nor fly.
    const CarDefinition* car = catalog ? catalog->Find(s.raceCarId) : nullptr;
    if (catalog && !car) car = catalog->DefaultCar();
    // SendKeptRaceEnd reads these fields by the same names and rejects the whole file if one is
    // absent or has another type, so change both places together.
    const nlohmann::json kept = {
        {"completedUtc", run.completedUtc},
        {"carId", car ? car->id : s.raceCarId},
        {"hasNitro", car && car->nitro},
        {"hasFly", car && car->fly},
        {"totalRaces", totalRaces},
        {"crashCause", s.crashCause},
        {"nitroUses", s.nitroUses},
        {"flyTakeOffs", s.flyTakeOffs},
        {"flyDenied", s.flyDenied},
        {"flyAirTime", s.flyAirTime},
    };
    // Written whole and renamed, but not flushed to the storage: like the queue it guards
    // against the game being killed, which the page cache outlives, and a flush would add
    // half a save's time to every game over.
    const std::string path = PendingRaceEndPath();
    // A kill during the write leaves the partial text under the ".tmp" name, which the next start
    // does not read. The completion time is remembered only if both steps worked, so RaceEnded
    // deletes nothing it has no file for.
    if (Files::WriteAllText(path + ".tmp", kept.dump()) && Files::Move(path + ".tmp", path))
        s.keptCompletedUtc = run.completedUtc;
    else
        Log::Warning("analytics: the race-end report could not be kept in " + path + " for the next start");
}

void AnalyticsEvents::RaceQuit(float distance) {
    char buf[32];
    // The record gets one decimal; the event below carries the unrounded distance.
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
// Like NitroUsed and FlyDenied, this only counts: nothing is recorded or sent until the race-end
// report.
void AnalyticsEvents::FlyTakeOff() { ++S().flyTakeOffs; }
void AnalyticsEvents::FlyDenied() { ++S().flyDenied; }

void AnalyticsEvents::FlyAirTime(float seconds) {
    // A single NaN or infinity would stay in the sum for the rest of the run, and SendKeptRaceEnd
    // would then refuse the kept file.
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
    const PlayerProfileData& p = profile_.Data();
    // Fires when the profile lists exactly two cars, with the number of runs so far as its value.
    // The purchase must already be in the profile for the count to include the new car.
    if (p.ownedCarIds.size() == 2) Design("Garage:FirstBuy", p.totalRuns);
}

void AnalyticsEvents::CarSelected(const std::string& carId) {
    Record("CarSelected", carId);
    if (Ready()) Design("Garage:Select:" + carId);
}

void AnalyticsEvents::CarRepaired(const std::string& carId, int price) {
    Record("CarRepaired", carId + " " + std::to_string(price));
    if (!Ready()) return;
    // A free repair moves no currency, so it sends the design event below but no resource event.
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
    // The reward enters the economy as a source, with the mission's id as the item, so income can
    // be split by mission.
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
    // An offer is a design event, not an SDK ad event, and so needs its own readiness check.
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

// Used by RewardedAdManager::ShowAd when the placement was not loaded. It shares the FailedShow
// action with AdFailed, and the error code, NoFill here, separates them.
void AnalyticsEvents::AdNotAvailable(RewardedAdType type) {
    Record("AdNotAvailable", RewardedAdTypeName(type));
    AdEvent(AdAction::FailedShow, type, AdError::NoFill);
}

// Used when a requested show ended in an SDK error or ran into its deadline, hence the unspecific
// error code.
void AnalyticsEvents::AdFailed(RewardedAdType type) {
    Record("AdFailed", RewardedAdTypeName(type));
    AdEvent(AdAction::FailedShow, type, AdError::Unknown);
}

void AnalyticsEvents::AdRewardGranted(RewardedAdType type, int coinsOrNuts) {
    Record("AdRewardGranted", std::string(RewardedAdTypeName(type)) + " " + std::to_string(coinsOrNuts));
    // A revive pays 0, so it is recorded but sends no resource event.
    if (coinsOrNuts <= 0 || !Ready()) return;
    if (type == RewardedAdType::Nuts) Source("Nuts", coinsOrNuts, "Ad", "RewardedNuts");
    else if (type == RewardedAdType::Coins) Source("Coins", coinsOrNuts, "Ad", "RewardedCoins");
}

// --- integrity ---

void AnalyticsEvents::IntegrityIssue(const std::string& tag) {
    // Recorded at once even if the tag has to wait; AfterInitialize later sends it without
    // recording it again.
    Record("IntegrityIssue", tag);
    if (Ready()) Design("Integrity:" + tag);
    else S().pendingIntegrityIssues.push_back(tag);
}

// --- generic ---

void AnalyticsEvents::Design(const std::string& eventId) { Analytics().DesignEvent(eventId); }
// Neither overload checks readiness: the caller must have done so. Whole-number counts are
// converted to double on the way in.
void AnalyticsEvents::Design(const std::string& eventId, double value) { Analytics().DesignEvent(eventId, value); }

void AnalyticsEvents::Source(const std::string& currency, int amount, const std::string& itemType,
                             const std::string& itemId) {
    // The amount goes over as a float, which holds whole numbers exactly up to 16,777,216.
    Analytics().ResourceEvent(ResourceFlow::Source, currency, float(amount), itemType, itemId);
}

// The amount is passed as a positive number; the flow argument is what marks it as spent.
void AnalyticsEvents::Sink(const std::string& currency, int amount, const std::string& itemType,
                           const std::string& itemId) {
    Analytics().ResourceEvent(ResourceFlow::Sink, currency, float(amount), itemType, itemId);
}

// --- race-end reports ---

namespace {

void SendRaceEnd(const RunSummaryData& run, const RaceEndExtras& x, const std::string& key, bool resume) {
    AnalyticsSdk& sdk = Analytics();
    // The group must be opened before the first event and closed under the same condition at the
    // end, or events would fall outside it or later ones inside.
    if (!key.empty()) sdk.BeginEventGroup(key, resume);
    // A run has no winning end here, so each finished run is reported as Fail, with its score.
    sdk.ProgressionEvent(ProgressionStatus::Fail, "Race", run.score);
    AnalyticsEvents::Design("Race:Distance", run.distance);
    AnalyticsEvents::Design("Race:Duration", run.durationSeconds);
    AnalyticsEvents::Design("Race:CarDistance:" + x.carId, run.distance);
    // A run of 450 m is in zone 3 and sends "Race:Zone:03".
    AnalyticsEvents::Design("Race:Zone:" + TwoDigits(AnalyticsEvents::Zone(run.distance)));
    AnalyticsEvents::Design("Race:CrashBy:" + x.crashCause);
    AnalyticsEvents::Design("Race:NearMisses", run.nearMisses);
    AnalyticsEvents::Design("Race:Gates", run.gatesPassed);
    if (run.newBestDistance) AnalyticsEvents::Design("Race:NewBestDistance", run.distance);
    // Depends on the car having the ability, not on its use: a nitro car that never fired it
    // reports 0, while a car without nitro reports nothing and does not pull the average down.
    if (x.hasNitro) AnalyticsEvents::Design("Ability:Nitro:UsesPerRace", x.nitroUses);
    if (x.hasFly) {
        AnalyticsEvents::Design("Ability:Fly:TakeOffsPerRace", x.flyTakeOffs);
        AnalyticsEvents::Design("Ability:Fly:AirTimePerRace", AnalyticsEvents::Tenths(x.flyAirTime));
        AnalyticsEvents::Design("Ability:Fly:DeniedPerRace", x.flyDenied);
    }
    if (run.coinsCollected > 0) AnalyticsEvents::Source("Coins", run.coinsCollected, "Gameplay", "Race");
    if (run.nutsCollected > 0) AnalyticsEvents::Source("Nuts", run.nutsCollected, "Gameplay", "Race");
    const auto& milestones = AnalyticsEvents::RaceMilestones;
    // Matches exact totals only: the 10th race sends "Milestone:Races:010" and the 11th sends
    // nothing.
    if (std::find(std::begin(milestones), std::end(milestones), x.totalRaces) != std::end(milestones))
        AnalyticsEvents::Design("Milestone:Races:" + ThreeDigits(x.totalRaces));
    if (!key.empty()) sdk.EndEventGroup();
}

}  // namespace

// The report of the last session's last run, when that session saved the run and was
// stopped before it had written all of the report. The run itself comes from the
// profile; a report of a run that never reached the profile is dropped with it.
void AnalyticsEvents::SendKeptRaceEnd() {
    // Runs through AfterInitialize, so the SDK is up. The file holds just the extras; score,
    // distance and currency come from the profile's last run.
    const std::string path = AnalyticsEvents::PendingRaceEndPath();
    if (!Files::Exists(path)) return;
    std::string text;
    Files::ReadAllText(path, text);
    // With exceptions turned off, broken or empty text yields a discarded value, which is not an
    // object and so ends in the warning branch below.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    RaceEndExtras x;
    std::string completedUtc;
    // Every field present with its type, counts and the air time not negative.
    bool ok = j.is_object();
    // Checks and copies one field, choosing the test by the type of the target. The first failure
    // clears ok, and later calls then do nothing, so the fields can be read in a row and judged
    // once at the end.
    auto read = [&](const char* name, auto& out) {
        using T = std::decay_t<decltype(out)>;
        const auto it = ok ? j.find(name) : j.end();
        if (!ok || it == j.end()) {
            ok = false;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if ((ok = it->is_string())) out = it->template get<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if ((ok = it->is_boolean())) out = it->template get<bool>();
        } else if constexpr (std::is_same_v<T, int>) {
            // Tested as a 64-bit value before narrowing: 3000000000 is refused instead of wrapping
            // to a negative count.
            ok = it->is_number_integer() && it->template get<int64_t>() >= 0 && it->template get<int64_t>() <= INT32_MAX;
            if (ok) out = int(it->template get<int64_t>());
        } else {
            // Accepts whole numbers as well as fractions, since JSON may hold either for the air
            // time.
            ok = it->is_number() && std::isfinite(it->template get<double>()) && it->template get<double>() >= 0.0;
            if (ok) out = float(it->template get<double>());
        }
    };
    // These names and types mirror what KeepRaceEnd writes.
    read("completedUtc", completedUtc);
    read("carId", x.carId);
    read("hasNitro", x.hasNitro);
    read("hasFly", x.hasFly);
    read("totalRaces", x.totalRaces);
    read("crashCause", x.crashCause);
    read("nitroUses", x.nitroUses);
    read("flyTakeOffs", x.flyTakeOffs);
    read("flyDenied", x.flyDenied);
    read("flyAirTime", x.flyAirTime);
    if (!ok) {
        Log::Warning("analytics: " + path + " is not a race-end report; it was deleted");
    } else if (const PlayerProfileData& profile = profile_.Data();
               completedUtc.empty() || profile.lastRun.completedUtc != completedUtc) {
        // The completion time ties the file to the profile's last run. Without a match, the extras
        // of one run would be sent with the score and distance of another.
        Log::Info("analytics: the run completed at " + completedUtc +
                  " never reached the saved profile; its race-end events are not sent");
    } else {
        Log::Info("analytics: sending the race-end events of the run completed at " + completedUtc +
                  ", which the last session saved but did not finish reporting");
        Record("RaceEndResent", completedUtc);
        // The same key as the first attempt, with resume set, marks this as the continuation of
        // that report and not a new one.
        SendRaceEnd(profile.lastRun, x, AnalyticsEvents::RaceEndKey(profile.profileId, completedUtc), true);
    }
    // Reached from all three branches, so a file that is bad or out of date is not looked at
    // again. It comes after the sending, so a kill during the resend leaves the file for another
    // try.
    Files::Delete(path);
}

// --- state ---

int AnalyticsEvents::nitroUses() { return S().nitroUses; }
int AnalyticsEvents::flyTakeOffs() { return S().flyTakeOffs; }
int AnalyticsEvents::flyDenied() { return S().flyDenied; }
float AnalyticsEvents::flyAirTime() { return S().flyAirTime; }
// This getter and the two below return references into the live state: later events change what
// they show, and a new record can invalidate references to single entries. Copy what has to last.
const std::string& AnalyticsEvents::crashCause() { return S().crashCause; }
const std::vector<std::string>& AnalyticsEvents::pendingIntegrityIssues() { return S().pendingIntegrityIssues; }
const std::vector<AnalyticsRecord>& AnalyticsEvents::Recorded() { return S().recorded; }

}  // namespace rl
