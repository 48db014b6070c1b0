// The real game, headless, as a new player meets it: from a fresh data folder the first
// lessons appear in order, each once; the next start shows none of them; with the profile
// deleted they come back.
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

// The tutorial's line of the --stats report of a run from the menu.
std::string LessonLine(const fs::path& data) {
    const std::string cmd = "ROADLOOM_TUTORIAL=1 ROADLOOM_DATA_DIR=" + Quoted(data.string()) + " " + Quoted(ROADLOOM_EXE) +
                            " --headless --fixed-dt 0.0166667 --seed 1 --stats --frames 1700 --input-script " +
                            Quoted(std::string(ROADLOOM_SOURCE_DIR) + "/tests/tutorial/scripts/new_player.txt") +
                            " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    }
    const size_t at = out.find("tutorial: ");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

TEST(FirstLessons, ShowInOrderOnceAndAgainAfterTheProfileIsDeleted) {
    const fs::path data = fs::temp_directory_path() / ("roadloom-lessons-" + std::to_string(getpid()));
    fs::remove_all(data);
    const std::string first = "tutorial: completed menu_play, run_steer, run_gates, run_near_miss, run_coins;";
    std::string line = LessonLine(data);
    EXPECT_EQ(line.rfind(first, 0), 0u) << line;
    EXPECT_NE(line.find("heap allocations per frame while a step shows: mean 0.00 max 0"), std::string::npos) << line;
    // The next start plays none of them again (the garage lesson that follows waits for a
    // press the script never makes).
    line = LessonLine(data);
    EXPECT_EQ(line.rfind("tutorial: completed none;", 0), 0u) << line;
    fs::remove(data / "player-profile.json");
    fs::remove(data / "player-profile.json.backup");
    line = LessonLine(data);
    EXPECT_EQ(line.rfind(first, 0), 0u) << line;
    fs::remove_all(data);
}

}  // namespace
}  // namespace rl::test
