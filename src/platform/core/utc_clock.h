#pragma once
// The UTC wall clock, with an override for tests, and its text forms.
#include <chrono>
#include <optional>
#include <string>

namespace rl {

class UtcClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint Now() { return override_ ? *override_ : std::chrono::system_clock::now(); }
    static void SetOverride(std::optional<TimePoint> t) { override_ = t; }
    // ISO 8601 with seven fractional digits and Z, e.g. 2025-03-01T08:15:30.1234567Z.
    static std::string ToRoundTrip(TimePoint t);
    static std::string NowRoundTrip() { return ToRoundTrip(Now()); }
    // Calendar date "yyyy-MM-dd".
    static std::string ToDate(TimePoint t);

private:
    static inline std::optional<TimePoint> override_;
};

}  // namespace rl
