/*
 * Pins the exact Persian text that the formatter makes for distances, durations and the run
 * summary, including rounding, negative input and a null summary.
 */
#include <gtest/gtest.h>

#include "run/player_stats_formatter.h"

namespace rl {
namespace {

TEST(PlayerStatsFormatter, Distances) {
    struct Case { float in; const char* out; };
    // Halves go to the even neighbour: 2.5 gives 2, but 3.5 gives 4. Negative distances show as 0.
    for (Case c : {Case{2.5f, "2 متر"}, {3.5f, "4 متر"}, {-3.0f, "0 متر"}, {0.4f, "0 متر"}, {1234567.0f, "1٬234٬567 متر"},
                   {999.5f, "1٬000 متر"}})
        EXPECT_EQ(PlayerStatsFormatter::FormatDistance(c.in), c.out) << c.in;
}

TEST(PlayerStatsFormatter, Durations) {
    struct Case { float in; const char* out; };
    // Fractions of a second are dropped, so 59.9 stays at 00:59. Hours appear from 3600 s on,
    // without a leading zero.
    for (Case c : {Case{59.9f, "00:59"}, {75.0f, "01:15"}, {3599.9f, "59:59"}, {3600.0f, "1:00:00"}, {3725.0f, "1:02:05"},
                   {-4.0f, "00:00"}, {36000.0f, "10:00:00"}})
        EXPECT_EQ(PlayerStatsFormatter::FormatDuration(c.in), c.out) << c.in;
}

TEST(PlayerStatsFormatter, RunSummary) {
    RunSummaryData r;
    r.newLongestRun = true;
    r.score = 120;
    r.durationSeconds = 75.0f;
    r.distance = 1500.4f;
    r.gatesPassed = 3;
    r.nearMisses = 4;
    r.coinsCollected = 12;
    r.nutsCollected = 1;
    EXPECT_EQ(PlayerStatsFormatter::BuildRunSummary(&r),
              "رکورد جدید ثبت شد!\nامتیاز: 120\nزمان: 01:15\nفاصله: 1٬500 متر\nدروازه: 3\nلایی ریسکی: 4\nپولک: +12\nمهره: +1");
    // Null gives the same lines with zeros, without the record line.
    EXPECT_EQ(PlayerStatsFormatter::BuildRunSummary(nullptr),
              "امتیاز: 0\nزمان: 00:00\nفاصله: 0 متر\nدروازه: 0\nلایی ریسکی: 0\nپولک: +0\nمهره: +0");
}

}  // namespace
}  // namespace rl
