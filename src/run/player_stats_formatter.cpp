/*
 * Turns the figures of a run into the text the player reads. BuildRunSummary joins the lines and
 * relies on FormatDistance and FormatDuration, which turn non-finite or negative input into zero.
 */
#include "run/player_stats_formatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/mathf.h"

namespace rl {

std::string PlayerStatsFormatter::GroupThousands(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        int rest = n - 1 - i;
        // A comma follows a digit when a multiple of three digits is still to come: in 12345 that
        // is after the 2, giving 12,345.
        if (rest > 0 && rest % 3 == 0) out += ',';
    }
    return value < 0 ? "-" + out : out;
}

std::string PlayerStatsFormatter::FormatDistance(float distance) {
    double rounded = std::isfinite(distance) ? Mathf::RoundHalfEven(distance) : 0.0;
    if (!(rounded > 0.0)) rounded = 0.0;
    // Keeps the cast below within the range of long long, whose maximum is about 9.22e18.
    if (rounded > 9.2e18) rounded = 9.2e18;
    return GroupThousands(static_cast<long long>(rounded)) + " متر";
}

std::string PlayerStatsFormatter::FormatDuration(float durationSeconds) {
    // Rounds down, so 3599.9 seconds still reads 59:59 and 3600 turns into 1:00:00.
    double f = std::isfinite(durationSeconds) ? std::floor(static_cast<double>(durationSeconds)) : 0.0;
    long long s = f > 0.0 ? static_cast<long long>(std::min(f, 9.2e18)) : 0;
    char buf[64];
    if (s < 3600) std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return buf;
}

std::string PlayerStatsFormatter::BuildRunSummary(const RunSummaryData* summary) {
    RunSummaryData empty;
    const RunSummaryData& r = summary ? *summary : empty;
    std::string text;
    // One record line covers the three flags, however many of them are set.
    if (r.newBestScore || r.newLongestRun || r.newBestDistance) text += "رکورد جدید ثبت شد!\n";
    text += "امتیاز: " + std::to_string(r.score);
    text += "\nزمان: " + FormatDuration(r.durationSeconds);
    text += "\nفاصله: " + FormatDistance(r.distance);
    text += "\nدروازه: " + std::to_string(r.gatesPassed);
    text += "\nلایی ریسکی: " + std::to_string(r.nearMisses);
    text += "\nپولک: +" + std::to_string(r.coinsCollected);
    text += "\nمهره: +" + std::to_string(r.nutsCollected);
    return text;
}

}  // namespace rl
