#pragma once
// The command line of the roadloom executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rl {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool stats = false;
    long frames = -1;            // stop after this many frames; -1 runs until quit
    float fixedDt = 0.0f;        // 0: real frame time
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string scene;
    std::string screenshot;      // PNG of the last frame, written at exit
    std::string safeArea;        // "x,y,w,h" in pixels, to simulate a notch
    std::string inputScript;     // touches and keys to play, see platform/input/scripted_input.h
    int width = 540;
    int height = 960;
};

struct ParseResult {
    bool ok = true;
    std::string error;
};

ParseResult ParseAppOptions(const std::vector<std::string>& args, AppOptions& out);
const char* AppUsage();

}  // namespace rl
