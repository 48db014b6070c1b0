#pragma once
// Distances, durations and run summaries as the player reads them.
#include <string>

#include "profile/run_summary_data.h"

namespace rl {

class PlayerStatsFormatter {
public:
    // Whole metres (halves to even, never negative) with thousands grouping, then the unit.
    static std::string FormatDistance(float distance);
    // MM:SS below an hour, H:MM:SS from an hour on.
    static std::string FormatDuration(float durationSeconds);
    // The multi-line run summary of the game-over panel; nullptr reads as an empty run.
    static std::string BuildRunSummary(const RunSummaryData* summary);
    // 1234567 -> "1٬234٬567": Persian groups thousands with U+066C; the digits turn
    // Persian where the label shows them.
    static std::string GroupThousands(long long value);
    static constexpr const char* kThousandsSeparator = "\u066C";  // ٬
    static constexpr const char* kDecimalSeparator = "\u066B";    // ٫
};

}  // namespace rl
