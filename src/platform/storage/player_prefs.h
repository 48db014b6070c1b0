#pragma once
// The preferences store: integers, floats and strings by key, kept in
// "preferences.json" in the data folder and written atomically by Save().
#include <string>

namespace rl {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store if anything changed since the last save.
    static void Save();
    // Forgets what is in memory; the next read loads the file again (a restart, for tests).
    static void Unload();
    static std::string FilePath();
};

}  // namespace rl
