// Recording and replay with the real game: a scripted run (seed 1, into a traffic car, then
// a tap on into a second run) is recorded headless and replayed headless and in an offscreen
// window to the same summaries; a recording whose summary was changed, or that another
// version made, is told apart; F9 in a window keeps the recording in the data folder.
#include <gtest/gtest.h>

#include "run/game_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace rl::test {
namespace {

namespace fs = std::filesystem;

// Recordings and replays alike go through here, so both run under the same environment and differ
// only in their arguments.
Result RunGame(const std::string& args) { return RunGameWith("ROADLOOM_ADS_FILL=0", args); }

// A file that cannot be opened reads as an empty string, which then fails the caller's text
// checks.
std::string Read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives each test an empty working folder. The process id keeps test processes running at the same
// time apart; tests within one process share the name, so the folder is wiped before as well as
// after.
class RunRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("roadloom-recording-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Seed 1 into a traffic car at frame 308; the again button at 800 starts the next run.
    fs::path Record(const std::string& name, int frames) {
        const fs::path rec = dir / name;
        // The fixed time step and the seed are set here so that the run is repeatable. Each
        // recording gets its own data folder inside the working folder, and paths are quoted
        // because the command passes through a shell.
        const Result r = RunGame("--headless --scene Game --fixed-dt 0.0166667 --seed 1 --frames " + std::to_string(frames) +
                             " --data-dir " + Quoted((dir / ("data-" + name)).string()) + " --input-script " +
                             Quoted(std::string(ROADLOOM_SOURCE_DIR) + "/tests/run/scripts/crash_into_traffic.txt") +
                             " --record " + Quoted(rec.string()));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.status, 0) << r.out;
        return rec;
    }
    fs::path dir;
};

TEST_F(RunRecordingTest, AScriptedRunReplaysToTheSameSummaryHeadlessAndInAWindow) {
    // 900 frames reach past the tap at 800, so the recording holds one completed run and a second
    // still in progress.
    const fs::path rec = Record("crash.txt", 900);
    const std::string text = Read(rec);
    // The header, the script's touches as script lines, the completed run and the run after it.
    for (const char* want : {"roadloom-recording 1\n", "game " ROADLOOM_VERSION "\n", "seed 1\n", "frame-time 0.01666",
                             "scene Game\n", "size 540x960\n", "car default\n", "touch 20 52 100 300 0\n",
                             "touch 800 801 367 188 1\n", "final 900 run in progress: score "})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Only the shape of the summary line is checked; its figures are left open.
    EXPECT_TRUE(std::regex_search(text, std::regex("\nsummary [0-9]+ score [0-9]+ distance [0-9.]+ duration"))) << text;

    // The empty mode leaves out --headless and so opens a window, which the offscreen video driver
    // set by RunGameWith lets run without a display.
    for (const char* mode : {"--headless", ""}) {
        SCOPED_TRACE(*mode ? "headless" : "offscreen window");
        const Result r = RunGame(std::string(mode) + " --replay " + Quoted(rec.string()));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("replay: the run summary matches the recording (1 completed run, 900 frames"), std::string::npos)
            << r.out;
    }
}

TEST_F(RunRecordingTest, AChangedSummaryIsReportedAndAnotherVersionIsRefused) {
    // 600 frames end before the tap at 800, so only the first run is summarised.
    const fs::path rec = Record("crash.txt", 600);
    const std::string text = Read(rec);
    const std::regex score("(\nsummary [0-9]+ score )([0-9]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, score)) << text;

    struct Case {
        const char* name;
        std::string text;
        int status;
        const char* message;
    };
    // Status 1 means the replay ran and its summary differed; 2 means the recording was refused.
    // The group is written $01 because the new score's digits follow directly: with a score of 120
    // the replacement is $01127, read as group 1 and then 127, whereas $1127 would be read as
    // group 11.
    const Case cases[] = {
        {"changed score", std::regex_replace(text, score, "$01" + std::to_string(std::stoi(m[2]) + 7)), 1,
         "replay: the run summary differs from the recording:\n  run 1: recorded on frame"},
        {"other version", std::regex_replace(text, std::regex("\ngame [^\n]*"), "\ngame 0.0.1"), 2,
         "was recorded by roadloom 0.0.1 and this is roadloom " ROADLOOM_VERSION ", whose runs differ"},
        {"other format", std::regex_replace(text, std::regex("roadloom-recording 1"), "roadloom-recording 7"), 2,
         "it is a recording of format 7 and this build reads format 1"},
        {"cut short", text.substr(0, text.find("\nfinal ") + 1), 2, "has no \"final\" line"},
        {"not a recording", "touch 1 2 3 4\n", 2, "not a Roadloom recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / "edited.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the game starts. Each case overwrites the same file.
        std::ofstream(p) << c.text;
        const Result r = RunGame("--headless --replay " + Quoted(p.string()));
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(RunRecordingTest, ReplayTakesNoOptionsThatWouldChangeTheRun) {
    // Every replay below is refused over its options, so a recording of 60 frames is enough.
    const fs::path rec = Record("short.txt", 60);
    for (const char* extra : {"--seed 2", "--fixed-dt 0.02", "--scene Game", "--frames 10", "--autopilot"}) {
        SCOPED_TRACE(extra);
        const Result r = RunGame(std::string("--headless ") + extra + " --replay " + Quoted(rec.string()));
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("--replay plays the recording as it was"), std::string::npos) << r.out;
    }
}

TEST_F(RunRecordingTest, F9InAWindowKeepsTheRecordingInTheDataFolder) {
    const fs::path script = dir / "f9.txt";
    // F9 goes down at frame 200 of 240, so the saved recording must end at 200 and not where the
    // process stops.
    std::ofstream(script) << "touch 120 140 440 300\nkey 200 201 F9\n";
    const fs::path data = dir / "data";
    const Result r = RunGame("--scene Game --fixed-dt 0.0166667 --seed 1 --frames 240 --data-dir " + Quoted(data.string()) +
                         " --input-script " + Quoted(script.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    // Fatal, because iterating over a missing folder would throw.
    ASSERT_TRUE(fs::is_directory(data / "recordings")) << r.out;
    fs::path saved;
    // The test does not know the file's name, so it takes whatever entry it finds; with none, the
    // path stays empty.
    for (const auto& e : fs::directory_iterator(data / "recordings")) saved = e.path();
    ASSERT_FALSE(saved.empty());
    const std::string text = Read(saved);
    EXPECT_NE(text.find("touch 120 140 440 300 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfinal 200 run in progress"), std::string::npos) << text;
    // Recorded in a window but replayed headless: the kept file must work as a full recording in
    // the other mode too.
    const Result replay = RunGame("--headless --replay " + Quoted(saved.string()));
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_NE(replay.out.find("the run summary matches"), std::string::npos) << replay.out;
}

}  // namespace
}  // namespace rl::test
