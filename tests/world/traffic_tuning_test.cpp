/*
 * Checks how traffic settings are read from JSON, repaired and limited by the road's speed. Each
 * table row is parsed and read for a given road speed, then one setting is picked out and
 * compared, along with the warning that was logged. Two further tests go through Load, once with
 * the game's own asset and once with a name that does not exist. They share one default-built
 * tuning as the reference for what a refused or absent value falls back to.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "world/traffic_tuning.h"
#include "world/world_generator.h"

namespace rl {
namespace {

// One row of the table: the input text, the road it is read for, the setting to look at and what
// it must become.
struct TrafficCase {
    const char* json;
    float roadSpeed;
    // Returns float so that one comparison serves both speeds and counts; the integer settings are
    // cast by their pickers.
    std::function<float(const TrafficTuning&)> value;
    float expected;
    const char* warning;  // a fragment of the one warning; empty: no warning
};

float MaxSpeed(const TrafficTuning& t) { return t.traffic.maxSpeed; }
float MinSpeed(const TrafficTuning& t) { return t.traffic.minSpeed; }
float Frames(const TrafficTuning& t) { return static_cast<float>(t.spawning.itemSpawnFrames); }
float Obstacles(const TrafficTuning& t) { return static_cast<float>(t.spawning.obstacleSpawnCount); }

const TrafficTuning kDefaults;
// Fast enough that the stock maximum of 17 and the 20 in the first row both pass uncapped.
constexpr float kRoad = WorldGenerator::kDefaultSpeed;

// A number out of range moves to the nearest bound, such as itemSpawnFrames 5 to 3, while a value
// of the wrong kind is dropped for its default. The road's cap is 0.9 of its speed: on a road of
// 31, a maximum of 40 becomes 27.9, and a minimum of 30 comes down to 27.9 with it under the same
// single warning.
TEST(TrafficTuning, RefusesOrClampsEachBadValueWithOneWarning) {
    const TrafficCase cases[] = {
        {R"({"traffic": {"maxSpeed": 20}})", kRoad, MaxSpeed, 20.0f, ""},
        // Traffic as fast as the road would never be met: it is held at 0.9 of the road.
        {R"({"traffic": {"maxSpeed": 40}})", 31.0f, MaxSpeed, 27.9f,
            "traffic.maxSpeed = 40 is not below the road's speed; using 27.9"},
        {R"({"traffic": {"minSpeed": 30, "maxSpeed": 40}})", 31.0f, MinSpeed, 27.9f,
            "traffic.maxSpeed = 40 is not below the road's speed; using 27.9"},
        // A slow car's road caps even the stock traffic, the slowest cars included.
        {"{}", 10.0f, MaxSpeed, 9.0f, "traffic.maxSpeed = 17 is not below the road's speed; using 9"},
        {"{}", 5.0f, MinSpeed, 4.5f, "traffic.maxSpeed = 17 is not below the road's speed; using 4.5"},
        // A road that stands still (as some tests hold it) caps nothing.
        {"{}", 0.0f, MaxSpeed, kDefaults.traffic.maxSpeed, ""},
        {R"({"traffic": {"minSpeed": 15, "maxSpeed": 12}})", kRoad, MinSpeed, 12.0f,
            "traffic.minSpeed is above traffic.maxSpeed; using maxSpeed for both"},
        {R"({"traffic": {"minSpeed": -5}})", kRoad, MinSpeed, 0.0f,
            "traffic.minSpeed = -5 is out of range [0, 100]; using 0"},
        {R"({"traffic": {"maxSpeed": "fast"}})", kRoad, MaxSpeed, kDefaults.traffic.maxSpeed,
            "traffic.maxSpeed = \"fast\" is a text, not a number"},
        {R"({"traffic": {"brakingDeceleration": 0}})", kRoad,
            [](const TrafficTuning& t) { return t.traffic.brakingDeceleration; }, 1.0f,
            "traffic.brakingDeceleration = 0 is out of range [1, 500]; using 1"},
        {R"({"traffic": {"routeCheckInterval": 0}})", kRoad,
            [](const TrafficTuning& t) { return t.traffic.routeCheckInterval; }, 0.02f,
            "traffic.routeCheckInterval = 0 is out of range [0.02, 5]; using 0.02"},
        {R"({"spawning": {"itemSpawnFrames": 5}})", kRoad, Frames, 3.0f,
            "spawning.itemSpawnFrames = 5 is out of range [1, 3]; using 3"},
        {R"({"spawning": {"itemSpawnFrames": 0}})", kRoad, Frames, 1.0f,
            "spawning.itemSpawnFrames = 0 is out of range [1, 3]; using 1"},
        {R"({"spawning": {"obstacleSpawnCount": -3}})", kRoad, Obstacles, 0.0f,
            "spawning.obstacleSpawnCount = -3 is out of range [0, 400]; using 0"},
        {R"({"spawning": {"obstacleSpawnCount": 2.5}})", kRoad, Obstacles,
            static_cast<float>(kDefaults.spawning.obstacleSpawnCount), "is not a whole number"},
        {R"({"spawning": "lots"})", kRoad, Obstacles, static_cast<float>(kDefaults.spawning.obstacleSpawnCount),
            "spawning = \"lots\" is a text, not an object; using its defaults"},
        {R"([{"traffic": {"maxSpeed": 20}}])", kRoad, MaxSpeed, kDefaults.traffic.maxSpeed,
            "the top level is an array, not an object; using the defaults"},
    };
    for (const TrafficCase& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " on a road of " + std::to_string(c.roadSpeed));
        // A new capture for each row keeps the warning counts from adding up across rows.
        LogCapture log;
        TrafficTuning t = TrafficTuning::Read(AssetReader("Traffic Tuning", nlohmann::json::parse(c.json)), c.roadSpeed);
        EXPECT_FLOAT_EQ(c.value(t), c.expected);
        // Holds for every row, whichever setting it looks at: repairing one speed must not leave
        // the minimum above the maximum.
        EXPECT_LE(t.traffic.minSpeed, t.traffic.maxSpeed);
        // A standing road sets no cap, so the strict comparison would fail there.
        if (c.roadSpeed > 0.0f) {
            EXPECT_LT(t.traffic.maxSpeed, c.roadSpeed);
        }
        if (*c.warning) {
            // An assertion rather than an expectation, because the lines below read the first log
            // entry. A failure here ends the whole test, so later rows do not run.
            ASSERT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << log.entries()[0].message;
            // rfind with position 0 can only match at the start, so this requires the message to
            // begin with the asset's file name.
            EXPECT_EQ(log.entries()[0].message.rfind("Traffic Tuning.json: ", 0), 0u) << log.entries()[0].message;
        } else {
            // The streamed message is evaluated only when the check fails, and then there is an
            // entry to read.
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.entries()[0].message;
        }
    }
}

// A value the asset lacks keeps its default, so the defaults are the game as shipped; at the
// shipped road speed the stock traffic needs no cap.
TEST(TrafficTuning, TheDefaultsAreTheShippedAsset) {
    LogCapture log;
    const TrafficTuning shipped = TrafficTuning::Load(kRoad);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.entries()[0].message;
    // The two groups are compared separately, so a failure tells which one differs from the asset.
    EXPECT_TRUE(shipped.spawning == kDefaults.spawning);
    EXPECT_TRUE(shipped.traffic == kDefaults.traffic);
}

// The absent file costs one warning and nothing else. At this road speed the cap leaves the stock
// speeds alone, so the result equals the defaults in full.
TEST(TrafficTuning, AMissingAssetGivesTheDefaultsUnderTheRoadsCap) {
    LogCapture log;
    const TrafficTuning t = TrafficTuning::Load(kRoad, "No Such Tuning");
    EXPECT_TRUE(t == kDefaults);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace rl
