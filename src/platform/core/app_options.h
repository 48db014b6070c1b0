#pragma once
// The command line of the roadloom executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/app.h"

namespace rl {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool stats = false;
    bool overlay = false;        // the performance overlay, also toggled by F3
    long frames = -1;            // stop after this many frames; -1 runs until quit
    float fixedDt = 0.0f;        // 0: real frame time
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string scene;
    std::string screenshot;      // PNG of the last frame, written at exit
    std::optional<Rect> safeArea;  // in pixels from the bottom left, to simulate a notch
    std::string inputScript;     // touches and keys to play, see platform/input/scripted_input.h
    std::string device;          // "NAME,MEMORY_MB[,CORES]": phone facts for the quality choice
    std::string analyticsUrl;    // collector the analytics queue is uploaded to
    std::string analyticsLog;    // where the analytics queue is written instead of the data folder
    std::string record;          // write a recording of this run here at exit
    std::string replay;          // play a recording back and compare its runs
    int autopilot = -1;          // -1: off; else the level, 0 (beginner) to 3 (expert)
    int runs = 0;                // with --autopilot: quit after this many completed runs (0: never)
    std::string car;             // drive this car of the catalogue (owned and selected in the profile)
    int width = 540;
    int height = 960;
};

struct ParseResult {
    bool ok = true;
    std::string error;
};

// Every fault is a usage error (the app exits 2) with a one-line message.
// Reads the words: values, their ranges and which options go together.
ParseResult ParseAppOptions(const std::vector<std::string>& args, AppOptions& out);
// Looks at what the options name on disk: the screenshot's folder exists and takes a new
// file, the input script is a file, the data folder is a folder or can be made (it is not,
// and does not lie under, a file).
ParseResult CheckAppPaths(const AppOptions& options);

// The data folder the run uses: --data-dir, else $ROADLOOM_DATA_DIR (not for a replay, which
// plays in a scratch folder unless --data-dir is given); an empty path for the per-user folder.
struct DataDirChoice {
    std::string path;
    const char* source = "";  // "--data-dir" or "ROADLOOM_DATA_DIR", for messages
};
DataDirChoice ChosenDataDir(const AppOptions& options);
const char* AppUsage();
// "beginner", "intermediate", "advanced", "expert" (or 0 to 3); -1 for anything else.
int AutopilotLevelFromName(const std::string& name);
const char* AutopilotLevelName(int level);

}  // namespace rl
