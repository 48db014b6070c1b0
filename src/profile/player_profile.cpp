/*
 * Keeps one profile record in memory and on disk, together with the run in progress. First use
 * goes through EnsureLoaded, which tries the main file, then the backup, then builds a new record,
 * and passes the result through Migrate, Validate and RegisterLogin before saving it. Purchases,
 * repairs and credits change the record, save it and then raise profileChanged, while pickups
 * change only memory and wait for a later save. A run goes from BeginRun through AdvanceRun and
 * the Record calls to CompleteRun, which adds it to the lifetime totals.
 */
#include "profile/player_profile.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/utc_clock.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "profile/profile_json.h"
#include "profile/save_protector.h"

namespace rl {

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
// The largest finite float, held as a double so that a double sum can be compared with it before
// being narrowed.
constexpr double kMaxFloat = 3.4028234663852886e38;
// A coin or nut balance above this is reported as an integrity issue, but Validate does not lower
// it.
constexpr int32_t kBalanceWarning = 5000000;

// Time and distance are summed in double precision: an hour of 60 fps frames in float
// comes out seconds and hundreds of metres short. The record shows the rounded sums.
struct RunClock {
    double seconds = 0.0;
    double distance = 0.0;
    // The rounded values last written to the run record; AdvanceRun compares the record with them
    // to notice a write from elsewhere.
    float shownSeconds = 0.0f;
    float shownDistance = 0.0f;
};

// True for an empty string too, because the search then finds nothing.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    for (const auto& e : list)
        if (e == id) return true;
    return false;
}

void ClampAtZero(int32_t& v) {
    if (v < 0) v = 0;
}
// Negative and not-a-number totals read as 0, infinite ones as the largest float.
void ClampAtZero(float& v) {
    // The negated test also catches not-a-number, for which every ordering comparison is false; "v
    // <= 0" would let it through.
    if (!(v > 0.0f)) v = 0.0f;
    else if (v > static_cast<float>(kMaxFloat)) v = static_cast<float>(kMaxFloat);
}

// Before anything can replace a file the profile could not use, a copy of it is kept
// beside it ("<name>.corrupt-N"), once per distinct content; only the newest few stay.
void KeepCopyOf(const std::string& path) {
    std::string text;
    if (!Files::ReadAllText(path, text)) return;
    // Without this comparison, an unusable file met again at each start would fill the few places
    // with identical copies.
    for (const std::string& kept : Files::CorruptCopies(path)) {
        std::string other;
        if (Files::Exists(kept) && Files::ReadAllText(kept, other) && other == text) return;
    }
    std::string kept = Files::PreserveCorrupt(path);
    if (!kept.empty()) Log::Info("Player profile '" + path + "' was kept as '" + kept + "'.");
}

// A folder (or anything else that is not a file) where a save file belongs would make
// every save fail. It is moved aside with its contents, like a file that cannot be read,
// and the save takes its place. Returns what is wrong when it is still in the way.
std::string ClearTheWayFor(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return {};
    const std::string what = std::filesystem::is_directory(status) ? "a folder" : "not a file";
    std::string error;
    const std::string kept = Files::MoveAside(path, &error);
    if (kept.empty()) return "'" + path + "' is " + what + ", not a save file, and could not be moved aside: " + error;
    Log::Warning("Player profile '" + path + "' was " + what + ", not a save file; it was moved to '" + kept +
                 "' with its contents, and the profile is saved in its place.");
    return {};
}

// "yyyy-MM-dd" exactly, a real calendar day.
bool ParseDate(const std::string& s, std::chrono::sys_days& out) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    int v[3] = {0, 0, 0};
    const int start[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < len[k]; ++i) {
            char c = s[static_cast<size_t>(start[k] + i)];
            if (c < '0' || c > '9') return false;
            v[k] = v[k] * 10 + (c - '0');
        }
    std::chrono::year_month_day ymd{std::chrono::year{v[0]}, std::chrono::month{static_cast<unsigned>(v[1])},
                                    std::chrono::day{static_cast<unsigned>(v[2])}};
    // Digits alone are not enough: month 2 with day 30 passes the loop, and ok() refuses it before
    // sys_days would carry it over into March.
    if (!ymd.ok()) return false;
    out = std::chrono::sys_days{ymd};
    return true;
}

}  // namespace

// What S() returns. The data pointer is null until EnsureLoaded fills it or Data() makes a blank
// record during the load; currentRun and clock describe the same run, so BeginRun resets both.
struct PlayerProfile::State {
    std::unique_ptr<PlayerProfileData> data;
    bool initialized = false;
    std::set<std::string> reportedIntegrityIssues;
    RunSummaryData currentRun;
    RunClock clock;
    Event<> profileChanged;
    Event<const RunSummaryData&> runCompleted;
    Event<const std::string&> integrityIssueFound;
    Event<const RunSummaryData&, int> runRecorded;
};

PlayerProfile::PlayerProfile(SaveProtector& saveProtector)
    : saveProtector_(saveProtector), state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
PlayerProfile::~PlayerProfile() = default;

// ---------------------------------------------------------------- loading

std::string PlayerProfile::SavePath() { return Files::InData(kFileName); }

// Callers get a reference into the live record, so a change takes effect at once but reaches the
// disk only with a save. A reference taken while the load runs, for example by an integrity
// listener, points to a blank record that EnsureLoaded then replaces, so it must not be kept.
PlayerProfileData& PlayerProfile::Data() {
    EnsureLoaded();
    if (!S().data) S().data = std::make_unique<PlayerProfileData>();  // only while the load itself runs
    return *S().data;
}

void PlayerProfile::EnsureLoaded() {
    State& s = S();
    if (s.initialized) return;
    // Set before the work starts, because the Save at the end calls EnsureLoaded again and would
    // otherwise recurse without end.
    s.initialized = true;
    const std::string path = SavePath();
    for (const std::string& p : {path, path + ".backup"})
        if (std::string error = ClearTheWayFor(p); !error.empty()) Log::Warning("Player profile " + error);
    std::optional<PlayerProfileData> loaded = TryLoad(path);
    if (!loaded) {
        loaded = TryLoad(path + ".backup");
        // The unusable main file must not be copied over the good backup by the next save.
        if (loaded) DeleteIfPresent(path);
    }
    if (!loaded) loaded = CreateNewProfile();
    s.data = std::make_unique<PlayerProfileData>(std::move(*loaded));
    // Migrate has to see the version the file came with and zeroes the nut fields of old records,
    // so Validate comes after it and judges the migrated values. The login is counted last and is
    // saved together with any repairs.
    Migrate(*s.data);
    Validate(*s.data);
    RegisterLogin();
    Save();
}

// Returns nothing for a missing, unreadable, rejected or unparsable file, so that EnsureLoaded can
// go on to its next source. Exceptions derived from std::exception end here, as a warning and a
// kept copy; a missing file is skipped silently.
std::optional<PlayerProfileData> PlayerProfile::TryLoad(const std::string& path) {
    if (!Files::Exists(path)) return std::nullopt;
    try {
        std::string text;
        if (!Files::ReadAllText(path, text)) throw std::runtime_error("the file could not be read");
        std::optional<std::string> json;
        ReadResult result = saveProtector_.TryRead(&text, json);
        if (result == ReadResult::PlainJson) {
            // Plain JSON is accepted only until this device has completed a protected save, when
            // WriteSave sets the flag to 1. From then on an unsealed file is refused and a copy of
            // it is kept.
            if (PlayerPrefs::GetInt("Profile.Protected", 0) == 0) {
                ReportIntegrityIssue("SaveUpgraded");
            } else {
                ReportIntegrityIssue("PlainSaveRejected");
                Log::Warning("Player profile '" + path + "' is unprotected JSON and was ignored.");
                KeepCopyOf(path);
                return std::nullopt;
            }
        } else if (result == ReadResult::Tampered) {
            ReportIntegrityIssue("SaveTampered");
            Log::Warning("Player profile '" + path + "' failed its seal check and was ignored.");
            KeepCopyOf(path);
            return std::nullopt;
        }
        std::vector<std::string> wrong;
        PlayerProfileData data = ProfileJson::Parse(*json, wrong);
        // Readable but not entirely: it loads, and the original is kept before the next save rewrites it.
        std::string problem;
        if (data.version > kCurrentVersion)
            problem = "was written by a newer version (" + std::to_string(data.version) + ") and is read as version " +
                      std::to_string(kCurrentVersion);
        if (!wrong.empty()) {
            std::string fields;
            // Names at most eight fields: with ten wrong ones, the first eight are listed and ",
            // ..." follows.
            for (size_t i = 0; i < wrong.size() && i < 8; ++i) fields += (i ? ", " : "") + wrong[i];
            if (wrong.size() > 8) fields += ", ...";
            problem += (problem.empty() ? "" : "; ") + std::string("has values of the wrong type that keep their defaults: ") +
                       fields;
        }
        if (!problem.empty()) {
            Log::Warning("Player profile '" + path + "' " + problem + ".");
            KeepCopyOf(path);
        }
        return data;
    } catch (const std::exception& e) {
        Log::Warning("Unable to load player profile '" + path + "': " + e.what());
        KeepCopyOf(path);
        return std::nullopt;
    }
}

void PlayerProfile::DeleteIfPresent(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::filesystem::remove(path, ec);
    if (ec) Log::Warning("Unable to delete player profile file '" + path + "': " + ec.message());
}

std::string PlayerProfile::NewProfileId() {
    uint8_t b[16];
    if (!Crypto::SecureRandom(b, sizeof b)) {
        // If SecureRandom fails, each byte comes from its own random_device call, of which the low
        // eight bits are kept, so an id is made either way.
        std::random_device rd;
        for (auto& x : b) x = static_cast<uint8_t>(rd());
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // a version-4 GUID
    // The two top bits become 10, the standard GUID variant: 0xFF turns into 0xBF, and the 17th
    // digit of the id is 8, 9, a or b.
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Two lowercase digits per byte, high half first, make 32 characters without dashes.
    for (uint8_t x : b) {
        id += hex[x >> 4];
        id += hex[x & 15];
    }
    return id;
}

PlayerProfileData PlayerProfile::CreateNewProfile() {
    // The plain keys carry a balance and a best score over from versions that kept them
    // nowhere else. Once this device has written a protected save they only mirror it, and
    // anyone can edit them: a device whose protected saves are gone starts from nothing.
    const bool legacy = PlayerPrefs::GetInt("Profile.Protected", 0) == 0;
    int coins = legacy ? PlayerPrefs::GetInt("Coins.Total", 0) : 0;
    int lifetime = legacy ? PlayerPrefs::GetInt("Coins.Lifetime", 0) : 0;
    int best = legacy ? PlayerPrefs::GetInt("best", 0) : 0;
    if (!legacy) {
        ReportIntegrityIssue("SaveMissing");
        Log::Warning("No player profile could be loaded although this device has saved one before; a new profile "
                     "starts without the balance and best score kept in the preferences.");
    }
    PlayerProfileData d;
    d.version = kCurrentVersion;
    d.profileId = NewProfileId();
    d.createdUtc = d.lastPlayedUtc = UtcClock::NowRoundTrip();
    d.totalCoins = coins < 0 ? 0 : coins;
    // The lifetime total may not be below the balance: 500 coins with a stored lifetime of 300
    // give 500 for both. Otherwise Validate would report CoinsAboveLifetime for a profile just
    // created.
    d.lifetimeCoins = std::max(lifetime, d.totalCoins);
    d.totalCoinsCollected = d.lifetimeCoins;
    d.bestScore = best < 0 ? 0 : best;
    return d;
}

void PlayerProfile::Migrate(PlayerProfileData& p) {
    // A version of zero or less counts as the oldest, so the step below applies to it.
    if (p.version <= 0) p.version = 1;
    // Version 1 had no daily missions and version 4 no car health: both lists exist
    // already in this record, so there is nothing to create.
    if (p.version <= 2) {  // before nuts
        p.totalNuts = 0;
        p.lifetimeNuts = 0;
        p.totalNutsCollected = 0;
    }
    // Stamped last, because the test above needs the file's own version. A record from a newer
    // version gets this number as well.
    p.version = kCurrentVersion;
}

void PlayerProfile::Validate(PlayerProfileData& p) {
    if (IsBlank(p.profileId)) p.profileId = NewProfileId();
    if (IsBlank(p.createdUtc)) p.createdUtc = UtcClock::NowRoundTrip();

    // Checked before the repairs below, which would hide the mismatch: a balance of 900 with a
    // lifetime total of 600 leaves this method as 900 and 900.
    if (p.totalCoins > p.lifetimeCoins) ReportIntegrityIssue("CoinsAboveLifetime");
    if (p.totalNuts > p.lifetimeNuts) ReportIntegrityIssue("NutsAboveLifetime");
    if (p.totalCoins > kBalanceWarning || p.totalNuts > kBalanceWarning) ReportIntegrityIssue("BalanceTooHigh");

    for (int32_t* v : {&p.totalCoins, &p.totalNuts, &p.bestScore, &p.totalRuns, &p.totalScore, &p.totalGatesPassed,
                       &p.totalNearMisses, &p.totalNearMissScore, &p.totalCoinsCollected, &p.totalNutsCollected,
                       &p.totalRiskyCoinsCollected})
        ClampAtZero(*v);
    for (float* v : {&p.longestRunSeconds, &p.bestDistance, &p.totalPlaySeconds, &p.totalDistance}) ClampAtZero(*v);
    // The balances are at least 0 by now, so this also lifts a negative lifetime total.
    if (p.lifetimeCoins < p.totalCoins) p.lifetimeCoins = p.totalCoins;
    if (p.lifetimeNuts < p.totalNuts) p.lifetimeNuts = p.totalNuts;

    // Of duplicate health entries the last one survives.
    std::set<std::string> seen;
    // Going backwards, an erase does not move the entries still to visit, and the last entry of a
    // car is the first one seen: of A=3, B=2, A=1 the entries B=2 and A=1 remain. The test
    // compares before it decrements, so the unsigned index never wraps inside the loop.
    for (size_t i = p.carHealth.size(); i-- > 0;) {
        CarHealthData& h = p.carHealth[i];
        if (IsBlank(h.carId) || !seen.insert(h.carId).second) {
            p.carHealth.erase(p.carHealth.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ClampAtZero(h.currentHealth);
    }

    ClampAtZero(p.daily.loginStreak);
    ClampAtZero(p.daily.rewardDay);
    auto& missions = p.daily.missions;
    for (size_t i = missions.size(); i-- > 0;) {
        DailyMissionProgressData& m = missions[i];
        if (IsBlank(m.missionId)) {
            missions.erase(missions.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The target is raised first because clamp needs an upper bound that is not below the
        // lower one. With a target of 10, a progress of 14 becomes 10.
        if (m.target < 1) m.target = 1;
        if (m.rewardCoins < 0) m.rewardCoins = 0;
        m.progress = std::clamp(m.progress, 0, m.target);
    }
    // Run floats come from the file too.
    ClampAtZero(p.lastRun.durationSeconds);
    ClampAtZero(p.lastRun.distance);

    EnsureOwned(p.ownedCarIds, "default");
    EnsureOwned(p.ownedPaintIds, "default");
    // Relies on the two calls above: the default ids are owned by now, so a selection that is not
    // owned can fall back to them.
    if (!Contains(p.ownedCarIds, p.selectedCarId)) p.selectedCarId = "default";
    if (!Contains(p.ownedPaintIds, p.selectedPaintId)) p.selectedPaintId = "default";
}

void PlayerProfile::EnsureOwned(std::vector<std::string>& ownedIds, const std::string& defaultId) {
    // A missing default goes to the front; a list that already holds it keeps its order.
    if (!Contains(ownedIds, defaultId)) ownedIds.insert(ownedIds.begin(), defaultId);
}

void PlayerProfile::RegisterLogin() {
    PlayerProfileData& d = *S().data;
    const auto now = UtcClock::Now();
    const std::string today = UtcClock::ToDate(now);
    // A further start on the same UTC day changes neither the streak nor lastPlayedUtc.
    if (d.daily.lastLoginDateUtc == today) return;
    std::chrono::sys_days last{}, current{};
    // Only a last login exactly one day before today continues the streak, so 4 becomes 5. After a
    // gap, a blank or malformed date, or a stored date later than today, it starts again at 1.
    bool yesterday = ParseDate(d.daily.lastLoginDateUtc, last) && ParseDate(today, current) &&
                     last + std::chrono::days{1} == current;
    d.daily.loginStreak = yesterday ? AddWithoutOverflow(d.daily.loginStreak, 1) : 1;
    d.daily.lastLoginDateUtc = today;
    d.lastPlayedUtc = UtcClock::ToRoundTrip(now);
}

void PlayerProfile::ReportIntegrityIssue(const std::string& issue) {
    // Validate runs at every save and would repeat its findings; insert tells whether the tag is
    // new. A tag counts as reported even when nobody was listening.
    if (S().reportedIntegrityIssues.insert(issue).second) S().integrityIssueFound.Invoke(issue);
}

// ---------------------------------------------------------------- saving

void PlayerProfile::Save() {
    EnsureLoaded();
    PlayerProfileData& d = *S().data;
    // Callers can change the record through Data(), so the limits are applied again before each
    // write.
    Validate(d);
    WriteSave(d);
}

bool PlayerProfile::WriteSave(PlayerProfileData& d) {
    try {
        std::error_code ec;
        std::filesystem::create_directories(Files::PersistentDataPath(), ec);
        if (ec) throw std::runtime_error("the data folder could not be created: " + ec.message());
        // The text is serialized and sealed before either save file is touched, so an exception
        // here leaves both as they were.
        const std::string text = saveProtector_.Protect(ProfileJson::Serialize(d));
        const std::string path = SavePath();
        const std::string backup = path + ".backup";
        for (const std::string& p : {path, backup})
            if (std::string error = ClearTheWayFor(p); !error.empty()) throw std::runtime_error(error);
        // Each replacement goes through its own temporary file that reaches the storage
        // before it is renamed, so a kill or a power cut leaves the old main file or the
        // new one, and the backup is a complete earlier save.
        std::string error;
        // The previous main file becomes the backup as it stands, without being checked, which is
        // why EnsureLoaded removes an unusable main file once the backup has loaded. If the backup
        // cannot be written, the save stops before the main file is replaced.
        if (Files::Exists(path)) {
            std::string previous;
            if (!Files::ReadAllText(path, previous)) throw std::runtime_error("'" + path + "' could not be read to back it up");
            if (!Files::WriteAllTextAtomic(backup, previous, &error)) throw std::runtime_error(error);
        }
        if (!Files::WriteAllTextAtomic(path, text, &error)) throw std::runtime_error(error);
        // Written only once the new main file is in place. The flag makes TryLoad refuse plain
        // JSON and CreateNewProfile ignore the plain keys, so it must not be set before a
        // protected save exists.
        PlayerPrefs::SetInt("best", d.bestScore);
        PlayerPrefs::SetInt("Coins.Total", d.totalCoins);
        PlayerPrefs::SetInt("Coins.Lifetime", d.lifetimeCoins);
        PlayerPrefs::SetInt("Profile.Protected", 1);
        PlayerPrefs::Save();
        ++saveCount_;
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Unable to save player profile: ") + e.what());
        return false;
    }
}

bool PlayerProfile::HasCompletedTutorial(const std::string& tutorialId) {
    PlayerProfileData& d = Data();
    return !tutorialId.empty() && Contains(d.completedTutorials, tutorialId);
}

void PlayerProfile::MarkTutorialCompleted(const std::string& tutorialId) {
    // Marking a finished tutorial again adds no duplicate and costs no save.
    if (tutorialId.empty() || HasCompletedTutorial(tutorialId)) return;
    Data().completedTutorials.push_back(tutorialId);
    Save();
}

// These accessors do not load the profile, so a listener can subscribe before the first load and
// hear the integrity issues found during it.
Event<>& PlayerProfile::ProfileChanged() { return S().profileChanged; }
Event<const RunSummaryData&>& PlayerProfile::RunCompleted() { return S().runCompleted; }
Event<const std::string&>& PlayerProfile::IntegrityIssueFound() { return S().integrityIssueFound; }
Event<const RunSummaryData&, int>& PlayerProfile::RunRecorded() { return S().runRecorded; }

// ---------------------------------------------------------------- currencies

void PlayerProfile::AddCoins(int amount) {
    // Credits the balance and the lifetime total but not totalCoinsCollected, which CollectCoins
    // raises for pickups. Unlike a pickup, the credit is saved at once.
    if (amount <= 0) return;
    PlayerProfileData& d = Data();
    d.totalCoins = AddWithoutOverflow(d.totalCoins, amount);
    d.lifetimeCoins = AddWithoutOverflow(d.lifetimeCoins, amount);
    Save();
    S().profileChanged.Invoke();
}

void PlayerProfile::AddNuts(int amount) {
    if (amount <= 0) return;
    PlayerProfileData& d = Data();
    d.totalNuts = AddWithoutOverflow(d.totalNuts, amount);
    d.lifetimeNuts = AddWithoutOverflow(d.lifetimeNuts, amount);
    Save();
    S().profileChanged.Invoke();
}

// ---------------------------------------------------------------- cars

bool PlayerProfile::OwnsCar(const std::string& carId) {
    PlayerProfileData& d = Data();
    return !IsBlank(carId) && Contains(d.ownedCarIds, carId);
}

bool PlayerProfile::UnlockCar(const std::string& carId) {
    if (IsBlank(carId) || OwnsCar(carId)) return false;
    Data().ownedCarIds.push_back(carId);
    Save();
    S().profileChanged.Invoke();
    return true;
}

bool PlayerProfile::TryPurchaseCar(const std::string& carId, int priceCoins) {
    // A price of 0 is allowed; a negative one would add coins when it is subtracted below.
    if (priceCoins < 0 || IsBlank(carId) || OwnsCar(carId)) return false;
    PlayerProfileData& d = Data();
    if (d.totalCoins < priceCoins) return false;
    // Payment, ownership and selection change together and go into one save, so no save is made
    // with the coins gone and the car missing.
    d.totalCoins -= priceCoins;
    d.ownedCarIds.push_back(carId);
    d.selectedCarId = carId;
    Save();
    S().profileChanged.Invoke();
    return true;
}

bool PlayerProfile::SelectCar(const std::string& carId) {
    if (!OwnsCar(carId)) return false;
    Data().selectedCarId = carId;
    Save();
    S().profileChanged.Invoke();
    return true;
}

// The pointer leads into the carHealth vector. Adding an entry, or an erase by Validate during a
// save, can invalidate it, so use it at once and look it up again later.
CarHealthData* PlayerProfile::FindCarHealth(const std::string& carId) {
    PlayerProfileData& d = Data();
    if (IsBlank(carId)) return nullptr;
    for (auto& h : d.carHealth)
        if (h.carId == carId) return &h;
    return nullptr;
}

int PlayerProfile::GetCarHealth(const std::string& carId, int maxHealth) {
    // A maximum below 2 counts as 1, which also keeps the bounds of the clamp in order.
    int max = maxHealth < 2 ? 1 : maxHealth;
    const CarHealthData* h = FindCarHealth(carId);
    // A car without an entry counts as undamaged. A stored 5 with a maximum of 3 reads as 3, and
    // the entry itself stays 5.
    return h ? std::clamp(h->currentHealth, 0, max) : max;
}

void PlayerProfile::SetCarHealth(const std::string& carId, int currentHealth) {
    CarHealthData* h = FindCarHealth(carId);
    if (!h) {
        // The entry is created on the first write. This method neither saves nor raises an event;
        // ApplyCarCrashDamage and TryRepairCar do both after calling it.
        Data().carHealth.push_back(CarHealthData{carId, 0});
        h = &Data().carHealth.back();
    }
    h->currentHealth = currentHealth < 0 ? 0 : currentHealth;
}

bool PlayerProfile::ApplyCarCrashDamage(const std::string& carId, int maxHealth, const std::string& fallbackCarId,
                                        int& currentHealth) {
    // Filled in before the checks, so the caller learns the health even when no damage is applied.
    currentHealth = GetCarHealth(carId, maxHealth);
    if (IsBlank(carId) || currentHealth <= 0) return false;
    currentHealth -= 1;
    SetCarHealth(carId, currentHealth);
    PlayerProfileData& d = Data();
    // A selected car that drops from 1 to 0 loses its selection. A fallback that is blank or not
    // owned gives way to "default", which Validate keeps among the owned cars.
    if (currentHealth == 0 && d.selectedCarId == carId)
        d.selectedCarId = !IsBlank(fallbackCarId) && OwnsCar(fallbackCarId) ? fallbackCarId : "default";
    Save();
    S().profileChanged.Invoke();
    return true;
}

int PlayerProfile::CalculateRepairPrice(int missingHealth, int repairCostPerHealth) {
    // Widened before multiplying: 50000 missing points at 50000 each make 2500000000, which does
    // not fit 32 bits and is returned as 2147483647. Negative inputs count as 0.
    int64_t price = static_cast<int64_t>(std::max(missingHealth, 0)) * std::max(repairCostPerHealth, 0);
    return price > kMaxInt ? kMaxInt : static_cast<int>(price);
}

bool PlayerProfile::TryRepairCar(const std::string& carId, int maxHealth, int repairCostPerHealth, int& repairPrice) {
    repairPrice = 0;
    if (IsBlank(carId) || !OwnsCar(carId)) return false;
    int max = maxHealth < 2 ? 1 : maxHealth;
    int missing = max - GetCarHealth(carId, max);
    if (missing <= 0) return false;
    // Set before the balance is tested, so a refusal for lack of nuts still tells the price, while
    // the refusals above leave it at 0. A maximum of 5, a health of 2 and a cost of 10 give 30.
    repairPrice = CalculateRepairPrice(missing, repairCostPerHealth);
    PlayerProfileData& d = Data();
    if (d.totalNuts < repairPrice) return false;
    d.totalNuts -= repairPrice;
    SetCarHealth(carId, max);
    Save();
    S().profileChanged.Invoke();
    return true;
}

// ---------------------------------------------------------------- run record

int32_t PlayerProfile::AddWithoutOverflow(int32_t current, int32_t amount) {
    // The 64-bit sum of two 32-bit values cannot overflow. Only the upper end is capped, so
    // amounts should be 0 or more.
    int64_t sum = static_cast<int64_t>(current) + amount;
    return sum >= kMaxInt ? kMaxInt : static_cast<int32_t>(sum);
}

float PlayerProfile::AddWithoutOverflow(float current, float amount) {
    double sum = static_cast<double>(current) + amount;
    return sum >= kMaxFloat ? static_cast<float>(kMaxFloat) : static_cast<float>(sum);
}

void PlayerProfile::BeginRun() {
    EnsureLoaded();
    // A run still active is dropped here without reaching the run totals, although its coins and
    // nuts are already in the balances. The new lastPlayedUtc waits for a later save.
    S().currentRun = RunSummaryData{};
    S().clock = RunClock{};
    runActive_ = true;
    S().data->lastPlayedUtc = UtcClock::NowRoundTrip();
    S().profileChanged.Invoke();
}

RunSummaryData& PlayerProfile::CurrentRun() {
    EnsureLoaded();
    // After CompleteRun the finished run stays readable here until the next BeginRun.
    return S().currentRun;
}

void PlayerProfile::AdvanceRun(float deltaTime, float distancePerSecond) {
    // The negated comparison also turns away a frame time that is not a number.
    if (!(deltaTime > 0.0f) || !runActive_) return;
    RunSummaryData& run = S().currentRun;
    RunClock& c = S().clock;
    // Written from outside (a revive, a test): carry on from what the record holds.
    if (run.durationSeconds != c.shownSeconds) c.seconds = run.durationSeconds;
    if (run.distance != c.shownDistance) c.distance = run.distance;
    c.seconds += deltaTime;
    // Distance grows whatever the sign of the speed: -20 for half a second adds 10. An infinite or
    // not-a-number speed adds no distance, but the time still counts.
    if (std::isfinite(distancePerSecond)) c.distance += std::fabs(static_cast<double>(distancePerSecond)) * deltaTime;
    run.durationSeconds = c.shownSeconds = static_cast<float>(c.seconds);
    run.distance = c.shownDistance = static_cast<float>(c.distance);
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
    // A near miss is counted even when it earns nothing, and negative points count as 0 so they
    // cannot lower the sum.
    run.nearMissScore = AddWithoutOverflow(run.nearMissScore, scoreAwarded < 0 ? 0 : scoreAwarded);
}

void PlayerProfile::CollectCoins(int amount) {
    if (amount <= 0) return;
    PlayerProfileData& d = Data();
    d.totalCoinsCollected = AddWithoutOverflow(d.totalCoinsCollected, amount);
    d.totalCoins = AddWithoutOverflow(d.totalCoins, amount);
    d.lifetimeCoins = AddWithoutOverflow(d.lifetimeCoins, amount);
    // The balances grow even outside a run; only the run's own count needs an active one. Nothing
    // is saved here, so pickups reach the disk with the next save, such as the one in CompleteRun.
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
    // Without an active run, the last stored run is returned and nothing is added to the totals,
    // so a repeated call does not count a run twice.
    if (!runActive_) return CopyRun(&d.lastRun);
    RunSummaryData& run = S().currentRun;
    // The final score replaces whatever RecordScore has summed up during the run.
    run.score = finalScore < 0 ? 0 : finalScore;
    run.completedUtc = UtcClock::NowRoundTrip();

    // The flags are set before the bests change, since afterwards the comparison would fail.
    // Matching a best is no record: against 800, a score of 800 is not new and 801 is.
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
    // Cleared before any listener runs, so one that calls CompleteRun again gets the stored run
    // back.
    runActive_ = false;
    // What the run's analytics report needs is written down before the run is saved, so
    // a game killed between the save and the report still reports it at the next start.
    S().runRecorded.Invoke(d.lastRun, d.totalRuns);
    Save();

    // A listener may call BeginRun, which resets the record that run refers to; this copy keeps
    // the announced and returned values intact.
    RunSummaryData announced = CopyRun(&run);
    S().runCompleted.Invoke(announced);
    S().profileChanged.Invoke();
    return announced;
}

}  // namespace rl
