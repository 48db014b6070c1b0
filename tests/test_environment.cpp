// Before any test runs: offscreen graphics, silent audio, and scratch files inside the
// build directory, so several users or builds on one machine never share files in /tmp.
// The GL driver keeps no shader cache either, so tests write nothing into the home folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/sanitizer_defaults.h"  // when the test binary runs sanitized

namespace {

const bool configured = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Every test process starts with a fresh profile: without this the first lesson would
    // freeze each game the command-line tests run. The tutorial's own tests turn it back on.
    setenv("ROADLOOM_TUTORIAL", "0", 0);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path tmp = exe.parent_path() / "test-tmp";
        std::filesystem::path out = exe.parent_path() / "test-output";
        std::filesystem::create_directories(tmp, ec);
        std::filesystem::create_directories(out, ec);
        if (!ec) {
            setenv("TMPDIR", tmp.c_str(), 1);
            setenv("TEST_TMPDIR", (tmp.string() + "/").c_str(), 1);
            setenv("TEST_UNDECLARED_OUTPUTS_DIR", out.c_str(), 0);
            // Each test process saves its profile and preferences in a folder of its own.
            std::filesystem::path data = tmp / ("data-" + std::to_string(getpid()));
            std::filesystem::remove_all(data, ec);
            setenv("ROADLOOM_DATA_DIR", data.c_str(), 1);
            static std::string dataDir = data.string();
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(dataDir, ignored);
            });
        }
    }
    return true;
}();

}  // namespace

