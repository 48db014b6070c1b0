#pragma once
// Distances, durations and run summaries as the player reads them.
#include <string>

#include "profile/run_summary_data.h"

namespace rl {

class PlayerStatsFormatter {
public:
    // Whole metres (halves to even, never negative) with thousands grouping, then " متر".
    static std::string FormatDistance(float distance);
    // MM:SS below an hour, H:MM:SS from an hour on.
    static std::string FormatDuration(float durationSeconds);
    // The multi-line run summary of the game-over panel; nullptr reads as an empty run.
    static std::string BuildRunSummary(const RunSummaryData* summary);
    // 1234567 -> "1,234,567".
    static std::string GroupThousands(long long value);
};

}  // namespace rl
