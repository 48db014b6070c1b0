/*
 * Inline helpers that carry a profile to and from disk through the protector the services hold,
 * plus a builder for UTC time points. Writing goes from profile to JSON to protected text to file,
 * and ReadSave walks that path backwards.
 */
#pragma once
// Helpers for tests that read and write the save file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/core/utc_clock.h"
#include "platform/storage/files.h"
#include "profile/player_profile.h"
#include "profile/profile_json.h"
#include "profile/save_protector.h"
#include "services/game_services.h"

namespace rl::test {

inline std::string ReadFile(const std::string& path) {
    std::string text;
    Files::ReadAllText(path, text);
    return text;
}

// ASSERT_TRUE returns from this helper alone, so after a failed write the calling test carries on.
inline void WriteFile(const std::string& path, const std::string& text) { ASSERT_TRUE(Files::WriteAllText(path, text)); }

inline void WriteProtected(const std::string& path, const PlayerProfileData& d) {
    WriteFile(path, Services().saveProtector().Protect(ProfileJson::Serialize(d)));
}

// What a save file holds, opened with the game's own keys.
inline PlayerProfileData ReadSave(const std::string& path) {
    std::optional<std::string> json;
    std::string text = ReadFile(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function.
    EXPECT_EQ(Services().saveProtector().TryRead(text, json), ReadResult::Valid) << path;
    std::vector<std::string> wrong;
    return json ? ProfileJson::Parse(*json, wrong) : PlayerProfileData{};
}

// Utc(2025, 3, 1) is noon on that day.
inline UtcClock::TimePoint Utc(int y, unsigned m, unsigned d, int hour = 12) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hour};
}

}  // namespace rl::test
