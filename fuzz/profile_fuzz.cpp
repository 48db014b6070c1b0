// libFuzzer target: the save file's way in. Every input is read as a file's text
// (SaveProtector::TryRead); what opens is parsed and validated as a profile, and the
// validated record must survive a protected save and a second read unchanged. Inputs
// starting with 0x01 are protected first, so the decryption and JSON paths see arbitrary
// plain texts behind a good seal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "profile/player_profile.h"
#include "profile/profile_json.h"
#include "profile/save_protector.h"
#include "services/game_services.h"

using namespace rl;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "profile_fuzz: %s\n", what);
    std::abort();
}

void CheckProfile(const std::string& json) {
    std::vector<std::string> wrong;
    PlayerProfileData d;
    try {
        d = ProfileJson::Parse(json, wrong);
    } catch (const std::exception&) {
        return;  // not JSON, or not an object: the loader reports it and falls back
    }
    PlayerProfile::Migrate(d);
    Services().profile().Validate(d);
    const std::string once = ProfileJson::Serialize(d);
    std::optional<std::string> back;
    if (Services().saveProtector().TryRead(Services().saveProtector().Protect(once), back) != ReadResult::Valid || !back || *back != once)
        Fail("a protected save did not read back");
    std::vector<std::string> wrongAgain;
    PlayerProfileData again = ProfileJson::Parse(*back, wrongAgain);
    if (!wrongAgain.empty()) Fail("a saved profile has values of the wrong type");
    Services().profile().Validate(again);
    if (ProfileJson::Serialize(again) != once) Fail("a validated profile changed on its second read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleLevel(LogLevel::Error);
    // The services for the life of the fuzzing process, as main keeps them for the game's.
    static GameServices* services = new GameServices;
    (void)services;
    if (!Services().saveProtector().EnsureKeys()) Fail("no save protection keys (is the Save Protection asset found?)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\x01') text = Services().saveProtector().Protect(text.substr(1));
    std::optional<std::string> json;
    ReadResult r = Services().saveProtector().TryRead(&text, json);
    if (r == ReadResult::Tampered) {
        if (json) Fail("a tampered text gave JSON");
        return 0;
    }
    if (!json) Fail("a readable text gave no JSON");
    if (r == ReadResult::PlainJson && *json != text) Fail("plain JSON was not passed on whole");
    CheckProfile(*json);
    return 0;
}
