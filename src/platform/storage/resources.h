#pragma once
// Data assets: JSON files under assets/, loaded by resource path ("Car Catalog",
// "Audio/Audio Library" -> assets/Car Catalog.json, assets/Audio/Audio Library.json).
// They are read through SDL's file streams, which also read from inside an Android package.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace rl {

enum class AssetStatus { Loaded, Missing, Malformed };

class Resources {
public:
    // False (with a warning naming the file and the problem) when missing or malformed.
    static bool LoadJson(const std::string& resourcePath, nlohmann::json& out);
    // The same without a word: the status, and for a missing or malformed file the
    // warning LoadJson would write, for a caller that reports it in its own way.
    static AssetStatus ReadJson(const std::string& resourcePath, nlohmann::json& out, std::string& message);
    // Where and why a JSON text did not parse ("parse error at line 2, column 7: ..."),
    // without the text it stopped at: that may be part of a secret.
    static std::string ParseProblem(const std::exception& e);
    static bool LoadOrderedJson(const std::string& resourcePath, nlohmann::ordered_json& out);
    // Directory holding the assets, found once by LocateAssetsDir for this process.
    // Empty on Android, where asset paths are relative to the package's assets.
    static const std::string& AssetsDir();
    static void SetAssetsDir(const std::string& dir);
    static std::string PathOf(const std::string& resourcePath);

    // The first that exists of: `overrideDir` (from $ROADLOOM_ASSETS_DIR, taken as given),
    // <exe>/../share/roadloom (an installed game), <exe>/assets and <exe>/../assets (a
    // build folder), else `builtFrom`, the source tree the executable was built from.
    static std::string LocateAssetsDir(const std::string& executablePath, const std::string& overrideDir,
                                       const std::string& builtFrom);
};

}  // namespace rl
