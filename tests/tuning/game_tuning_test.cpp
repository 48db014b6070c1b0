/*
 * Holds the game's tuning values to their rules: bad input gives a usable value and one warning,
 * and the shipped asset agrees with the built-in defaults. A table of JSON snippets goes through
 * the same reader, and each row compares one resulting field and the log. The remaining tests load
 * by asset name, covering the shipped file and a missing one. A log capture has to exist before
 * the load whose warnings it counts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "tuning/game_tuning.h"

namespace rl {
namespace {

struct TuningCase {
    const char* json;
    // Returns a float for every field, so whole-number fields are cast in their rows and one
    // comparison serves the entire table.
    std::function<float(const GameTuning&)> value;
    float expected;
    const char* warning;  // a fragment of the one warning; empty: no warning
};

float Speed(const GameTuning& t) { return t.road.speed; }

// Rows that expect a fallback compare with this object, but the warning texts spell the defaults
// out, such as 31, 1200 or 30 and 190. Changing a default means changing those texts too.
const GameTuning kDefaults;

TEST(GameTuning, RefusesOrClampsEachBadValueWithOneWarning) {
    // Two outcomes are covered: some fields move to the nearest bound (speed -26 becomes 1),
    // others return to their default (mass -1200 becomes 1200, not 200). Some bounds depend on
    // other fields. The tube radius is half of lanes times scale, so 8 lanes of 0.75 give 3, and
    // the wave limit is 0.4 of that, 1.2. Those rows set the camera height to 2 because the
    // default of 4 exceeds the radius and would add a second warning. The fog distances are judged
    // as a pair, so the same input appears twice, once for each end.
    const TuningCase cases[] = {
        {R"({"road": {"speed": 40}})", Speed, 40.0f, ""},
        {R"({"road": {"speed": -26}})", Speed, 1.0f, "road.speed = -26 is out of range [1, 120]; using 1"},
        {R"({"road": {"speed": 0}})", Speed, 1.0f, "road.speed = 0 is out of range [1, 120]; using 1"},
        {R"({"road": {"speed": 1e30}})", Speed, 120.0f,
            "road.speed = 1e+30 is out of range [1, 120]; using 120"},
        {R"({"road": {"speed": "fast"}})", Speed, kDefaults.road.speed,
            "road.speed = \"fast\" is a text, not a number; using the default 31"},
        {R"({"road": "fast"})", Speed, kDefaults.road.speed,
            "road = \"fast\" is a text, not an object; using its defaults"},
        {R"([{"road": {"speed": 40}}])", Speed, kDefaults.road.speed,
            "the top level is an array, not an object; using the defaults"},
        {R"({"car": {"mass": -1200}})", [](const GameTuning& t) { return t.car.mass; }, kDefaults.car.mass,
            "car.mass = -1200 is out of range [200, 20000]; using the default 1200"},
        {R"({"car": {"spring": -36000}})", [](const GameTuning& t) { return t.car.spring; },
            kDefaults.car.spring, "car.spring = -36000 is out of range [1000, 200000]; using the default 36000"},
        {R"({"car": {"wheelRadius": -0.36}})", [](const GameTuning& t) { return t.car.wheelRadius; },
            kDefaults.car.wheelRadius, "car.wheelRadius = -0.36 is out of range [0.1, 1.5]; using the default"},
        {R"({"car": {"constantBackForce": 1e30}})",
            [](const GameTuning& t) { return t.car.constantBackForce; }, 30000.0f,
            "car.constantBackForce = 1e+30 is out of range [0, 30000]; using 30000"},
        {R"({"car": {"rotationAngle": 25.5}})",
            [](const GameTuning& t) { return static_cast<float>(t.car.rotationAngle); },
            static_cast<float>(kDefaults.car.rotationAngle), "car.rotationAngle = 25.5 is not a whole number"},
        // The default tube (24 lanes of scale 1) has a radius of 12: waves up to 4.8.
        {R"({"road": {"waveHeight": 1e30}})", [](const GameTuning& t) { return t.road.waveHeight; }, 4.8f,
            "road.waveHeight = 1e+30 is out of range [0, 4.8]; using 4.8"},
        // The narrowest tube (radius 3) still holds the stock wave (up to 1.2), but it is too
        // narrow for the stock camera height.
        {R"({"road": {"lanes": 8, "scale": 0.75}, "camera": {"height": 2}})",
            [](const GameTuning& t) { return t.road.waveHeight; }, 1.0f, ""},
        {R"({"road": {"lanes": 8, "scale": 0.75, "waveHeight": 1.5}, "camera": {"height": 2}})",
            [](const GameTuning& t) { return t.road.waveHeight; }, 1.2f,
            "road.waveHeight = 1.5 is out of range [0, 1.2]; using 1.2"},
        {R"({"road": {"lanes": 8, "scale": 0.75, "waveHeight": 1}})",
            [](const GameTuning& t) { return t.camera.height; }, 3.0f,
            "camera.height = 4 (the default) is more than the tube radius, 3; using 3"},
        {R"({"road": {"rows": 20, "startTransitionLength": 30}})",
            [](const GameTuning& t) { return static_cast<float>(t.road.startTransitionLength); }, 20.0f,
            "road.startTransitionLength = 30 is out of range [0, 20]; using 20"},
        {R"({"camera": {"fieldOfView": 0}})", [](const GameTuning& t) { return t.camera.fieldOfView; },
            10.0f, "camera.fieldOfView = 0 is out of range [10, 120]; using 10"},
        {R"({"camera": {"fieldOfView": 179}})", [](const GameTuning& t) { return t.camera.fieldOfView; },
            120.0f, "camera.fieldOfView = 179 is out of range [10, 120]; using 120"},
        {R"({"camera": {"height": 50}})", [](const GameTuning& t) { return t.camera.height; }, 12.0f,
            "camera.height = 50 is out of range [0.5, 12]; using 12"},
        {R"({"world": {"fogStart": 200, "fogEnd": 50}})",
            [](const GameTuning& t) { return t.world.fogStart; }, kDefaults.world.fogStart,
            "world.fogStart = 200 is not below world.fogEnd = 50; using the defaults 30 and 190"},
        {R"({"world": {"fogStart": 200, "fogEnd": 50}})", [](const GameTuning& t) { return t.world.fogEnd; },
            kDefaults.world.fogEnd, "using the defaults 30 and 190"},
        {R"({"world": {"fogStart": 300}})", [](const GameTuning& t) { return t.world.fogEnd; },
            kDefaults.world.fogEnd, "world.fogStart = 300 is not below world.fogEnd = 190"},
        {R"({"road": {"color": [1.2, 0.5, 0.5]}})", [](const GameTuning& t) { return t.road.color.r; },
            1.0f, "road.color = [1.2,0.5,0.5] has components outside [0, 1]"},
        {R"({"road": {"color": "grey"}})", [](const GameTuning& t) { return t.road.color.r; },
            kDefaults.road.color.r, "road.color = \"grey\" is not a colour"},
    };
    for (const TuningCase& c : cases) {
        SCOPED_TRACE(c.json);
        // A new capture for each row starts the count at zero, so warnings from one row cannot
        // pass for those of the next.
        LogCapture log;
        // The name given here is what the messages start with, as "Game Tuning.json: ", checked
        // below.
        GameTuning t = GameTuning::Read(AssetReader("Game Tuning", nlohmann::json::parse(c.json)));
        // Allows a few units in the last place, since limits such as 4.8 may be computed rather
        // than stored.
        EXPECT_FLOAT_EQ(c.value(t), c.expected);
        // Tests the first character: an empty string means the row expects silence.
        if (*c.warning) {
            // An assertion rather than an expectation, because the lines below read the first
            // entry. When it fails, the test ends and the remaining rows are not run.
            ASSERT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << log.entries()[0].message;
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix.
            EXPECT_EQ(log.entries()[0].message.rfind("Game Tuning.json: ", 0), 0u) << log.entries()[0].message;
        } else {
            // The message after << is evaluated only on failure, so the first entry is not read
            // from an empty log.
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.entries()[0].message;
        }
    }
}

// The stock asset stays inside every range: it loads without a word.
TEST(GameTuning, TheShippedAssetLoadsWithoutWarnings) {
    LogCapture log;
    GameTuning t = GameTuning::Load();
    // A missing asset logs a warning too, so a count of zero also shows that the file was found.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.entries()[0].message;
    EXPECT_GT(t.road.speed, 0.0f);
}

// A value the asset lacks keeps its default, so the defaults must be the game as shipped:
// otherwise deleting a line from the asset would quietly give another road. The road's
// speed default is also the generator's own, which is what the autopilot assumes without one.
TEST(GameTuning, TheDefaultsAreTheShippedAsset) {
    const GameTuning shipped = GameTuning::Load();
    // Compared section by section and exactly, without a tolerance: a failure names the section,
    // not the field. A changed number in the asset needs the same change in the defaults.
    EXPECT_TRUE(shipped.road == kDefaults.road);
    EXPECT_TRUE(shipped.car == kDefaults.car);
    EXPECT_TRUE(shipped.camera == kDefaults.camera);
    EXPECT_TRUE(shipped.world == kDefaults.world);
    EXPECT_EQ(kDefaults.road.speed, WorldGenerator::kDefaultSpeed);
}

// Falling back must not be silent: the game gets usable values, sampled here from two sections,
// and the log gets exactly one warning.
TEST(GameTuning, AMissingAssetGivesTheDefaults) {
    LogCapture log;
    GameTuning t = GameTuning::Load("No Such Tuning");
    EXPECT_EQ(t.road.speed, kDefaults.road.speed);
    EXPECT_EQ(t.car.mass, kDefaults.car.mass);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace rl
