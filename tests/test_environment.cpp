// Before any test runs: offscreen graphics, silent audio, and scratch files inside the
// build directory, so several users or builds on one machine never share files in /tmp.
// The software GL driver draws on the calling thread and keeps no shader cache: its
// worker threads would otherwise still be running at exit, where the leak checker
// stops every thread and now and then crashes on one of them.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool configured = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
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
        }
    }
    return true;
}();

}  // namespace
