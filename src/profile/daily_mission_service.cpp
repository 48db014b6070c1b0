/*
 * Gives each profile three missions per UTC day, counts play towards them and pays their rewards.
 * The missions and their progress are kept in the profile, while the fixed table here supplies
 * texts and metrics. Progress, claims and queries first go through EnsureToday, which keeps a
 * valid set for the current date and otherwise draws a new one from a seed made of profile id and
 * date. Progress handlers do nothing until Initialize has run; Claim and GetMissions run it
 * themselves.
 */
#include "profile/daily_mission_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/random.h"
#include "platform/core/utc_clock.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "texts/game_texts.h"

namespace rl {

namespace {

DailyMissionDefinition Define(const char* id, const std::string& name, const std::string& description,
                              DailyMissionMetric metric, int target, int reward, bool skill) {
    return DailyMissionDefinition{id, name, description, metric, target, reward, skill};
}

// UTF-16 code units of UTF-8 text; a malformed byte counts as itself.
std::vector<uint16_t> Utf16Units(const std::string& s) {
    std::vector<uint16_t> out;
    // UTF-8 never takes fewer bytes than UTF-16 takes units (four bytes become two units), so the
    // byte count is room enough.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t len = 1;
        // Lead bytes are tested from the highest range down, and each branch checks that its
        // following bytes exist, so nothing is read past the end.
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            // For example, the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        }
        if (cp >= 0x10000) {
            // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Round to nearest, halves to even, within int range.
int RoundHalfEven(float v) {
    // Written as a negated test so that NaN also gives 0, along with zero and negative values.
    if (!(v > 0.0f)) return 0;
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(static_cast<double>(v));
    // The limit is tested before the cast, because converting a double outside int's range is
    // undefined.
    return r >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                          : static_cast<int>(r);
}

}  // namespace

const std::vector<DailyMissionDefinition>& DailyMissionService::Definitions() {
    const auto T = [](TextId id) -> const std::string& { return GameTexts::Get(id); };
    // Built on the first call and kept for the program's life, so pointers to entries stay valid.
    // The draw needs at least two general entries and one skill entry. The order matters too:
    // moving an entry can change which missions a given seed picks.
    static const std::vector<DailyMissionDefinition> table = {
        Define("coins_25", T(TextId::MissionCoinsName), T(TextId::MissionCoinsDescription), DailyMissionMetric::Coins,
               25, 40, false),
        Define("score_30", T(TextId::MissionScoreName), T(TextId::MissionScoreDescription), DailyMissionMetric::Score,
               30, 45, false),
        Define("distance_1200", T(TextId::MissionDistanceName), T(TextId::MissionDistanceDescription),
               DailyMissionMetric::Distance, 1200, 45, false),
        Define("runs_3", T(TextId::MissionRunsName), T(TextId::MissionRunsDescription), DailyMissionMetric::Runs, 3,
               30, false),
        Define("gates_15", T(TextId::MissionGatesName), T(TextId::MissionGatesDescription), DailyMissionMetric::Gates,
               15, 50, true),
        Define("near_misses_6", T(TextId::MissionNearMissesName), T(TextId::MissionNearMissesDescription),
               DailyMissionMetric::NearMisses, 6, 60, true),
        Define("nuts_12", T(TextId::MissionNutsName), T(TextId::MissionNutsDescription), DailyMissionMetric::Nuts, 12,
               60, true),
    };
    return table;
}

void DailyMissionService::Initialize() {
    if (initialized_) return;
    // Set before the draw, since a listener to missionsChanged_ may call GetMissions, which comes
    // back here.
    initialized_ = true;
    EnsureToday();
}

std::string DailyMissionService::CurrentDateUtc() { return UtcClock::ToDate(UtcClock::Now()); }

std::chrono::system_clock::duration DailyMissionService::TimeUntilReset() {
    const auto now = UtcClock::Now();
    const auto today = std::chrono::floor<std::chrono::days>(now);
    // Counts to the next UTC midnight: at 22:30 it gives an hour and a half, and exactly at
    // midnight a full day, never zero.
    return (today + std::chrono::days{1}) - now;
}

const DailyMissionDefinition* DailyMissionService::FindDefinition(const std::string& missionId) {
    for (const auto& d : Definitions())
        if (d.id == missionId) return &d;
    return nullptr;
}

// The pointer leads into the profile's list and is good only until EnsureToday replaces the set.
DailyMissionProgressData* DailyMissionService::FindProgress(const std::string& missionId) {
    for (auto& m : profile_.Data().daily.missions)
        if (m.missionId == missionId) return &m;
    return nullptr;
}

bool DailyMissionService::HasValidMissionSet(const std::vector<DailyMissionProgressData>& missions) {
    // Checked on every pickup, so without building anything on the heap.
    if (missions.size() != 3) return false;
    // Each id must be in the table and differ from those before it. A mission removed from the
    // table therefore makes a saved set invalid, and EnsureToday draws again.
    for (size_t i = 0; i < missions.size(); ++i) {
        if (missions[i].missionId.empty() || !FindDefinition(missions[i].missionId)) return false;
        for (size_t j = 0; j < i; ++j)
            if (missions[j].missionId == missions[i].missionId) return false;
    }
    return true;
}

int32_t DailyMissionService::StableSeed(const std::string& profileId, const std::string& date) {
    // The same profile and date give the same seed, so a set redrawn on the same day from an
    // unchanged table has the same missions.
    return HashUtf16(profileId + "|" + date);
}

// FNV-1a taken over whole UTF-16 units, not bytes. The unsigned arithmetic wraps by design, and
// changing any step would change the draws.
int32_t DailyMissionService::HashUtf16(const std::string& text) {
    uint32_t h = 2166136261u;
    for (uint16_t c : Utf16Units(text)) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

void DailyMissionService::AddMission(DailyProgressData& daily, const DailyMissionDefinition& def) {
    DailyMissionProgressData m;
    m.missionId = def.id;
    m.progress = 0;
    // Target and reward are copied into the profile, so a set already drawn keeps its terms if the
    // table changes later.
    m.target = def.target;
    m.rewardCoins = def.rewardCoins;
    m.claimed = false;
    daily.missions.push_back(std::move(m));
}

void DailyMissionService::EnsureToday() {
    PlayerProfileData& p = profile_.Data();
    const std::string date = CurrentDateUtc();
    // Both must hold: a damaged set is replaced even on the same date. Replacing drops all
    // progress and any reward not yet claimed.
    if (p.daily.missionDateUtc == date && HasValidMissionSet(p.daily.missions)) return;
    p.daily.missionDateUtc = date;
    p.daily.missions.clear();
    std::vector<const DailyMissionDefinition*> general, skill;
    for (const auto& d : Definitions()) (d.skillFocused ? skill : general).push_back(&d);
    Rng rng(static_cast<uint32_t>(StableSeed(p.profileId, date)));
    auto shuffle = [&rng](std::vector<const DailyMissionDefinition*>& list) {
        // Swaps from the end down; a list of four takes three steps, with i at 3, 2 and 1.
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            const int j = rng.Range(0, i + 1);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    };
    // Both shuffles draw from one generator, so their order is part of the result.
    shuffle(general);
    shuffle(skill);
    AddMission(p.daily, *general[0]);
    AddMission(p.daily, *general[1]);
    AddMission(p.daily, *skill[0]);
    profile_.Save();
    missionsChanged_.Invoke();
}

bool DailyMissionService::AddProgress(DailyMissionMetric metric, int amount) {
    if (amount <= 0) return false;
    bool changed = false;
    for (auto& m : profile_.Data().daily.missions) {
        const DailyMissionDefinition* def = FindDefinition(m.missionId);
        // A mission at its target is passed over and does not count as a change, so further
        // pickups raise no event for it.
        if (!def || def->metric != metric || m.progress >= m.target) continue;
        // Added in 64 bits so a large amount cannot overflow, then capped: 23 of 25 plus 5 makes
        // 28 and is stored as 25.
        const int64_t sum = static_cast<int64_t>(m.progress) + amount;
        m.progress = static_cast<int32_t>(std::min<int64_t>(m.target, sum));
        changed = true;
    }
    return changed;
}

void DailyMissionService::OnCoinCollected(int amount, bool) {
    if (!initialized_) return;
    // Checked before counting, so the first pickup after midnight goes to the new day's missions.
    // The pickup handlers do not save the progress they add.
    EnsureToday();
    if (AddProgress(DailyMissionMetric::Coins, amount)) missionsChanged_.Invoke();
}

void DailyMissionService::OnNutCollected(int amount) {
    if (!initialized_) return;
    EnsureToday();
    if (AddProgress(DailyMissionMetric::Nuts, amount)) missionsChanged_.Invoke();
}

void DailyMissionService::OnRunCompleted(const RunSummaryData& run) {
    if (!initialized_) return;
    EnsureToday();
    bool changed = false;
    // The |= form runs every call; with || the first success would skip the remaining metrics. All
    // five share one save and one event.
    changed |= AddProgress(DailyMissionMetric::Score, run.score);
    changed |= AddProgress(DailyMissionMetric::Distance, RoundHalfEven(run.distance));
    changed |= AddProgress(DailyMissionMetric::Gates, run.gatesPassed);
    changed |= AddProgress(DailyMissionMetric::NearMisses, run.nearMisses);
    changed |= AddProgress(DailyMissionMetric::Runs, 1);
    if (changed) {
        profile_.Save();
        missionsChanged_.Invoke();
    }
}

DailyMissionClaimResult DailyMissionService::Claim(const std::string& missionId) {
    Initialize();
    EnsureToday();
    // Looked up only after EnsureToday, which may have cleared the list. A claim made after
    // midnight is judged against the new set.
    DailyMissionProgressData* entry = FindProgress(missionId);
    if (!entry) return DailyMissionClaimResult::NotFound;
    if (entry->claimed) return DailyMissionClaimResult::AlreadyClaimed;
    if (entry->progress < entry->target) return DailyMissionClaimResult::NotComplete;
    // Marked before the coins are credited, so a listener to the balance who claims again gets
    // AlreadyClaimed and the reward is paid once.
    entry->claimed = true;
    // Copied out because listeners run during the calls below, and a new draw would leave entry
    // dangling.
    const int reward = entry->rewardCoins;
    coins_.AddCoins(reward);
    missionClaimed_.Invoke(missionId, reward);
    missionsChanged_.Invoke();
    return DailyMissionClaimResult::Success;
}

const std::vector<DailyMissionSnapshot>& DailyMissionService::GetMissions() {
    Initialize();
    EnsureToday();
    // Every call refills the same list, so the returned reference shows the latest call's
    // contents; copy it to keep an earlier state.
    auto& list = snapshots_;
    list.clear();
    for (const auto& m : profile_.Data().daily.missions) {
        const DailyMissionDefinition* def = FindDefinition(m.missionId);
        if (!def) continue;
        list.push_back(DailyMissionSnapshot{def->id, def->displayName, def->description, m.progress, m.target,
                                            m.rewardCoins, m.claimed, m.progress >= m.target});
    }
    return list;
}

}  // namespace rl
