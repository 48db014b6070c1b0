#include "platform/storage/resources.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/storage/files.h"

namespace rl {

namespace fs = std::filesystem;

namespace {
std::string& Dir() {
    static std::string d;
    return d;
}

template <class J>
bool Load(const std::string& resourcePath, J& out) {
    std::string path = Resources::PathOf(resourcePath);
    std::string text;
    if (!Files::ReadAllText(path, text)) {
        Log::Warning("Asset \"" + resourcePath + "\" not found at " + path);
        return false;
    }
    try {
        out = J::parse(text);
        return true;
    } catch (const std::exception& e) {
        Log::Warning("Asset " + path + " is malformed: " + e.what());
        return false;
    }
}
}  // namespace

const std::string& Resources::AssetsDir() {
    std::string& d = Dir();
    if (!d.empty()) return d;
    if (const char* env = std::getenv("ROADLOOM_ASSETS_DIR"); env && *env) return d = env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
            if (fs::is_directory(p, ec)) return d = p.string();
    }
    return d = ROADLOOM_ASSETS_DIR;
}

void Resources::SetAssetsDir(const std::string& dir) { Dir() = dir; }

std::string Resources::PathOf(const std::string& resourcePath) {
    return (fs::path(AssetsDir()) / (resourcePath + ".json")).string();
}

bool Resources::LoadJson(const std::string& resourcePath, nlohmann::json& out) { return Load(resourcePath, out); }
bool Resources::LoadOrderedJson(const std::string& resourcePath, nlohmann::ordered_json& out) {
    return Load(resourcePath, out);
}

}  // namespace rl
