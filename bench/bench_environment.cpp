// Before any benchmark runs: a scratch data folder of this process, so benchmarks that
// start fresh profiles never touch a developer's own saves and preferences.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool configured = [] {
    std::error_code ec;
    std::filesystem::path data = std::filesystem::temp_directory_path(ec) / ("roadloom-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(data, ec);
    setenv("ROADLOOM_DATA_DIR", data.c_str(), 1);
    static std::string dir = data.string();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    return true;
}();

}  // namespace
