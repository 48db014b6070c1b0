#pragma once
// Data assets: JSON files under assets/, loaded by resource path ("Car Catalog",
// "Audio/Audio Library" -> assets/Car Catalog.json, assets/Audio/Audio Library.json).
#include <string>

#include <nlohmann/json.hpp>

namespace rl {

class Resources {
public:
    // False (with a warning naming the file and the problem) when missing or malformed.
    static bool LoadJson(const std::string& resourcePath, nlohmann::json& out);
    static bool LoadOrderedJson(const std::string& resourcePath, nlohmann::ordered_json& out);
    // Directory holding the assets: $ROADLOOM_ASSETS_DIR, next to the executable, or the source tree.
    static const std::string& AssetsDir();
    static void SetAssetsDir(const std::string& dir);
    static std::string PathOf(const std::string& resourcePath);
};

}  // namespace rl
