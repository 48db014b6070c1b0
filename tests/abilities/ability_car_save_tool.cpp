// Not a test: writes a save with one car owned and selected, so the game can be tried with
// that car's abilities without the garage. Run it alone:
//   ROADLOOM_TRY_CAR=sc02_jet ROADLOOM_TRY_CAR_DIR=/tmp/jet roadloom_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*WriteSaveWithCar'   (one line)
//   roadloom --data-dir /tmp/jet ...
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/storage/files.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

TEST(AbilityCarSaveTool, DISABLED_WriteSaveWithCar) {
    const char* car = std::getenv("ROADLOOM_TRY_CAR");
    const char* dir = std::getenv("ROADLOOM_TRY_CAR_DIR");
    ASSERT_TRUE(car && dir && *car && *dir) << "set ROADLOOM_TRY_CAR and ROADLOOM_TRY_CAR_DIR";
    Files::SetPersistentDataPath(dir);
    test::FreshInstall();
    Services().profile().EnsureLoaded();
    ASSERT_TRUE(Services().profile().UnlockCar(car));
    ASSERT_TRUE(Services().profile().SelectCar(car));
    // Every tutorial done, so the run starts at once instead of under the tutorial's spotlight.
    std::ifstream in(std::string(ROADLOOM_SOURCE_DIR) + "/assets/Tutorial Sequences.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json& list = j.is_object() ? j.value("sequences", nlohmann::json::array()) : j;
    for (const auto& seq : list)
        if (seq.is_object() && seq.contains("id") && seq["id"].is_string())
            Services().profile().MarkTutorialCompleted(seq["id"].get<std::string>());
    Services().profile().Save();
}

}  // namespace
}  // namespace rl::test
