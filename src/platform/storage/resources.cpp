/*
 * Finds the folder of JSON assets and turns resource paths into parsed documents. The folder is
 * worked out on first use and kept in a static string that SetAssetsDir can replace. Each load
 * builds its path from that folder, reads the text through Files::ReadAsset and parses it; one
 * shared template serves both plain and ordered JSON. ReadJson hands status and message to the
 * caller, while the two Load functions log the message and return a bool.
 */
#include "platform/storage/resources.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/core/log.h"
#include "platform/storage/files.h"

// Where an installed game keeps its assets, relative to its executable; the build
// sets it from the install layout, so a prefix can be moved as a whole.
#ifndef ROADLOOM_INSTALLED_ASSETS
#define ROADLOOM_INSTALLED_ASSETS "../share/roadloom"
#endif

namespace rl {

namespace fs = std::filesystem;

namespace {
std::string& Dir() {
    static std::string d;
    return d;
}

// The parser throws on bad text, and the assignment happens only after it returns, so out keeps
// its earlier value when the asset is missing or malformed.
template <class J>
AssetStatus Read(const std::string& resourcePath, J& out, std::string& message) {
    std::string path = Resources::PathOf(resourcePath);
    std::string text;
    if (!Files::ReadAsset(path, text)) {
        message = "Asset \"" + resourcePath + "\" not found at " + path;
        return AssetStatus::Missing;
    }
    try {
        out = J::parse(text);
        return AssetStatus::Loaded;
    } catch (const std::exception& e) {
        message = "Asset " + path + " is malformed: " + Resources::ParseProblem(e);
        return AssetStatus::Malformed;
    }
}

template <class J>
bool Load(const std::string& resourcePath, J& out) {
    std::string message;
    if (Read(resourcePath, out, message) == AssetStatus::Loaded) return true;
    Log::Warning(message);
    return false;
}
}  // namespace

std::string Resources::ParseProblem(const std::exception& e) {
    std::string s = e.what();
    // "[json.exception.parse_error.101] " says nothing a reader of the log needs.
    if (s.rfind("[json.exception.", 0) == 0)
        if (size_t end = s.find("] "); end != std::string::npos) s.erase(0, end + 2);
    // "...; last read: '<text>'" optionally followed by "; expected <token>".
    constexpr std::string_view kLastRead = "; last read: '";
    // The quoted text is cut but the expectation stays: "x; last read: 'ab'; expected ']'" becomes
    // "x; expected ']'". The search for the end runs from the back because the quoted text could
    // contain the same words.
    if (size_t a = s.find(kLastRead); a != std::string::npos) {
        size_t b = s.rfind("'; expected ");
        if (b != std::string::npos && b > a) s.erase(a, b + 1 - a);
        else s.erase(a);
    }
    return s;
}

AssetStatus Resources::ReadJson(const std::string& resourcePath, nlohmann::json& out, std::string& message) {
    message.clear();
    return Read(resourcePath, out, message);
}

// An override wins without a check that it exists. Otherwise the first existing folder near the
// executable is taken: for /opt/g/bin/app and the default layout, /opt/g/share/roadloom, then
// /opt/g/bin/assets, then /opt/g/assets.
std::string Resources::LocateAssetsDir(const std::string& executablePath, const std::string& overrideDir,
                                       const std::string& builtFrom) {
    if (!overrideDir.empty()) return overrideDir;
    std::error_code ec;
    if (!executablePath.empty()) {
        fs::path bin = fs::path(executablePath).parent_path();
        for (fs::path p : {bin / ROADLOOM_INSTALLED_ASSETS, bin / "assets", bin.parent_path() / "assets"})
            if (fs::is_directory(p, ec)) return p.lexically_normal().string();
    }
    return builtFrom;
}

const std::string& Resources::AssetsDir() {
    std::string& d = Dir();
    if (!d.empty()) return d;
#ifdef __ANDROID__
    // SDL opens relative paths from the APK's assets folder.
    return d;
#else
    const char* env = std::getenv("ROADLOOM_ASSETS_DIR");
    std::error_code ec;
    // Where this link cannot be read, the empty path makes LocateAssetsDir skip the search and use
    // the built-in folder, unless the variable overrides it.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    d = LocateAssetsDir(ec ? std::string() : exe.string(), env ? env : "", ROADLOOM_ASSETS_DIR);
    return d;
#endif
}

void Resources::SetAssetsDir(const std::string& dir) { Dir() = dir; }

// The ending is appended as text, so a dot within the resource path is kept.
std::string Resources::PathOf(const std::string& resourcePath) {
    return (fs::path(AssetsDir()) / (resourcePath + ".json")).string();
}

bool Resources::LoadJson(const std::string& resourcePath, nlohmann::json& out) { return Load(resourcePath, out); }
bool Resources::LoadOrderedJson(const std::string& resourcePath, nlohmann::ordered_json& out) {
    return Load(resourcePath, out);
}

}  // namespace rl
