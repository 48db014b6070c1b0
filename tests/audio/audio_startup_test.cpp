// The real executable on a machine without sound: it starts, says so once, and plays on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds one finished run: the exit code, and each stream split into lines with the newline
// removed.
struct ExeRun {
    int status = -1;
    std::vector<std::string> err, out;
};

ExeRun Roadloom(const std::string& env, const std::string& args) {
    // The process id keeps test processes that run side by side apart. Runs within one process
    // reuse the same folder, so it is removed after each run and no old output is read again.
    fs::path dir = fs::temp_directory_path() / ("roadloom-audio-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The assignments in front of the program reach only this one run. The paths are quoted
    // against spaces, while env and args stay bare so that the shell splits them into words.
    std::string cmd = "ROADLOOM_DATA_DIR='" + (dir / "data").string() + "' " + env + " '" + ROADLOOM_EXE + "' " + args +
                      " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    ExeRun r;
    int raw = std::system(cmd.c_str());
    // A death by signal becomes 128 plus the signal's number, as shells report it: an abort,
    // signal 6, gives 134, so a crash can't pass for exit code 0.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    for (auto [name, lines] : {std::pair{"err", &r.err}, {"out", &r.out}}) {
        std::ifstream in(dir / name);
        for (std::string line; std::getline(in, line);) lines->push_back(line);
    }
    fs::remove_all(dir);
    return r;
}

// Counts lines, not hits: a line holding the fragment twice adds 1.
int CountWith(const std::vector<std::string>& lines, const std::string& fragment) {
    int n = 0;
    for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
    return n;
}

}  // namespace

TEST(AudioStartup, WithoutASoundDeviceTheGameWarnsOnceAndRunsSilent) {
    struct Case {
        const char* env;
        const char* args;
        int warnings;
        const char* backend;
    } cases[] = {
        // No driver OpenAL knows: nothing opens.
        {"SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=no-such-driver", "--frames 30 --fixed-dt 0.0166667 --stats", 1,
         "audio: backend null"},
        // OpenAL's own silent output counts as a device.
        {"SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null", "--frames 30 --fixed-dt 0.0166667 --stats", 0,
         "audio: backend openal"},
        // Headless runs never look for one.
        {"ALSOFT_DRIVERS=no-such-driver", "--headless --scene Game --frames 30 --fixed-dt 0.0166667 --stats", 0,
         "audio: backend null"},
    };
    for (const Case& c : cases) {
        ExeRun r = Roadloom(c.env, c.args);
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(CountWith(r.err, "no audio device could be opened"), c.warnings);
        EXPECT_EQ(CountWith(r.err, "AL lib"), 0);
        EXPECT_EQ(CountWith(r.err, "cannot load clip"), 0);
        EXPECT_EQ(CountWith(r.out, c.backend), 1);
    }
}
