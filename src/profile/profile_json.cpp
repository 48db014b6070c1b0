/*
 * Turns a profile into JSON text and back, field by field, with a separate list of keys for each
 * direction. Writing builds an ordered document so that the keys keep the order of the
 * assignments. Reading starts from a default-constructed profile and lets a Reader overwrite only
 * what the text supplies; nested objects and list entries get their own Reader, which carries the
 * path so far and shares one list of wrong fields. A new field needs a line in both directions
 * with the same key, or its value is lost between sessions.
 */
#include "profile/profile_json.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace rl {

using nlohmann::ordered_json;

namespace {

// Non-finite floats have no JSON form; validation keeps them out, this is the last guard.
double Finite(float v) {
    // nlohmann writes a non-finite number as null, and Float would then report that null as a
    // field of the wrong type on the next load.
    if (std::isnan(v)) return 0.0;
    // lowest() is the most negative float; min() would be the smallest positive normal one,
    // turning minus infinity into almost zero.
    if (std::isinf(v)) return v > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    // Widening is exact, so the text may show more digits than expected (0.1f becomes
    // 0.10000000149011612), but reading it back gives the same float.
    return static_cast<double>(v);
}

// The keys must match those in ReadRun, which reads this object back.
ordered_json RunJson(const RunSummaryData& r) {
    ordered_json j = ordered_json::object();
    j["completedUtc"] = r.completedUtc;
    j["score"] = r.score;
    j["durationSeconds"] = Finite(r.durationSeconds);
    j["distance"] = Finite(r.distance);
    j["gatesPassed"] = r.gatesPassed;
    j["nearMisses"] = r.nearMisses;
    j["nearMissScore"] = r.nearMissScore;
    j["coinsCollected"] = r.coinsCollected;
    j["nutsCollected"] = r.nutsCollected;
    j["riskyCoinsCollected"] = r.riskyCoinsCollected;
    j["newBestScore"] = r.newBestScore;
    j["newLongestRun"] = r.newLongestRun;
    j["newBestDistance"] = r.newBestDistance;
    return j;
}

// Reads fields of one JSON object into a record, noting fields of the wrong type.
class Reader {
public:
    // Keeps references to the node and to the list, not copies, so the parsed document and the
    // caller's list must outlive the Reader. Only the path is owned.
    Reader(const ordered_json& node, std::string path, std::vector<std::string>& wrong)
        : node_(node), path_(std::move(path)), wrong_(wrong) {}

    // Null means the key is missing. A key whose value is JSON null gives a valid pointer instead,
    // and the readers below treat the two cases differently. The pointer leads into the document
    // and must not be kept beyond it.
    const ordered_json* Get(const char* key) const {
        auto it = node_.find(key);
        if (it == node_.end()) return nullptr;
        return &*it;
    }
    // The root Reader has an empty path, so its keys stand alone ("version"), while nested ones
    // are joined with a dot: "daily" and "missions" give "daily.missions".
    std::string PathOf(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    void Wrong(const std::string& key) const { wrong_.push_back(PathOf(key)); }

    // Accepts integers and also floats without a fraction: 5.0 reads as 5, while 5.5 is noted as
    // wrong and leaves out unchanged. A missing key changes nothing and is not noted.
    void Int(const char* key, int32_t& out) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        // True for both of nlohmann's integer kinds. The parser stores non-negative numbers as
        // unsigned and negative ones as signed, so each kind is fetched in its own 64-bit type.
        if (v->is_number_integer()) {
            // Out of range counts as the nearest limit: totals saturate, they never wrap.
            if (v->is_number_unsigned()) {
                // The comparison is done in 64 bits, before narrowing: 3000000000 becomes
                // 2147483647 instead of a negative number.
                uint64_t u = v->get<uint64_t>();
                out = u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                    : static_cast<int32_t>(u);
            } else {
                int64_t s = v->get<int64_t>();
                out = s > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                      : s < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                : static_cast<int32_t>(s);
            }
            return;
        }
        // Integers too large for 64 bits also arrive here, because the parser falls back to a
        // double for them; they end at the limits below.
        if (v->is_number_float()) {
            double d = v->get<double>();
            if (std::isfinite(d) && d == std::floor(d)) {
                // The limits are tested before the cast because converting a double outside the
                // int32_t range is undefined behaviour.
                out = d >= 2147483647.0 ? std::numeric_limits<int32_t>::max()
                      : d <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                                           : static_cast<int32_t>(d);
                return;
            }
        }
        Wrong(key);
    }
    // Takes any JSON number, integers included. Values beyond the float range are clamped first,
    // so 1e39 becomes the largest finite float rather than infinity.
    void Float(const char* key, float& out) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        if (!v->is_number()) return Wrong(key);
        double d = v->get<double>();
        if (!std::isfinite(d)) return Wrong(key);
        const double maxF = std::numeric_limits<float>::max();
        out = static_cast<float>(d > maxF ? maxF : d < -maxF ? -maxF : d);
    }
    // Only true and false count; 0, 1 and "true" are noted as wrong.
    void Bool(const char* key, bool& out) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        if (!v->is_boolean()) return Wrong(key);
        out = v->get<bool>();
    }
    void Text(const char* key, std::string& out) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        // An explicit null empties the text, whereas a missing key keeps the default: for
        // selectedCarId that is "" against "default".
        if (v->is_null()) {
            out.clear();  // an absent text
            return;
        }
        if (!v->is_string()) return Wrong(key);
        out = v->get<std::string>();
    }
    void Texts(const char* key, std::vector<std::string>& out) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        // Clearing first makes the file's entries replace the defaults: ["a"] gives {"a"}, not
        // {"default", "a"}.
        out.clear();  // null is an absent list, which validation makes empty
        if (v->is_null()) return;
        if (!v->is_array()) return Wrong(key);
        for (size_t i = 0; i < v->size(); ++i) {
            // One bad entry costs only itself. The entries after it are still read and move up,
            // while the noted index is the position in the file: ["a", 7, "b"] gives {"a", "b"}
            // and notes [1].
            const auto& e = (*v)[i];
            if (e.is_string()) out.push_back(e.get<std::string>());
            else wrong_.push_back(PathOf(key) + "[" + std::to_string(i) + "]");
        }
    }
    // Reads a list of records; readOne fills one freshly constructed item from a Reader placed on
    // that entry.
    template <class T, class F>
    void Objects(const char* key, std::vector<T>& out, F readOne) const {
        const ordered_json* v = Get(key);
        if (!v) return;
        out.clear();
        if (v->is_null()) return;
        if (!v->is_array()) return Wrong(key);
        for (size_t i = 0; i < v->size(); ++i) {
            const auto& e = (*v)[i];
            // The entry's path becomes the prefix for its own fields, which is how a nested
            // problem is noted as "daily.missions[2].target".
            std::string p = PathOf(key) + "[" + std::to_string(i) + "]";
            if (e.is_null()) continue;  // an absent entry; validation would drop it anyway
            if (!e.is_object()) {
                wrong_.push_back(p);
                continue;
            }
            // Created anew for each entry, so fields missing from one entry take the struct's
            // defaults and not the previous entry's values.
            T item;
            readOne(Reader(e, p, wrong_), item);
            out.push_back(std::move(item));
        }
    }
    // Calls readInto at once and at most once. A missing or null object leaves the target's
    // defaults alone, unlike Objects, where null empties the list.
    template <class F>
    void Object(const char* key, F readInto) const {
        const ordered_json* v = Get(key);
        if (!v || v->is_null()) return;
        if (!v->is_object()) return Wrong(key);
        readInto(Reader(*v, PathOf(key), wrong_));
    }

private:
    const ordered_json& node_;
    std::string path_;
    std::vector<std::string>& wrong_;
};

void ReadRun(const Reader& r, RunSummaryData& run) {
    r.Text("completedUtc", run.completedUtc);
    r.Int("score", run.score);
    r.Float("durationSeconds", run.durationSeconds);
    r.Float("distance", run.distance);
    r.Int("gatesPassed", run.gatesPassed);
    r.Int("nearMisses", run.nearMisses);
    r.Int("nearMissScore", run.nearMissScore);
    r.Int("coinsCollected", run.coinsCollected);
    r.Int("nutsCollected", run.nutsCollected);
    r.Int("riskyCoinsCollected", run.riskyCoinsCollected);
    r.Bool("newBestScore", run.newBestScore);
    r.Bool("newLongestRun", run.newLongestRun);
    r.Bool("newBestDistance", run.newBestDistance);
}

}  // namespace

// Writes the values as they stand, apart from non-finite floats; ranges and duplicates are not
// checked here.
std::string ProfileJson::Serialize(const PlayerProfileData& d) {
    ordered_json j = ordered_json::object();
    j["version"] = d.version;
    j["profileId"] = d.profileId;
    j["createdUtc"] = d.createdUtc;
    j["lastPlayedUtc"] = d.lastPlayedUtc;
    j["totalCoins"] = d.totalCoins;
    j["lifetimeCoins"] = d.lifetimeCoins;
    j["totalNuts"] = d.totalNuts;
    j["lifetimeNuts"] = d.lifetimeNuts;
    j["bestScore"] = d.bestScore;
    j["longestRunSeconds"] = Finite(d.longestRunSeconds);
    j["bestDistance"] = Finite(d.bestDistance);
    j["totalRuns"] = d.totalRuns;
    j["totalScore"] = d.totalScore;
    j["totalPlaySeconds"] = Finite(d.totalPlaySeconds);
    j["totalDistance"] = Finite(d.totalDistance);
    j["totalGatesPassed"] = d.totalGatesPassed;
    j["totalNearMisses"] = d.totalNearMisses;
    j["totalNearMissScore"] = d.totalNearMissScore;
    j["totalCoinsCollected"] = d.totalCoinsCollected;
    j["totalNutsCollected"] = d.totalNutsCollected;
    j["totalRiskyCoinsCollected"] = d.totalRiskyCoinsCollected;
    j["selectedCarId"] = d.selectedCarId;
    j["selectedPaintId"] = d.selectedPaintId;
    j["ownedCarIds"] = d.ownedCarIds;
    // Created as an array up front so that an empty list is written as [] and not as null.
    ordered_json health = ordered_json::array();
    for (const auto& h : d.carHealth) {
        ordered_json e = ordered_json::object();
        e["carId"] = h.carId;
        e["currentHealth"] = h.currentHealth;
        health.push_back(std::move(e));
    }
    // The key takes its place in the file at this assignment, not where the local array was
    // created, so the position of this line sets the order.
    j["carHealth"] = std::move(health);
    j["ownedPaintIds"] = d.ownedPaintIds;
    ordered_json daily = ordered_json::object();
    daily["lastLoginDateUtc"] = d.daily.lastLoginDateUtc;
    daily["missionDateUtc"] = d.daily.missionDateUtc;
    daily["loginStreak"] = d.daily.loginStreak;
    daily["rewardDay"] = d.daily.rewardDay;
    ordered_json missions = ordered_json::array();
    for (const auto& m : d.daily.missions) {
        ordered_json e = ordered_json::object();
        e["missionId"] = m.missionId;
        e["progress"] = m.progress;
        e["target"] = m.target;
        e["rewardCoins"] = m.rewardCoins;
        e["claimed"] = m.claimed;
        missions.push_back(std::move(e));
    }
    daily["missions"] = std::move(missions);
    j["daily"] = std::move(daily);
    j["lastRun"] = RunJson(d.lastRun);
    j["completedTutorials"] = d.completedTutorials;
    // Invalid UTF-8 in a text is replaced rather than failing the whole save.
    return j.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

PlayerProfileData ProfileJson::Parse(const std::string& text, std::vector<std::string>& wrongFields) {
    // Malformed text throws here, before any field is read. wrongFields is only ever appended to,
    // so entries the caller already had in it remain.
    ordered_json j = ordered_json::parse(text);
    if (!j.is_object()) throw std::runtime_error("the top level is not a JSON object");
    PlayerProfileData d;
    // The Reader refers to j, which lives until the end of this function; the values are copied
    // into d, so the result does not depend on the document.
    Reader r(j, "", wrongFields);
    r.Int("version", d.version);
    r.Text("profileId", d.profileId);
    r.Text("createdUtc", d.createdUtc);
    r.Text("lastPlayedUtc", d.lastPlayedUtc);
    r.Int("totalCoins", d.totalCoins);
    r.Int("lifetimeCoins", d.lifetimeCoins);
    r.Int("totalNuts", d.totalNuts);
    r.Int("lifetimeNuts", d.lifetimeNuts);
    r.Int("bestScore", d.bestScore);
    r.Float("longestRunSeconds", d.longestRunSeconds);
    r.Float("bestDistance", d.bestDistance);
    r.Int("totalRuns", d.totalRuns);
    r.Int("totalScore", d.totalScore);
    r.Float("totalPlaySeconds", d.totalPlaySeconds);
    r.Float("totalDistance", d.totalDistance);
    r.Int("totalGatesPassed", d.totalGatesPassed);
    r.Int("totalNearMisses", d.totalNearMisses);
    r.Int("totalNearMissScore", d.totalNearMissScore);
    r.Int("totalCoinsCollected", d.totalCoinsCollected);
    r.Int("totalNutsCollected", d.totalNutsCollected);
    r.Int("totalRiskyCoinsCollected", d.totalRiskyCoinsCollected);
    r.Text("selectedCarId", d.selectedCarId);
    r.Text("selectedPaintId", d.selectedPaintId);
    r.Texts("ownedCarIds", d.ownedCarIds);
    r.Objects("carHealth", d.carHealth, [](const Reader& e, CarHealthData& h) {
        e.Text("carId", h.carId);
        e.Int("currentHealth", h.currentHealth);
    });
    r.Texts("ownedPaintIds", d.ownedPaintIds);
    // The lambda may capture d by reference because Object runs it before returning.
    r.Object("daily", [&](const Reader& e) {
        e.Text("lastLoginDateUtc", d.daily.lastLoginDateUtc);
        e.Text("missionDateUtc", d.daily.missionDateUtc);
        e.Int("loginStreak", d.daily.loginStreak);
        e.Int("rewardDay", d.daily.rewardDay);
        e.Objects("missions", d.daily.missions, [](const Reader& m, DailyMissionProgressData& p) {
            m.Text("missionId", p.missionId);
            m.Int("progress", p.progress);
            m.Int("target", p.target);
            m.Int("rewardCoins", p.rewardCoins);
            m.Bool("claimed", p.claimed);
        });
    });
    r.Object("lastRun", [&](const Reader& e) { ReadRun(e, d.lastRun); });
    r.Texts("completedTutorials", d.completedTutorials);
    // The result is typed but not validated: a totalCoins of -5 in the file comes back as -5.
    return d;
}

}  // namespace rl
