/*
 * Keeps typed preferences in one in-memory map that is filled from a JSON file on first use. Reads
 * and changes go through Load() first, so callers need no set-up call. Changes only mark the store
 * dirty; Save() writes the whole map back, and a pause of the app triggers it too. Entries that
 * cannot be used are dropped from memory, after an attempt to copy the old file aside.
 */
#include "platform/storage/player_prefs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"

namespace rl {

namespace {
using Value = std::variant<int, float, std::string>;

// One map serves the three types, so a key holds one value of one type at a time; setting it with
// another type replaces it.
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};

Store& S() {
    static Store s;
    return s;
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    // Set before reading, so a missing or broken file is tried and reported once, not on each
    // access, until Unload().
    s.loaded = true;
    s.values.clear();
    std::string path = PlayerPrefs::FilePath();
    std::string text;
    if (!Files::Exists(path) || !Files::ReadAllText(path, text)) return;
    try {
        auto j = nlohmann::json::parse(text);
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        // An entry that does not fit its section costs that entry only, not the whole store.
        std::string skipped;
        // The sections load in this order into the same map: a key found in both "ints" and
        // "strings" ends up as the string.
        for (auto& [section, kind] : {std::pair{"ints", 0}, {"floats", 1}, {"strings", 2}}) {
            if (!j.contains(section)) continue;
            const auto& entries = j.at(section);
            if (!entries.is_object()) {
                skipped += std::string(skipped.empty() ? "" : ", ") + section;
                continue;
            }
            for (auto& [k, v] : entries.items()) {
                bool fits = kind == 0 ? v.is_number_integer() : kind == 1 ? v.is_number() : v.is_string();
                // 3000000000 is a whole number in JSON but does not fit an int, so it is skipped
                // rather than wrapped.
                if (kind == 0 && fits && (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)) fits = false;
                // 1e300 is a fine JSON number but no float: it would read as infinity.
                if (kind == 1 && fits && !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
                    fits = false;
                if (!fits) {
                    skipped += (skipped.empty() ? "" : ", ") + std::string(section) + "." + k;
                    continue;
                }
                if (kind == 0) s.values[k] = v.get<int>();
                else if (kind == 1) s.values[k] = v.get<float>();
                else s.values[k] = v.get<std::string>();
            }
        }
        if (!skipped.empty()) {
            // The next Save() writes only the entries that were accepted, so the copy is what
            // preserves the others. Loading leaves dirty false, so the file itself stays as it is
            // until something changes.
            std::string kept = Files::PreserveCorrupt(path);
            Log::Warning("Preferences file " + path + " has unusable entries (" + skipped + "); they read as defaults" +
                         (kept.empty() ? "" : ", the old file is kept as " + kept));
        }
    } catch (const std::exception& e) {
        std::string kept = Files::PreserveCorrupt(path);
        Log::Warning("Preferences file " + path + " could not be read (" + e.what() + "); using defaults" +
                     (kept.empty() ? "" : ", the old file is kept as " + kept));
        // Drops whatever was stored before the exception, so defaults apply to every key.
        s.values.clear();
    }
}

// A phone may end a paused app without a word, so what changed is written on the way out.
const Subscription g_saveOnPause = Engine::applicationPauseChanged().Subscribe([](bool paused) {
    if (paused) PlayerPrefs::Save();
});

// A key stored under another type reads as absent: after SetInt("a", 1), GetFloat("a", 5) gives 5.
// The pointer leads into the map, so the getters copy the value at once.
template <class T>
const T* Find(const std::string& key) {
    Load();
    auto it = S().values.find(key);
    return it == S().values.end() ? nullptr : std::get_if<T>(&it->second);
}

void Put(const std::string& key, Value v) {
    Load();
    // A new key is a change even when its value equals a default-made one (an int 0).
    auto [it, added] = S().values.try_emplace(key, v);
    // Variants of different types compare unequal, so going from int 1 to float 1.0 counts as a
    // change. try_emplace was given a copy, which leaves v intact for this comparison and the
    // move.
    if (added || it->second != v) {
        it->second = std::move(v);
        S().dirty = true;
    }
}
}  // namespace

std::string PlayerPrefs::FilePath() { return Files::InData("preferences.json"); }

int PlayerPrefs::GetInt(const std::string& key, int d) {
    const int* v = Find<int>(key);
    return v ? *v : d;
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    const float* v = Find<float>(key);
    return v ? *v : d;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : d;
}
void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

// Looks at the key alone, so it can be true while a getter of another type still returns its
// default.
bool PlayerPrefs::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Load();
    if (S().values.erase(key)) S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    // Without loading first, the map could be empty while the file has entries; nothing would be
    // marked dirty and they would come back on the next start.
    Load();
    if (!S().values.empty()) S().dirty = true;
    S().values.clear();
}

// A store that was never loaded has nothing to save, and writing it would replace the file with
// empty sections.
void PlayerPrefs::Save() {
    Store& s = S();
    if (!s.loaded || !s.dirty) return;
    nlohmann::json j = {{"ints", nlohmann::json::object()},
                        {"floats", nlohmann::json::object()},
                        {"strings", nlohmann::json::object()}};
    for (auto& [k, v] : s.values) {
        if (auto* i = std::get_if<int>(&v)) j["ints"][k] = *i;
        else if (auto* f = std::get_if<float>(&v)) {
            // JSON has no NaN or infinity; written as null it would spoil the file.
            if (std::isfinite(*f)) j["floats"][k] = *f;
            else Log::Warning("Preference \"" + k + "\" is not a finite number and is not saved");
        }
        else j["strings"][k] = std::get<std::string>(v);
    }
    // dirty is cleared only after a successful write, so a failed save is tried again by the next
    // Save().
    if (Files::WriteAllTextAtomic(FilePath(), j.dump(2))) s.dirty = false;
}

// Changes not yet saved are lost; call Save() first to keep them.
void PlayerPrefs::Unload() {
    S().loaded = false;
    S().dirty = false;
    S().values.clear();
}

}  // namespace rl
