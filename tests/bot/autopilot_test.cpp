// The autopilot drives the real game through the player's own input: a recording of an
// autopilot run holds only touches, and replaying it without the autopilot ends the same run
// the same way. Its level and run count are checked on the command line.
#include <gtest/gtest.h>

#include "run/game_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rl::test {
namespace {

namespace fs = std::filesystem;

Result RunGame(const std::string& args) { return RunGameWith("ROADLOOM_ADS_FILL=0 ROADLOOM_TUTORIAL=0", args); }

TEST(Autopilot, DrivesARunThroughTouchesThatReplayWithoutIt) {
    const fs::path dir = fs::temp_directory_path() / ("roadloom-autopilot-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path rec = dir / "run.txt";
    // Ten game minutes at most; the run ends at its first game over (a beginner crashes
    // well before that; an expert may not).
    const Result r = RunGame("--headless --scene Game --fixed-dt 0.0166667 --seed 2 --frames 36000 --autopilot beginner "
                             "--runs 1 --stats --data-dir " + Quoted((dir / "data").string()) + " --record " +
                             Quoted(rec.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("autopilot: beginner, 1 runs completed; profile: 1 runs in total"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("run: crashed into "), std::string::npos) << r.out;

    std::ifstream f(rec);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    // It steered with touches on both halves of the screen (at 82 % and 18 % of its 540
    // pixels), and pressed no key.
    EXPECT_NE(text.find(" 442.799988 "), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find(" 97.2000046 "), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("\nkey "), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("\npress "), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("\nsummary "), std::string::npos);

    const Result replay = RunGame("--headless --replay " + Quoted(rec.string()));
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_NE(replay.out.find("replay: the run summary matches the recording (1 completed run"), std::string::npos)
        << replay.out;
    fs::remove_all(dir);
}

// Started as a player starts the game, on the main menu of a new profile: the advertising
// question is answered (declined) and a run begins from the menu.
TEST(Autopilot, StartsFromTheMenuOfANewProfile) {
    const fs::path dir = fs::temp_directory_path() / ("roadloom-autopilot-menu-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const Result r = RunGame("--headless --fixed-dt 0.0166667 --seed 3 --frames 36000 --autopilot beginner --runs 1 "
                             "--stats --data-dir " + Quoted((dir / "data").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("autopilot: beginner, 1 runs completed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("games started 1"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// --car gives a fresh profile the car and selects it; the autopilot (advanced: a beginner
// leaves nitro alone) holds that car's nitro button with a second finger (the button takes
// it, so it never steers). A replay of the run
// drives the recorded car in its own scratch profile and ends the same.
TEST(Autopilot, DrivesTheCarGivenAndHoldsItsNitroButton) {
    const fs::path dir = fs::temp_directory_path() / ("roadloom-autopilot-car-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path rec = dir / "run.txt";
    const Result r = RunGame("--headless --scene Game --fixed-dt 0.0166667 --seed 2 --frames 36000 --autopilot advanced "
                             "--runs 1 --car city_hatch --data-dir " + Quoted((dir / "data").string()) + " --record " +
                             Quoted(rec.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(ReadFile(rec).find("\ncar city_hatch\n"), std::string::npos);
    const Result replay = RunGame("--headless --replay " + Quoted(rec.string()));
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_NE(replay.out.find("replay: the run summary matches the recording (1 completed run"), std::string::npos)
        << replay.out;
    const std::string events = ReadFile(dir / "data" / "analytics-queue.jsonl");
    EXPECT_NE(events.find("\"Race:Car:city_hatch\""), std::string::npos) << events;
    // Sent when the run ends (it crashes well within the frames): a count of presses.
    const std::string key = "\"Ability:Nitro:UsesPerRace\",\"value\":";
    const size_t at = events.find(key);
    ASSERT_NE(at, std::string::npos) << events;
    EXPECT_GE(std::atoi(events.c_str() + at + key.size()), 1) << events.substr(at, 60);
    fs::remove_all(dir);
}

// A new player's first run: from the menu, with the lessons on and a house advertisement
// ready. The autopilot answers each lesson (they freeze the game), takes the revive offer,
// watches the advertisement to its end and closes it, and the run ends at the next crash.
TEST(Autopilot, AnswersTheLessonsAndWatchesTheReviveAdvertisement) {
    const fs::path dir = fs::temp_directory_path() / ("roadloom-autopilot-new-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const Result r = RunGameWith("ROADLOOM_ADS_FILL=1 ROADLOOM_ADS_AUTO=none ROADLOOM_TUTORIAL=1",
                                 "--headless --fixed-dt 0.0166667 --seed 3 --frames 36000 --autopilot beginner --runs 1 "
                                 "--stats --data-dir " + Quoted((dir / "data").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("autopilot: beginner, 1 runs completed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tutorial: completed run_steer, run_gates"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ads: house, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 1 shown (1 watched, 0 skipped)"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

#ifndef ROADLOOM_SANITIZED
// Five runs from the menu of a new profile, with a house advertisement ready for every revive
// offer: the autopilot watches each to its end and closes it, and answers the first lessons
// when they are on; the process ends by itself after the fifth run. The frame limit is only a
// safety net (about two hours of game time; the five runs take under half an hour). An
// intermediate drives them: the advertisement and the lessons are the same at every level,
// while an expert's runs can last an hour each on a fair road.
// A minute and more of the machine each: not in sanitized builds, where the test above covers
// the same code.
class AutopilotFinishesItsRuns : public ::testing::TestWithParam<bool> {};

TEST_P(AutopilotFinishesItsRuns, WithAdvertisementsReady) {
    const bool lessons = GetParam();
    const fs::path dir = fs::temp_directory_path() /
                         ("roadloom-autopilot-ads-" + std::to_string(lessons) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    constexpr long kFrameLimit = 400000;
    const Result r = RunGameWith(std::string("ROADLOOM_ADS_FILL=1 ROADLOOM_ADS_AUTO=none ROADLOOM_TUTORIAL=") + (lessons ? "1" : "0"),
                                 "--headless --fixed-dt 0.0166667 --seed 1 --frames " + std::to_string(kFrameLimit) +
                                     " --autopilot intermediate --runs 5 --stats --data-dir " + Quoted((dir / "data").string()));
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
    const std::string tail = r.out.substr(r.out.find("\nframes: ") == std::string::npos ? 0 : r.out.find("\nframes: "));
    long frames = -1;
    ASSERT_EQ(std::sscanf(tail.c_str(), "\nframes: %ld", &frames), 1) << tail;
    EXPECT_LT(frames, kFrameLimit) << "it ended at the frame limit, not by itself\n" << tail;
    EXPECT_NE(tail.find("autopilot: intermediate, 5 runs completed; profile: 5 runs in total"), std::string::npos) << tail;
    int shown = -1, watched = -1;
    const size_t ads = tail.find("\nads: house, ");
    ASSERT_NE(ads, std::string::npos) << tail;
    ASSERT_EQ(std::sscanf(tail.c_str() + ads, "\nads: house, %*d loads, %*d without fill, %d shown (%d watched", &shown, &watched), 2)
        << tail.substr(ads, 120);
    EXPECT_GE(shown, 1) << "a revive offer was taken";
    EXPECT_EQ(watched, shown) << "every advertisement watched to its end";
    if (lessons) {
        EXPECT_NE(tail.find("tutorial: completed run_steer, run_gates, run_near_miss, run_coins"), std::string::npos) << tail;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Lessons, AutopilotFinishesItsRuns, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });
#endif

TEST(Autopilot, CommandLineFaults) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (Case c : {Case{"--autopilot wizard", "--autopilot \"wizard\": the level is beginner, intermediate, advanced or expert"},
                   {"--runs 3", "--runs counts the autopilot's runs; give --autopilot too"},
                   {"--autopilot --runs 0", "--runs needs a whole number of runs, 1 or more"},
                   {"--car", "--car needs a car id of the catalogue, such as default"},
                   {"--car wizard", "--car \"wizard\": the car catalogue has no such car; its cars: default, taxi"}}) {
        SCOPED_TRACE(c.args);
        const Result r = RunGame(std::string("--headless ") + c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace rl::test
