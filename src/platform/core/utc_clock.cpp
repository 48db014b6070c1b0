/*
 * Turns clock values into UTC text by splitting them into whole seconds for the calendar fields
 * and a remainder for the fraction.
 */
#include "platform/core/utc_clock.h"

#include <cstdio>
#include <ctime>

namespace rl {

namespace {
std::tm Utc(UtcClock::TimePoint t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return tm;
}
}  // namespace

std::string UtcClock::ToRoundTrip(TimePoint t) {
    std::tm tm = Utc(t);
    // Flooring keeps the remainder positive before 1970 too: -0.25 s becomes second -1 plus 0.75
    // s. A remainder of 123456700 ns gives 1234567 ticks of 100 ns.
    auto sinceSecond = t - std::chrono::floor<std::chrono::seconds>(t);
    long long ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceSecond).count() / 100;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ticks);
    return buf;
}

std::string UtcClock::ToDate(TimePoint t) {
    std::tm tm = Utc(t);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

}  // namespace rl
