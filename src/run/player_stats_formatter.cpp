/*
 * Turns run figures into the text the player reads. BuildRunSummary passes each value through its
 * own formatter and then into a text template, one line per figure. Distances go through
 * GroupThousands; the other counts are plain digits. Nothing is kept between calls.
 */
#include "run/player_stats_formatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/mathf.h"
#include "texts/game_texts.h"

namespace rl {

std::string PlayerStatsFormatter::GroupThousands(long long value) {
    // Through unsigned, so the most negative value has a magnitude too.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Only digits reach the loop; the minus sign is put back at the end, so it never counts
    // towards a group.
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        // Digits still to come: in 12345 the separator follows the 2, where three remain, and none
        // follows the last digit.
        const int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0) out += kThousandsSeparator;
    }
    return value < 0 ? "-" + out : out;
}

std::string PlayerStatsFormatter::FormatDistance(float distance) {
    double rounded = std::isfinite(distance) ? Mathf::RoundHalfEven(distance) : 0.0;
    // Negative results and negative zero both become plain zero, so no minus sign can show.
    if (!(rounded > 0.0)) rounded = 0.0;
    // Just below the largest long long, which keeps the cast defined.
    if (rounded > 9.2e18) rounded = 9.2e18;
    return GameTexts::Format(TextId::Meters, {GroupThousands(static_cast<long long>(rounded))});
}

std::string PlayerStatsFormatter::FormatDuration(float durationSeconds) {
    // Part seconds are dropped: 59.9 shows as 00:59, and 3600 is the first value with an hour.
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
    const auto line = [](TextId id, const std::string& value) { return GameTexts::Format(id, {value}); };
    std::string text;
    // One heading line, however many records the run broke.
    if (r.newBestScore || r.newLongestRun || r.newBestDistance) text += GameTexts::Get(TextId::NewRecord) + "\n";
    text += line(TextId::RunScore, std::to_string(r.score));
    text += "\n" + line(TextId::RunTime, FormatDuration(r.durationSeconds));
    text += "\n" + line(TextId::RunDistance, FormatDistance(r.distance));
    text += "\n" + line(TextId::RunGates, std::to_string(r.gatesPassed));
    text += "\n" + line(TextId::RunNearMisses, std::to_string(r.nearMisses));
    text += "\n" + line(TextId::RunCoins, std::to_string(r.coinsCollected));
    text += "\n" + line(TextId::RunNuts, std::to_string(r.nutsCollected));
    return text;
}

}  // namespace rl
