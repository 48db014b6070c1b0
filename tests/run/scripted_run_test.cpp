// The real game, headless, driven by the input scripts beside this file: a run that steers
// into the traffic ends with the game-over panel and a completed run record in --stats; a
// run that steers through a gate scores its 10 points. The scripts follow the road that seed 1
// builds: when the road's content or tuning changes, they are found again by trying steering
// holds until a run crashes or passes a gate.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace rl::test {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The --stats report of a headless run of the Game scene with seed 1.
std::string RunGame(const std::string& env, const std::string& script, int frames) {
    const fs::path data = fs::temp_directory_path() / ("roadloom-scripted-" + std::to_string(getpid()));
    fs::remove_all(data);
    const std::string cmd = env + " ROADLOOM_DATA_DIR=" + Quoted(data.string()) + " " + Quoted(ROADLOOM_EXE) +
                            " --headless --scene Game --fixed-dt 0.0166667 --seed 1 --stats --frames " +
                            std::to_string(frames) + " --input-script " +
                            Quoted(std::string(ROADLOOM_SOURCE_DIR) + "/tests/run/scripts/" + script) + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    }
    fs::remove_all(data);
    return out;
}

TEST(ScriptedRun, SteeringIntoTrafficEndsWithTheGameOverPanelAndTheRunRecord) {
    // The car hits a traffic car at frame 316. Without an advertisement the game-over panel
    // follows 1.2 s later; with one, the revive offer does (the report tells the two apart),
    // and it runs out into the game-over panel five seconds after it shows.
    struct Case {
        const char* fill;
        int frames;
        const char* screen;
        bool completed;
    };
    for (Case c : {Case{"0", 780, "game-over panel shown;", true}, {"1", 600, "revive offer shown;", false},
                   {"1", 780, "game-over panel shown;", true}}) {
        SCOPED_TRACE(std::string("advertisement fill ") + c.fill + ", " + std::to_string(c.frames) + " frames");
        const std::string out = RunGame(std::string("ROADLOOM_ADS_FILL=") + c.fill, "crash_into_traffic.txt", c.frames);
        EXPECT_NE(out.find("run: crashed into traffic car"), std::string::npos) << out;
        EXPECT_NE(out.find(c.screen), std::string::npos) << out;
        EXPECT_EQ(out.find("run record: 1 completed") != std::string::npos, c.completed) << out;
        if (c.completed) {
            EXPECT_NE(out.find("run summary:\n"), std::string::npos) << out;
            EXPECT_NE(out.find("امتیاز: "), std::string::npos) << out;
        }
        // Once the crash and its panels are over, frames stay off the heap; the physics may
        // still grow a contact list when a traffic car drives into a resting piece (a handful
        // of frames, a few more or less with another compiler), never every frame.
        double mean = -1.0;
        int frames = 0;
        const size_t at = out.find("after the crash settled: mean ");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "after the crash settled: mean %lf max %*d over %d", &mean, &frames), 2);
        EXPECT_GT(frames, 60);
        EXPECT_LT(mean, 0.15) << out;
    }
}

TEST(ScriptedRun, TheAgainButtonOnTheGameOverPanelStartsAFreshRun) {
    // Without an advertisement the press at frame 800 lands on the game-over panel's again button.
    const std::string out = RunGame("ROADLOOM_ADS_FILL=0", "crash_into_traffic.txt", 900);
    EXPECT_NE(out.find("run: no crash"), std::string::npos) << out;
    EXPECT_NE(out.find("run record: 1 completed"), std::string::npos) << out;
}

TEST(ScriptedRun, SteeringThroughAGateScoresTen) {
    const std::string out = RunGame("ROADLOOM_ADS_FILL=0", "drive_through_gate.txt", 300);
    EXPECT_NE(out.find("run: no crash"), std::string::npos) << out;
    EXPECT_NE(out.find("gates 1,"), std::string::npos) << out;
    // The gate's ten and the near misses on the way.
    int score = -1, points = -1;
    const size_t at = out.find("so far score ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "so far score %d, %*f m, gates 1, near misses %*d (%d points)", &score, &points), 2)
        << out.substr(at, 120);
    EXPECT_EQ(score, 10 + points) << out.substr(at, 120);
}

}  // namespace
}  // namespace rl::test
